// The programs' start on Linux: a machine built from the process, a front end for it, and
// signal handling that never leaves the user's terminal in raw mode.
#include "platform/host.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/batch_front_end.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/replaced_files.h"
#include "platform/terminal.h"

extern char** environ;

namespace platform {

namespace {

std::atomic<bool>* breakFlag = nullptr;

void BreakSignal(int) {
    if (breakFlag != nullptr) breakFlag->store(true);
}

void ResizeSignal(int) { NoteTerminalResized(); }

// Termination and faults: hand the terminal back, then end as the signal ends a process.
void EndingSignal(int signalNumber) {
    EmergencyTerminalRestore();
    RemovePendingReplacements(); // an output half written is no output: the old file stays
    std::signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void StopSignal(int);

// Stopped from outside (the terminal's own Ctrl-Z is a key in raw mode): the shell gets its
// terminal modes back while the program is stopped, and the program its own when it goes on.
void StopSignal(int signalNumber) {
    SuspendTerminal();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber); // stops here until SIGCONT
    struct sigaction again {};
    again.sa_handler = StopSignal;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_NODEFER;
    sigaction(signalNumber, &again, nullptr);
    ResumeTerminal();
}

void ContinueSignal(int) { ResumeTerminal(); }

struct SavedAction {
    int signalNumber;
    struct sigaction action;
};

class SignalSetup {
public:
    explicit SignalSetup(std::atomic<bool>& breakPending) {
        breakFlag = &breakPending;
        Install(SIGINT, BreakSignal, 0, true);
        Install(SIGQUIT, BreakSignal, 0, true);
        Install(SIGTERM, EndingSignal, SA_RESETHAND | SA_NODEFER, true);
        Install(SIGHUP, EndingSignal, SA_RESETHAND | SA_NODEFER, true);
        for (int fault : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
            Install(fault, EndingSignal, SA_RESETHAND | SA_NODEFER, false);
        Install(SIGTSTP, StopSignal, SA_NODEFER, true);
        Install(SIGCONT, ContinueSignal, 0, false);
        Install(SIGWINCH, ResizeSignal, 0, false);
        Install(SIGPIPE, SIG_IGN, 0, false);
    }
    ~SignalSetup() {
        for (const SavedAction& saved : saved_) sigaction(saved.signalNumber, &saved.action, nullptr);
        breakFlag = nullptr;
    }
    SignalSetup(const SignalSetup&) = delete;
    SignalSetup& operator=(const SignalSetup&) = delete;

private:
    // keepIgnored: a signal the caller chose to ignore (nohup, a background job) stays ignored.
    // The others are installed and their previous actions read in one call.
    void Install(int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
        struct sigaction previous {};
        if (keepIgnored) {
            if (sigaction(signalNumber, nullptr, &previous) != 0) return;
            if (previous.sa_handler == SIG_IGN) return;
        }
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = flags; // no SA_RESTART: a wait for a key wakes up to look
        if (sigaction(signalNumber, &action, &previous) == 0) saved_.push_back({signalNumber, previous});
    }
    std::vector<SavedAction> saved_;
};

MachineSetup HostSetup(int argc, char** argv) {
    MachineSetup setup;
    for (int i = 1; i < argc; ++i) setup.arguments.emplace_back(argv[i]);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) setup.environment.emplace_back(*entry);
    // NO_COLOR (set and not empty): the machine has a monochrome adapter.
    const char* noColour = std::getenv("NO_COLOR");
    setup.adapter = noColour != nullptr && *noColour != '\0' ? Adapter::Mono : Adapter::EgaOrBetter;
    return setup;
}

} // namespace

int RunMain(int argc, char** argv, void (*program)()) { return RunMain(argc, argv, program, nullptr); }

int RunMain(int argc, char** argv, void (*program)(), const OutputRenderers* renderers) {
    MachineSetup setup = HostSetup(argc, argv);
    setup.outputRenderers = renderers;
    auto machine = std::make_unique<Machine>(setup);
    // Signals first, so the terminal is never in raw mode without a way back.
    SignalSetup signals(machine->pc.breakPending);

    std::unique_ptr<FrontEnd> frontEnd;
    const bool onTerminal = isatty(STDIN_FILENO);
    if (onTerminal) {
        auto terminal = std::make_unique<TerminalFrontEnd>();
        if (terminal->Ready()) frontEnd = std::move(terminal);
    }
    if (!frontEnd) {
        auto batch = std::make_unique<BatchFrontEnd>(STDIN_FILENO, STDERR_FILENO, LocaleIsUtf8());
        // A terminal that cannot show the screen (no cursor addressing) still has a person at it.
        if (onTerminal) batch->ShowScreenAtKeyWaits();
        frontEnd = std::move(batch);
    }
    machine->link.frontEnd = frontEnd.get();

    const int exitCode = RunProgram(*machine, program);
    frontEnd->Finish(*machine); // RunProgram has done so already; a second call does nothing
    machine->link.frontEnd = nullptr;
    return exitCode;
}

} // namespace platform
