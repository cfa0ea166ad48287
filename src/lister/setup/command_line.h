// The command line: the file to list, the option letters and a quoted output name.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "lister/console/ending.h"
#include "lister/run/list_options.h"
#include "lister/setup/setup_flags.h"

namespace lister {

// The command line reads the printer's page control (F feeds a blank page only where pages
// end with a form feed), so the printer settings are loaded before it is read.
/// Sets the file to list, the options, the output name and the flags; Esc or a too long output name ends the run.
void ReadCommandLine(ListOptions& options, SetupTexts& texts, SetupFlags& flags, uint8_t pageControl,
                     const RunEnd& end);
/// Sets the options and settled from the letters (F only with a form-feed pageControl); never ends the run.
void ParseOptionLetters(ListOptions& options, bool& settled, uint8_t pageControl, const base::ShortString& text);
// A name past its maximum is refused whole: the run ends once the command line is read.
/// The text without its quoted output name; sets outputName to it, or outputNameTooLong; never ends the run.
base::ShortString TakeQuotedName(const base::ShortString& text, base::ShortString& outputName, bool& outputNameTooLong);

} // namespace lister
