// The state of one listing run.
#pragma once

#include <cstdint>

#include "base/number_text.h"
#include "base/short_string.h"
#include "lister/engine/scanner_state.h"
#include "lister/page/page_state.h"
#include "lister/xref/identifier_table.h"
#include "platform/dos_files.h"

namespace lister {

constexpr int MaxIncludeLevel = 8;

// What the last include directive came to; the note at the right of its line says so.
enum class IncludeState : uint8_t { NotFound, TooMany, Opened, Finished, Nothing };

struct ListingState {
    // Include files (level 1 is the main source).
    platform::TextFile sourceFiles[MaxIncludeLevel + 1]; // index 1..8
    base::ShortString includeNames[MaxIncludeLevel + 1]; // index 1..8
    uint8_t includeLevel = 1;

    base::ShortString currentLine;
    int32_t lineNumber = 1;
    base::CountingNumber lineNumberText; // the number column's text, counted up line by line
    PageState page; // the page counters and the header slots

    IncludeState includeState = IncludeState::Nothing;
    bool continuation = false;
    bool heldPending = false;
    // A source line longer than a ShortString is read in pieces: the rest of it is still in
    // the file at sourceLineLevel, read on when the carried-over text is listed.
    bool sourceLineGoesOn = false;
    uint8_t sourceLineLevel = 1;
    base::ShortString depthMarks{8};
    base::ShortString heldText;
    base::ShortString includeNote;
    uint8_t markStopLength = 0;
    uint8_t markStartLength = 0;
    ScannerState scanner;
    int32_t lineWidth = 79;
    int32_t availableWidth = 79;

    CrossReferenceStore xref;
};

} // namespace lister
