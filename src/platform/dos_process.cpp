// DOS process services: the command tail, the environment, date and time, and the report
// of an input/output error that ends the program.
#include "platform/dos.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

using internal::DataDirectoryOf;
using internal::DosFormOf;
using internal::ToDosSeparators;
using internal::Trimmed;

// Bounds the command tail and the value of PATH; the "PATH=" in front of that value is not
// counted.
constexpr size_t kDosTextLimit = 255;

// Null for a code without a text of its own; IoErrorStop then prints the number alone.
const char* ErrorText(int dosError) {
    switch (dosError) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kReadError: return "read error";
    case kWriteError: return "write error";
    case kFileNotOpen: return "file not open";
    case kDriveNotReady: return "drive not ready";
    case kDeviceWriteFault: return "device write fault";
    case kHardwareFailure: return "hardware failure";
    default: return nullptr;
    }
}

// Turns a host list parted by ":" into a DOS one parted by ";": with the root at "/",
// "/bin::/opt/" gives "C:\bin;C:\opt;" and then the data directory.
std::string DosPath(const Machine& m, std::string_view hostPath, const std::string& dataDirectory) {
    // What the DOS side can hold is 255 characters. The shipped data directory comes last and
    // must survive the cut (without it the key-word list is never found), so the user's
    // entries that do not fit before it are dropped whole, in order from the end.
    const std::string data = DosFormOf(m, dataDirectory);
    // A data directory of 16 characters leaves 239 for the user's entries, each counted with its
    // ";". One of 255 or more leaves no room at all.
    const size_t room = data.size() < kDosTextLimit ? kDosTextLimit - data.size() : 0;
    std::string dos;
    size_t start = 0;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find(':', start);
        if (end == std::string_view::npos) end = hostPath.size();
        std::string entry(hostPath.substr(start, end - start));
        if (!entry.empty()) { // an empty entry means nothing on DOS
            std::string dosEntry = DosFormOf(m, Trimmed(entry));
            // Stopping here, not skipping, keeps what remains an unbroken beginning of the user's
            // search order, even if a shorter entry further on would fit.
            if (dos.size() + dosEntry.size() + 1 > room) break;
            dos += dosEntry;
            dos += ';';
        }
        start = end + 1;
    }
    dos += data;
    // Cuts only when the data directory alone is longer than the limit, as the entries before it
    // never exceed room.
    if (dos.size() > kDosTextLimit) dos.resize(kDosTextLimit);
    return dos;
}

// Runs its work once per machine, on the first call that needs it: arguments or environment
// changed in the setup after that are not seen.
void BuildProcess(Machine& m) {
    if (m.process.built) return;
    m.process.built = true;

    std::string tail;
    for (size_t i = 0; i < m.setup.arguments.size(); ++i) {
        // The arguments are joined and split again below, so the host's grouping is lost: "a b"
        // and "c" become three parameters.
        if (i) tail += ' ';
        tail += m.setup.arguments[i];
    }
    // Every "/" is turned, not just those in paths: "/s" arrives as "\s".
    tail = ToDosSeparators(tail);
    // The cut comes before the split, so the last parameter may be left shortened.
    if (tail.size() > kDosTextLimit) tail.resize(kDosTextLimit);
    m.process.parameters.clear();
    size_t i = 0;
    // Control characters part words as blanks do. The casts keep bytes from 128 up inside a word
    // where char is signed.
    while (i < tail.size()) {
        while (i < tail.size() && static_cast<uint8_t>(tail[i]) <= 32) ++i;
        size_t start = i;
        while (i < tail.size() && static_cast<uint8_t>(tail[i]) > 32) ++i;
        if (i > start) m.process.parameters.push_back(tail.substr(start, i - start));
    }

    std::string dataDirectory = DataDirectoryOf(m);
    std::string block;
    bool hadPath = false;
    for (const std::string& hostEntry : m.setup.environment) {
        std::string entry = hostEntry.substr(0, hostEntry.find('\0')); // a zero byte would end the block
        if (entry.empty()) continue;
        if (entry.compare(0, 5, "PATH=") == 0) {
            // The first PATH wins; a second one is dropped.
            if (hadPath) continue;
            hadPath = true;
            entry = "PATH=" + DosPath(m, std::string_view(entry).substr(5), dataDirectory);
        }
        block += entry;
        block += '\0';
    }
    // Without a PATH from the host the program still gets one, holding the data directory alone.
    if (!hadPath) {
        block += "PATH=" + DosPath(m, "", dataDirectory);
        block += '\0';
    }
    // An empty string ends the block, so the last entry is followed by two zero bytes.
    block += '\0';
    m.process.environmentBlock = std::move(block);
}

} // namespace

// --- Process

int ParamCount() {
    Machine& m = CurrentMachine();
    BuildProcess(m);
    return static_cast<int>(m.process.parameters.size());
}

// Counts from 1; index 0, like one past the end, gives an empty string.
base::ShortString ParamStr(int index) {
    Machine& m = CurrentMachine();
    BuildProcess(m);
    if (index < 1 || index > static_cast<int>(m.process.parameters.size())) return base::ShortString();
    return base::ShortString(m.process.parameters[static_cast<size_t>(index - 1)]);
}

const std::string& EnvironmentBlock() {
    Machine& m = CurrentMachine();
    BuildProcess(m);
    return m.process.environmentBlock;
}

// Counted from A as 0, so this is C, the one drive MapDosName accepts.
uint8_t CurrentDriveNumber() { return 2; }

namespace {

struct HostNow {
    std::tm local;
    int hundredths;
};

HostNow LocalNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    HostNow result{};
    ::localtime_r(&seconds, &result.local);
    auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    result.hundredths = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10);
    // The conversion to time_t may round instead of truncate, which could put the remainder
    // outside the second.
    result.hundredths = std::clamp(result.hundredths, 0, 99);
    return result;
}

} // namespace

DosDate GetDate() {
    const TestOptions& s = internal::OptionsOf(CurrentMachine());
    if (s.fixedDateTime) return {s.year, s.month, s.day};
    HostNow now = LocalNow();
    return {now.local.tm_year + 1900, now.local.tm_mon + 1, now.local.tm_mday};
}

DosTime GetTime() {
    const TestOptions& s = internal::OptionsOf(CurrentMachine());
    if (s.fixedDateTime) return {s.hour, s.minute, s.second, s.hundredths};
    HostNow now = LocalNow();
    // The host may report second 60 for a leap second.
    return {now.local.tm_hour, now.local.tm_min, std::min(now.local.tm_sec, 59), now.hundredths};
}

DosVersion GetDosVersion() { return {5, 0}; }

void IoErrorStop(int dosError) {
    Machine& m = CurrentMachine();
    std::string line = "I/O error " + std::to_string(dosError);
    if (const char* text = ErrorText(dosError)) line += std::string(": ") + text;
    // Starts the message on a line of its own when the program left the cursor in mid-line.
    if (m.pc.cursorColumn != 1) internal::RawConsoleWrite(m, "\r\n");
    internal::RawConsoleWrite(m, line + "\r\n");
    EndProgram(dosError);
}

} // namespace platform
