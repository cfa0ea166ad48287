// What the platform's own files share and the programs never see.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace platform::internal {

// Thrown by EndProgram and caught by RunProgram only. Not a std::exception, so nothing that
// catches those can swallow the end of a program.
struct ProgramEnd {
    int exitCode;
};

// Writes at the console cursor without looking at Ctrl-Break (used for the reports that end
// a program, so that they cannot be interrupted half-way).
void RawConsoleWrite(Machine& machine, std::string_view text);

// Ends the program as a Ctrl-Break does when one is pending and the check is on.
void CheckBreak(Machine& machine);

// The machine's clock in milliseconds (the virtual one, or the real one since start).
uint64_t ClockNow(Machine& machine);

// Stops a sounding tone and records its duration.
void StopTone(Machine& machine);

} // namespace platform::internal
