// Page starts and ends, and the paging commands written in the source.
#pragma once

#include <cstdint>

#include "base/short_string.h"

struct Lister;

void StartPage(Lister& lister);
void EndPage(Lister& lister, int32_t linesWritten);
bool PagingCommands(Lister& lister, const ShortString& line);

// The value of the digits at position from of line, at most maxDigits of them; -1 when there
// are none or they do not make a 16-bit number. The paging and header commands read their
// numbers with it.
int32_t DigitsValue(const ShortString& line, int from, int maxDigits);
