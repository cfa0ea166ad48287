// What the platform's own files share and the programs never see.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/test_hooks.h"

namespace platform::internal {

// Thrown by EndProgram and caught by RunProgram only. Not a std::exception, so nothing that
// catches those can swallow the end of a program.
struct ProgramEnd {
    int exitCode;
};

// A broken rule of the platform's use (a service called outside a program run, a record of
// the wrong size): says so on standard error and aborts, in every build.
[[noreturn]] void ProgrammingError(const char* what);

// The machine's test hooks: none in a real run. Attach gives a machine its hooks if it has
// none yet.
struct HookAccess {
    static TestHooks* Of(const Machine& machine) { return machine.hooks_.get(); }
    static TestHooks& Attach(Machine& machine) {
        if (!machine.hooks_) machine.hooks_ = std::make_unique<TestHooks>();
        return *machine.hooks_;
    }
};
inline TestHooks* HooksOf(const Machine& machine) { return HookAccess::Of(machine); }
// The options of the tests, or the defaults of a real run.
inline const TestOptions& OptionsOf(const Machine& machine) {
    static const TestOptions real;
    const TestHooks* hooks = HooksOf(machine);
    return hooks ? hooks->options : real;
}

// Writes at the console cursor without looking at Ctrl-Break (used for the reports that end
// a program, so that they cannot be interrupted half-way).
void RawConsoleWrite(Machine& machine, std::string_view text);

// Ends the program as a Ctrl-Break does when one is pending and the check is on.
void CheckBreak(Machine& machine);

// The machine's clock in milliseconds (the virtual one, or the real one since start).
uint64_t ClockNow(Machine& machine);

// Stops a sounding tone and records its duration.
void StopTone(Machine& machine);

// Shared by the DOS names and the process's environment (the PATH in DOS form).
// A host path with "/" as "\".
std::string ToDosSeparators(std::string text);
// A host directory path without a trailing "/" (except "/" itself).
std::string Trimmed(std::string path);
// The DOS form of a host directory: "C:" and the path with "\" (below the root directory
// when the machine has one of its own).
std::string DosFormOf(const Machine& machine, const std::string& hostPath);
// The data directory a run puts last on the PATH, as an absolute host path.
std::string DataDirectoryOf(const Machine& machine);

// The DOS error number for a host error of an open, a read or a write.
enum class Operation { Open, Read, Write };
int DosErrorFor(int error, Operation operation);

} // namespace platform::internal
