// Page starts and ends, and the paging commands written in the source.
#pragma once

#include <cstdint>

#include "base/short_string.h"

struct Lister;

/// Writes the header of a new page and counts the page; ends the run when the printer is out.
void StartPage(Lister& lister);
/// Feeds the page out (form feed or line ends); ends the run when the printer is out.
void EndPage(Lister& lister, int32_t linesWritten);
/// Whether the paging commands of the line ask for a new page; changes nothing.
bool PagingCommands(Lister& lister, const ShortString& line);

// The value of the digits at position from of line, at most maxDigits of them; -1 when there
// are none or they do not make a 16-bit number. The paging and header commands read their
// numbers with it.
/// Pure.
int32_t DigitsValue(const ShortString& line, int from, int maxDigits);
