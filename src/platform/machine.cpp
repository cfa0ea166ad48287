// The emulated machine's state and the running of a program on it.
#include "platform/machine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/machine_internal.h"

namespace platform {

namespace {

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Machine::Machine(const MachineSetup& machineSetup) : setup(machineSetup) {
    pc.videoMode = setup.adapter == Adapter::Mono ? 7 : 3;
    // A cell is two bytes, character then attribute, so the 4000 bytes are 25 rows of 80 blanks in
    // the console's starting attribute.
    for (size_t i = 0; i < sizeof pc.video; i += 2) {
        pc.video[i] = ' ';
        pc.video[i + 1] = 0x07;
    }
    pc.clockOriginNs = SteadyNs();
}

// Defined here rather than in the header, where TestHooks is only declared and hooks_ could not be
// destroyed.
Machine::~Machine() = default;

std::string Machine::RowText(int row) const {
    std::string text(80, ' ');
    // A row outside 1 to 25 gives 80 blanks, since CharAt does no range check of its own.
    if (row < 1 || row > 25) return text;
    for (int column = 1; column <= 80; ++column) text[static_cast<size_t>(column - 1)] = static_cast<char>(CharAt(row, column));
    return text;
}

std::string Machine::ScreenText() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
        std::string line = RowText(row);
        // In a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line;
        if (row < 25) text += '\n';
    }
    return text;
}

int RunProgram(Machine& machine, const std::function<void()>& body) {
    // Kept so that a run started inside another hands the outer machine back when it ends.
    Machine* previous = internal::currentMachine;
    internal::currentMachine = &machine;
    int exitCode = 0;
    try {
        body();
    } catch (const internal::ProgramEnd& end) {
        exitCode = end.exitCode;
    } catch (const std::bad_alloc&) {
        // Last resort: the programs handle a full heap themselves where they can.
        try {
            if (machine.pc.cursorColumn != 1) internal::RawConsoleWrite(machine, "\r\n");
            internal::RawConsoleWrite(machine, "Out of memory\r\n");
        } catch (const std::bad_alloc&) {
            // Not even room for the message: the exit code still tells.
        }
        exitCode = 203;
    }
    // A normal return, EndProgram and a full heap all meet here, so a tone still sounding is
    // closed before the front end finishes.
    internal::StopTone(machine);
    if (machine.link.frontEnd) machine.link.frontEnd->Finish(machine);
    internal::currentMachine = previous;
    return exitCode;
}

void internal::NoCurrentMachine() { ProgrammingError("a platform service was called outside RunProgram"); }

void EndProgram(int exitCode) {
    // Outside a run no RunProgram is there to catch ProgramEnd, so the process exits directly.
    if (!internal::currentMachine) std::exit(exitCode);
    throw internal::ProgramEnd{exitCode};
}

namespace internal {

void ProgrammingError(const char* what) {
    // Not the program's console: the machine may be the very thing that is missing.
    std::fprintf(stderr, "programming error: %s\n", what);
    std::abort();
}

uint64_t ClockNow(Machine& machine) {
    const TestOptions& options = OptionsOf(machine);
    if (!options.virtualClock) {
        int64_t elapsed = (SteadyNs() - machine.pc.clockOriginNs) / 1000000;
        // A negative difference is taken as 0 before the cast, which would otherwise make it a
        // huge unsigned time. With startMs 1000 and 2,500,000 ns elapsed, the clock reads 1002.
        machine.pc.clockMs = options.startMs + static_cast<uint64_t>(elapsed < 0 ? 0 : elapsed);
    }
    return machine.pc.clockMs;
}

void StopTone(Machine& machine) {
    // Already silent: returning here keeps a second call from stretching the last recorded tone.
    if (machine.pc.soundingHz == 0) return;
    uint64_t now = ClockNow(machine);
    TestHooks* hooks = HooksOf(machine);
    if (hooks != nullptr && !hooks->tones.empty()) {
        Tone& tone = hooks->tones.back();
        // From 500 to 750 gives 250; a clock behind the start gives 0 instead of wrapping.
        tone.durationMs = now > tone.startMs ? now - tone.startMs : 0;
    }
    machine.pc.soundingHz = 0;
}

} // namespace internal

} // namespace platform
