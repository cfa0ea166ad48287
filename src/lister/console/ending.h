// The ways a run of the lister ends. None of them returns.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "platform/dos_files.h"

struct Lister;

/// Sends the closing codes, closes the output, shows the last message and ends the run.
[[noreturn]] void FinishRun(Lister& lister);
/// Marks the run stopped and ends it through FinishRun.
[[noreturn]] void AbortRun(Lister& lister);
/// Sounds the alarm, finishes what output there is, shows the message (and the file) and ends the run.
[[noreturn]] void FatalError(Lister& lister, const ShortString& file, const ShortString& message);
/// Closes the output without a check; never ends the run.
void CloseOutput(platform::TextFile& file);
/// Hands the screen back and ends the run with the code.
[[noreturn]] void EndWithCode(const Lister& lister, uint8_t code);
