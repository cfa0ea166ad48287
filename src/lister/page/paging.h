// Page starts and ends, and the paging commands written in the source.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "common/settings/printer_settings.h"
#include "lister/console/ending.h"
#include "lister/page/page_state.h"

namespace lister {

// The frame the pages are printed in, for the listing and the report alike: the page counters
// and header slots, the printer's settings, and the ending, which holds the output (a printer
// that stops answering ends the run at a page boundary) and the options (numbered lines are
// printed in elite).
struct PageFrame {
    PageState& page;
    const common::LoadedSettings& printer;
    RunEnd end;
};

/// Writes the header of a new page and counts the page; ends the run when the printer is out.
void StartPage(const PageFrame& frame);
/// Feeds the page out (form feed or line ends); ends the run when the printer is out.
void EndPage(const PageFrame& frame, int32_t linesWritten);
/// Whether the paging commands of the line ask for a new page on a page of bodyLines lines; changes nothing.
bool PagingCommands(const PageState& page, uint8_t bodyLines, const base::ShortString& line);

// The value of the digits at position from of line, at most maxDigits of them; -1 when there
// are none or they do not make a 16-bit number. The paging and header commands read their
// numbers with it.
/// Pure.
int32_t DigitsValue(const base::ShortString& line, int from, int maxDigits);

} // namespace lister
