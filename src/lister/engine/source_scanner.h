// The scanner: comments and strings hidden, identifiers kept, key words marked and counted,
// procedure headings collected and identifiers recorded for the cross-reference, in one pass
// over each printed line's characters and one walk over its words.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "lister/engine/scanner_state.h"
#include "lister/engine/word_line.h"
#include "lister/setup/key_word_table.h"
#include "lister/xref/identifier_table.h"

namespace lister {

// What the scanner reads besides its own state: the key words, the codes that mark them,
// and what the options ask of it.
struct ScanRules {
    const KeyWordTable& keyWords;
    const base::ShortString& markStart;
    const base::ShortString& markStop;
    bool markKeyWords = false; // the overstrike line, for a printer without underline codes
    bool noUnderline = true;   // no underline codes: key words are underscored on a second pass
    bool numberLines = false;  // the B/E count
};

// One printed line as the scanner gets it.
struct LineToScan {
    base::ShortString& text;              // a blank on each side; the marking codes are put in
    const base::ShortString& carriedOver; // the rest of its source line, when goesOn
    bool goesOn = false;                  // the source line goes on in the next printed line
    int32_t lineNumber = 0;
};

/// Makes the word line (where the line stood before any code went in), marks the key words in
/// line.text (codes or the overstrike line),
/// counts blocks, and with a store collects procedures and records every identifier; the
/// heap running out ends the run.
void ScanLine(ScannerState& state, const ScanRules& rules, const LineToScan& line, CrossReferenceStore* xref);

/// The word line ScanLine left, as the cross-reference sees it: its key words blanked, and
/// widened as the printed line is, room of blanks for the codes of each key word, what passes
/// 255 cut, so each word stands where the printed line holds it. Pure.
WordLine MarkedWordLine(const ScannerState& state, const ScanRules& rules);

} // namespace lister
