// What the scanner carries from one printed line to the next, and the word line it makes.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace lister {

// RECORDs whose END restores the B/E count; one more raises the count but is not stacked.
constexpr int RecordStackSize = 20;

// The word line's columns as bits, four blocks of 64.
constexpr int NonBlankBlocks = 4;

// The printed line in upper case with everything but identifiers and key words blanked,
// kept aligned with the codes put into the printed line. The bytes past its length are
// padding, so a word's head can be read a word at a time wherever it stands.
struct WordLine {
    static constexpr int Padding = 32;
    int length = 0;
    char text[base::ShortString::kLimit + Padding] = {};
    // Bit i % 64 of nonBlank[i / 64] is set for each column i + 1 that is no blank as the
    // word line was made (none past its length): the word walk finds the words by them.
    uint64_t nonBlank[NonBlankBlocks] = {};

    std::string_view View() const { return {text, static_cast<size_t>(length)}; }
};

// A key word of the line: where it starts (before any code is put in) and how many characters
// it has.
struct KeyWordMark {
    uint8_t at = 0;
    uint8_t length = 0;
};
// Words stand at least a column apart, so a line holds fewer than 128.
constexpr int MaxKeyWordMarks = 128;

struct ScannerState {
    // A comment or string left open at the end of the last line: its opening and closing
    // texts (the opening empty when none is open). A "//" comment has no closing text: it
    // ends with its source line, as a string does.
    base::ShortString openCommentOpen{2};
    base::ShortString openCommentClose{2};
    // PROCEDURE and its kin were met: the next word is the name to collect.
    bool procedureNameNext = false;
    // Set when PROCEDURE and its kin end a line: the next line tells a heading from a type.
    bool headingUndecided = false;
    // Cleared by UNIT, set again by IMPLEMENTATION: an interface's headings are not collected.
    bool collectProcedures = true;
    // The last code of the line before was "=" (or "= PACKED"): a CLASS that starts the next
    // line starts a type body.
    bool typeBodyMayFollow = false;
    int32_t beCount = 0;
    int32_t recordStack[RecordStackSize] = {};
    int32_t recordDepth = 0;
    // Underscores under the key words, for a printer without underline codes.
    base::ShortString overstrikeLine;
    // The word line stays where the printed line stood before its key words were marked, and
    // keeps them; the marks say where they stand.
    WordLine wordLine;
    KeyWordMark marks[MaxKeyWordMarks];
    int markCount = 0;
};

} // namespace lister
