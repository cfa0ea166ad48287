// A machine for in-process tests: a temporary directory as C:\ and current directory, a
// chosen environment and arguments, scripted keys, a virtual clock and a fixed date.
// Running out of scripted keys while the program waits for one counts as Esc, as at the end
// of a script's input, so a test never hangs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/test_hooks.h"

namespace platform::testing {

class TestMachine {
public:
    TestMachine();   // EGA colour, virtual clock, 2026-12-21 14:05:00, PATH unset
    ~TestMachine();  // removes the temporary directory
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    MachineSetup setup;     // change before Run
    TestOptions options;    // likewise: virtual clock, fixed date, recording on
    const std::string& Directory() const { return directory_; } // host path of C:\ and current dir

    // Files in the temporary directory (relative host paths; folders made as needed).
    void WriteFile(const std::string& relativePath, std::string_view bytes);
    std::string ReadFile(const std::string& relativePath) const;
    bool FileExists(const std::string& relativePath) const;
    void MakeDirectory(const std::string& relativePath);
    // A data directory of the shipped key-word list alone, for runs that find no TAV.PRN.
    void WithoutShippedSettings();

    // Keys for the next run, in order. Extended keys: 0 and the scan code.
    void Type(std::string_view bytes);
    void TypeExtended(uint8_t scanCode);
    void CtrlBreakAfterKeys(size_t keysRead); // a Ctrl-Break once that many keys were read

    // Runs the program on a fresh machine built from setup, options and the keys; returns the
    // exit code. The keys and a Ctrl-Break asked for are for this run only.
    int Run(const std::function<void()>& program);

    // The machine of the last run, as it ended, and what it recorded.
    Machine& Last() { return *last_; }
    const TestHooks& Recorded() const;
    std::string Row(int row) const;            // the text of a screen row, trailing blanks cut
    uint8_t Attr(int row, int column) const { return last_->AttrAt(row, column); }

private:
    std::string directory_;
    std::string keys_;
    std::unique_ptr<Machine> last_;
};

// The test hooks of a machine, given to it here if it has none yet (a machine built by hand
// in a test): what it recorded, and the options of its run to set before it starts.
TestHooks& Hooks(Machine& machine);

} // namespace platform::testing
