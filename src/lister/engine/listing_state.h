// The state of one listing run.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "lister/page/page_state.h"
#include "lister/xref/identifier_table.h"
#include "platform/dos_files.h"

constexpr int MaxIncludeLevel = 8;

// What the last include directive came to; the note at the right of its line says so.
enum class IncludeState : uint8_t { NotFound, TooMany, Opened, Finished, Nothing };

constexpr int RecordStackSize = 20;

struct ListingState {
    // Include files (level 1 is the main source).
    platform::TextFile sourceFiles[MaxIncludeLevel + 1]; // index 1..8
    ShortString includeNames[MaxIncludeLevel + 1];       // index 1..8
    uint8_t includeLevel = 1;

    ShortString currentLine;
    int32_t lineNumber = 1;
    PageState page; // the page counters and the header slots

    IncludeState includeState = IncludeState::Nothing;
    bool continuation = false;
    bool heldPending = false;
    // A source line longer than a ShortString is read in pieces: the rest of it is still in
    // the file at sourceLineLevel, read on when the carried-over text is listed.
    bool sourceLineGoesOn = false;
    uint8_t sourceLineLevel = 1;
    bool procedureNameNext = false;
    bool collectProcedures = true;
    ShortString depthMarks{8};
    ShortString wordLine;
    ShortString heldText;
    ShortString overstrikeLine;
    ShortString includeNote;
    int32_t recordStack[RecordStackSize] = {};
    int32_t recordDepth = 0;
    uint8_t markStopLength = 0;
    uint8_t markStartLength = 0;
    // A "//" comment has no closing text: it ends with its source line, as a string does.
    ShortString commentClose[4] = {ShortString("*)", 2), ShortString("}", 2), ShortString("'", 2), ShortString(2)};
    ShortString commentOpen[4] = {ShortString("(*", 2), ShortString("{", 2), ShortString("'", 2),
                                  ShortString("//", 2)};
    ShortString openCommentClose{2}; // closing text of a comment or string left open
    ShortString openCommentOpen{2};  // its opening text; empty: none open
    int32_t beCount = 0;
    // The last code of the line before was "=" (or "= PACKED"): a CLASS that starts the next
    // line starts a type body.
    bool typeBodyMayFollow = false;
    int32_t lineWidth = 79;
    int32_t availableWidth = 79;

    CrossReferenceStore xref;
};
