// The emulated PC and the program running on it, in parts by role: the hardware, the link
// to the front end, DOS's bookkeeping of the process, and hooks only tests reach. The
// programs reach the machine through the plain functions of pc.h, dos.h and dos_files.h; a
// front end (the terminal, or nothing in tests) shows the screen and feeds keys.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rendered_output.h"

namespace platform {

enum class Adapter : uint8_t { Mono, Cga, EgaOrBetter };

struct TestHooks; // platform/test_hooks.h: what only tests set and read

class Machine;

// Shows the machine to a person and reads their keys. The terminal implements it; a machine
// without a front end (tests) has scripted keys only.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Draw what changed. Unless force is set, the front end may skip the draw to keep its
    // frame rate.
    virtual void Refresh(const Machine& machine, bool force) = 0;
    // Move available keys into the machine's keyboard buffer. With wait set, block until at
    // least one key arrived; return false when no key can ever come (end of input).
    virtual bool FetchKeys(Machine& machine, bool wait) = 0;
    virtual void Bell() = 0;
    // Whether someone can see and hear the machine. Without a terminal, tones and the pauses
    // that go with them would only make a script wait.
    virtual bool Watched() const { return true; }
    // The program has ended: last draw, terminal modes restored.
    virtual void Finish(const Machine& machine) = 0;
};

// A file the program opened for reading: a regular file, told by device and inode.
struct FileRead {
    uint64_t device, inode;
    std::string dosName;  // the name it was opened by
    std::string hostPath; // where that name led
};

// What lstat says an entry of a directory is, as far as matching names needs it. Link also
// stands for a kind the directory's listing does not tell: such an entry is looked at anew
// every time.
enum class EntryKind : uint8_t { Absent, Directory, Link, Other };

struct KnownEntry {
    std::string name;
    EntryKind kind;
};

// What a run has learnt of one host directory for matching names without regard to case:
// its names when it was read whole, the entries found for the names looked up in it. Valid
// while the directory's modification and change times stay what they were.
struct KnownDirectory {
    int64_t modifiedNs = 0, changedNs = 0;
    bool listed = false;                 // names and kinds hold the whole directory
    std::vector<std::string> names;
    std::vector<EntryKind> kinds;
    // Spellings looked up one by one: what each is (Absent when there is no such entry).
    std::map<std::string, EntryKind, std::less<>> spellings;
    // By a name in upper case: every entry that differs from it only in case, in byte order.
    std::map<std::string, std::vector<KnownEntry>, std::less<>> matches;
};

// What a machine is built from: the process it runs as and the PC it emulates.
struct MachineSetup {
    Adapter adapter = Adapter::EgaOrBetter;
    std::vector<std::string> arguments;      // argv[1..]
    std::vector<std::string> environment;    // NAME=value, host form; PATH is translated
    std::string dataDirectory;               // shipped data files (appended to PATH); empty: ShippedDataDirectory()
    std::string rootDirectory = "/";         // host directory that is C:\ (tests use a temporary one)
    std::string currentDirectory;            // host directory that is C:'s current one; empty: the process's
    // PDF, print-job and terminal rendering of listings; none: every output is the byte stream.
    const OutputRenderers* outputRenderers = nullptr;
};

// The emulated hardware: video memory and the BIOS video state, the adapter's ports, the
// keyboard buffer with Ctrl-Break, the speaker and the clock.
struct EmulatedPc {
    // Video: 4000 bytes at segment 0xB800 (colour) or 0xB000 (mono).
    uint8_t video[4000];
    uint8_t videoMode = 3;      // BIOS byte 0040:0049: 3 colour, 7 mono
    uint8_t cursorRow = 25;     // 1-based
    uint8_t cursorColumn = 1;   // 1-based
    uint8_t cursorStart = 6, cursorEnd = 7; // 0x20 in cursorStart hides it
    uint8_t textAttr = 0x07;    // console text attribute
    // The number the console last wrote with ConsoleWriteNumberAt. While the video-change
    // count is still the one that write left, its cells hold that number's text as written.
    struct ShownNumber {
        uint64_t videoChanges = ~uint64_t{0};
        int64_t value = 0;
        int column = 0, row = 0, width = 0; // as asked for
        uint8_t attribute = 0;
        uint8_t length = 0;     // of the text
        uint16_t lastDigit = 0; // the offset in video memory of its last character
    } shownNumber;

