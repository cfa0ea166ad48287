// The state of one listing run.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "lister/engine/scanner_state.h"
#include "lister/xref/identifier_table.h"
#include "platform/dos_files.h"

constexpr int MaxIncludeLevel = 8;

// What the last include directive came to; the note at the right of its line says so.
enum class IncludeState : uint8_t { NotFound, TooMany, Opened, Finished, Nothing };

// The two sets of header lines: the first page's and the later pages'.
enum class HeaderVariant : uint8_t { FirstPage = 0, LaterPages = 1 };

// A part of a header slot that is set but prints nothing.
constexpr char UnusedMark = static_cast<char>(255);

struct ListingState {
    // Include files (level 1 is the main source).
    platform::TextFile sourceFiles[MaxIncludeLevel + 1]; // index 1..8
    ShortString includeNames[MaxIncludeLevel + 1];       // index 1..8
    uint8_t includeLevel = 1;

    ShortString currentLine;
    int32_t lineNumber = 1;
    int32_t linesOnPage = -1; // -1: no page started
    int32_t pageNumber = 1;

    IncludeState includeState = IncludeState::Nothing;
    bool continuation = false;
    bool heldPending = false;
    // A source line longer than a ShortString is read in pieces: the rest of it is still in
    // the file at sourceLineLevel, read on when the carried-over text is listed.
    bool sourceLineGoesOn = false;
    uint8_t sourceLineLevel = 1;
    bool alternateSides = false;
    ShortString depthMarks{8};
    ShortString heldText;
    ShortString includeNote;
    uint8_t markStopLength = 0;
    uint8_t markStartLength = 0;
    ShortString headerKey{"{.H", 3};
    ScannerState scanner;
    int32_t lineWidth = 79;
    int32_t availableWidth = 79;

    // Header slots: [HeaderVariant][line 0..4][part 0 left, 1 centre, 2 right].
    ShortString headerSlots[2][5][3];

    CrossReferenceStore xref;
};
