// The command line: the file to list, the option letters and a quoted output name.
#pragma once

#include "base/short_string.h"

struct Lister;

/// Sets the file, options and output name (settings loaded first); Esc or a too long name ends the run.
void ReadCommandLine(Lister& lister);
/// Sets the options from the letters; F needs lister.printer loaded (its page control) first. Never ends the run.
void ParseOptionLetters(Lister& lister, const ShortString& text);
/// The quoted output name in text (empty when none); ends the run when it is too long.
ShortString TakeQuotedName(Lister& lister, const ShortString& text);
