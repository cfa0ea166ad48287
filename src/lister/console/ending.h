// The ways a run of the lister ends. None of them returns.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "platform/dos_files.h"

struct Lister;

[[noreturn]] void FinishRun(Lister& lister);
[[noreturn]] void AbortRun(Lister& lister);
[[noreturn]] void FatalError(Lister& lister, const ShortString& file, const ShortString& message);
void CloseOutput(platform::TextFile& file);
[[noreturn]] void EndWithCode(const Lister& lister, uint8_t code);
