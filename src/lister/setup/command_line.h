// The command line: the file to list, the option letters and a quoted output name.
#pragma once

#include "base/short_string.h"

struct Lister;

void ReadCommandLine(Lister& lister);
void ParseOptionLetters(Lister& lister, const ShortString& text);
ShortString TakeQuotedName(Lister& lister, const ShortString& text);
