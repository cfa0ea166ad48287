// Page starts and ends, and the paging commands written in the source.
#pragma once

#include <cstdint>

#include "common/text/short_string.h"

struct Lister;

void StartPage(Lister& lister);
void EndPage(Lister& lister, int32_t linesWritten);
bool PagingCommands(Lister& lister, const ShortString& line);