    bool retraceBit = false;    // port 0x3DA, toggled by every read

    // Keyboard buffer of bytes; an extended key is 0 then its scan code.
    std::deque<uint8_t> keyboard;
    // Ctrl-Break: set by the SIGINT handler or the front end; acted on when breakCheck is on.
    std::atomic<bool> breakPending{false};
    bool breakCheck = false;

    uint64_t clockMs = 0;       // the clock as last read
    int64_t clockOriginNs = 0;  // steady clock at start (real clock)
    uint16_t soundingHz = 0;    // the speaker's tone, 0 when silent
};

// The front end attached to the machine and what the machine keeps of their exchange.
struct FrontEndLink {
    FrontEnd* frontEnd = nullptr; // none: scripted keys only
    uint64_t videoChanges = 0;    // bumped on every write, so a front end knows what to draw
    bool inputEnded = false;      // no key can come any more
    uint32_t pollCalls = 0;       // KeyPressed calls since the clock was last looked at
    int64_t lastPollNs = 0;       // steady clock of the last poll of the front end
};

// What DOS keeps for the running program.
struct DosProcess {
    bool built = false;                       // command tail and environment block are made
    std::vector<std::string> parameters;      // the command tail split
    std::string environmentBlock;
    // Every regular file opened for reading, so that an output can be refused before it
    // would replace one of them.
    std::vector<FileRead> filesRead;
    // Directories looked into, by device and inode (so /bin and /usr/bin, one directory under
    // two names, are one): a search along the PATH asks each one about a name once.
    std::map<std::pair<uint64_t, uint64_t>, KnownDirectory> knownDirectories;
    std::map<uint64_t, bool> localClockDevices; // by device: its file system stamps with our clock
    std::string workingDirectory;             // the process's, once asked (empty: not yet)
    size_t heapTaken = 0;                     // bytes granted by TakeHeap
    ListingDescription listing;               // of the listing output opened next
};

namespace internal {
struct HookAccess;
}

class Machine {
public:
    explicit Machine(const MachineSetup& setup = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    MachineSetup setup;
    EmulatedPc pc;
    FrontEndLink link;
    DosProcess process;

    // Reading the screen, for front ends and tests.
    uint8_t CharAt(int row, int column) const { return pc.video[((row - 1) * 80 + (column - 1)) * 2]; }
    uint8_t AttrAt(int row, int column) const { return pc.video[((row - 1) * 80 + (column - 1)) * 2 + 1]; }
    std::string RowText(int row) const;        // 80 raw bytes of a row
    std::string ScreenText() const;            // 25 rows, trailing blanks removed, LF-separated
    bool CursorHidden() const { return (pc.cursorStart & 0x20) != 0; }

private:
    // Options and records of tests; a real run has none. Only the platform's own files and
    // the test machine reach them.
    friend struct internal::HookAccess;
    std::unique_ptr<TestHooks> hooks_;
};

// Runs a program on the machine and returns its exit code: the value passed to EndProgram,
// or 0 when body returns. The machine is the current one for the functions of pc.h, dos.h and
// dos_files.h while body runs.
int RunProgram(Machine& machine, const std::function<void()>& body);

namespace internal {
// The machine RunProgram runs on this thread; none outside a run.
inline thread_local Machine* currentMachine = nullptr;
[[noreturn]] void NoCurrentMachine();
} // namespace internal

// The machine running now. Only inside RunProgram: a call outside one aborts the process.
// Inline: every platform service starts here, some of them after every listed line.
inline Machine& CurrentMachine() {
    Machine* machine = internal::currentMachine;
    if (machine == nullptr) [[unlikely]]
        internal::NoCurrentMachine();
    return *machine;
}

// Ends the program with the exit code; unwinds to RunProgram.
[[noreturn]] void EndProgram(int exitCode);

} // namespace platform
