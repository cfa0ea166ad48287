// Printed pages as terminal text: each page's lines in the terminal's own underline and
// bold (ANSI select-graphic-rendition), code page 437 as UTF-8 (or a plain ASCII stand-in),
// pages separated by a marked rule. Made for `less -R` and for a quick look.
#pragma once

#include <string>

#include "printer/printed_page.h"

namespace printer {

struct TerminalStyle {
    bool utf8 = true;
    bool rules = true; // the marked rule before every page after the first
    bool crlf = false; // lines end in CR LF, for a terminal in raw mode
};

// Appends the page's text: its lines (blank ones too), each ended by a line feed (or CR LF).
void AppendTerminalPage(std::string& out, const PrintedPage& page, const TerminalStyle& style);

} // namespace printer
