// The mapping of DOS names onto the host file system (drive C:, components matched without
// regard to case, device names) and the place of the shipped data files.
#include "platform/dos.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace internal {

std::string ToDosSeparators(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Host directory paths are kept without a trailing "/" (except "/" itself).
std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.empty() ? std::string("/") : path;
}

} // namespace internal

namespace {

using internal::ToDosSeparators;
using internal::Trimmed;

// The process's working directory, asked once a run: nothing in a run changes it.
const std::string& ProcessDirectory(Machine& m) {
    std::string& directory = m.process.workingDirectory;
    if (directory.empty()) {
        std::error_code error;
        directory = Trimmed(std::filesystem::current_path(error).string());
    }
    return directory;
}

std::string Join(const std::string& directory, std::string_view name) {
    std::string path = directory;
    if (path.back() != '/') path += '/';
    path.append(name);
    return path;
}

bool IsUnder(const std::string& path, const std::string& directory) {
    if (directory == "/") return !path.empty() && path[0] == '/';
    return path == directory || (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
                                 path[directory.size()] == '/');
}

std::string RootOf(const Machine& m) { return Trimmed(m.setup.rootDirectory.empty() ? "/" : m.setup.rootDirectory); }
std::string CurrentOf(Machine& m) {
    return m.setup.currentDirectory.empty() ? ProcessDirectory(m) : Trimmed(m.setup.currentDirectory);
}

} // namespace

namespace internal {

// The DOS form of a host directory: "C:" and the path with "\" (below the root directory
// when the machine has one of its own).
std::string DosFormOf(const Machine& m, const std::string& hostPath) {
    std::string root = RootOf(m);
    if (!hostPath.empty() && hostPath[0] == '/' && root != "/" && IsUnder(hostPath, root)) {
        std::string rest = hostPath.substr(root.size());
        return "C:" + ToDosSeparators(rest.empty() ? std::string("/") : rest);
    }
    return "C:" + ToDosSeparators(hostPath);
}

std::string DataDirectoryOf(const Machine& m) {
    std::string directory = m.setup.dataDirectory.empty() ? ShippedDataDirectory() : m.setup.dataDirectory;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    return Trimmed(error ? directory : absolute.lexically_normal().string());
}

} // namespace internal

namespace {

bool IsDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (base::AsciiUpper(a[i]) != base::AsciiUpper(b[i])) return false;
    return true;
}

int64_t NanosecondsOf(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

bool IsAsciiLetter(char c) { return base::AsciiUpper(c) != base::AsciiLower(c); }

std::string UpperCase(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = base::AsciiUpper(c);
    return upper;
}

EntryKind KindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Directory;
    return S_ISLNK(mode) ? EntryKind::Link : EntryKind::Other;
}

EntryKind KindOfListed(unsigned char type) {
    if (type == DT_DIR) return EntryKind::Directory;
    if (type == DT_LNK || type == DT_UNKNOWN) return EntryKind::Link; // looked at every time
    return EntryKind::Other;
}

// What lstat says of one entry: Told (the kind, Absent for a missing entry), Unsearchable
// (the directory may not be searched: no entry can be looked up), or Untold (another error).
// The kind is Absent unless Told otherwise, as a failed look-up counts.
enum class LookUp { Told, Unsearchable, Untold };
LookUp LookUpEntry(const std::string& path, EntryKind& kind) {
    struct stat entry;
    kind = EntryKind::Absent;
    if (::lstat(path.c_str(), &entry) == 0) {
        kind = KindOfMode(entry.st_mode);
        return LookUp::Told;
    }
    if (errno == ENOENT || errno == ENAMETOOLONG) return LookUp::Told;
    return errno == EACCES ? LookUp::Unsearchable : LookUp::Untold;
}

// Whether the entry, a link followed, is there at all / is a directory. The kind of anything
// but a link settles it; a link is looked at anew, its target may change.
bool EntryExists(const std::string& directory, const KnownEntry& entry) {
    if (entry.kind != EntryKind::Link) return entry.kind != EntryKind::Absent;
    return Exists(Join(directory, entry.name));
}
bool EntryIsDirectory(const std::string& directory, const KnownEntry& entry) {
    if (entry.kind != EntryKind::Link) return entry.kind == EntryKind::Directory;
    return IsDirectory(Join(directory, entry.name));
}

// Reads a directory's names and kinds into known; false when it cannot be read. The entries
// are taken straight from the kernel's records into a buffer of our own (as readdir does,
// a failed read ends the listing, and an entry without an inode is one being removed).
bool ReadListing(const std::string& directory, KnownDirectory& known) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0) return false;
    known.names.clear();
    known.kinds.clear();
    alignas(dirent64) char records[32768];
    ssize_t got;
    while ((got = ::getdents64(fd, records, sizeof records)) > 0) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(offsetof(dirent64, d_name)) <= got;) {
            const char* record = records + at;
            ino64_t inode;
            unsigned short length;
            unsigned char type;
            std::memcpy(&inode, record + offsetof(dirent64, d_ino), sizeof inode);
            std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
            std::memcpy(&type, record + offsetof(dirent64, d_type), sizeof type);
            if (length == 0 || at + length > got) break;
            at += length;
            const char* nameStart = record + offsetof(dirent64, d_name);
            const std::string_view entryName(nameStart, ::strnlen(nameStart, length - offsetof(dirent64, d_name)));
            if (inode == 0 || entryName == "." || entryName == "..") continue;
            known.names.emplace_back(entryName);
            known.kinds.push_back(KindOfListed(type));
        }
    }
    ::close(fd);
    known.listed = true;
    return true;
}

// Whether the file system a directory is on stamps a change with this machine's clock as it
// stands then, in steps no coarser than the kernel's coarse clock: the local disk file
// systems and memory ones. Asked once per device.
bool StampsWithTheLocalClock(Machine& m, const std::string& directory, const struct stat& info) {
    const auto known = m.process.localClockDevices.find(static_cast<uint64_t>(info.st_dev));
    if (known != m.process.localClockDevices.end()) return known->second;
    constexpr unsigned long kLocal[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0xF2F52010, // f2fs
        0x794C7630, // overlay (its upper layer is one of these on a local machine)
    };
    struct statfs system;
    bool local = false;
    if (::statfs(directory.c_str(), &system) == 0)
        for (unsigned long type : kLocal) local = local || static_cast<unsigned long>(system.f_type) == type;
    m.process.localClockDevices.emplace(static_cast<uint64_t>(info.st_dev), local);
    return local;
}

// What the run knows of the directory whose status is info: kept while the directory is
// unchanged, that is while its modification and change times stay the same. That holds only
// for what was learnt after the tick of the file system's clock the last change fell in: a
// change in the same tick would not show in the times. So a directory changed within that
// tick is learnt afresh every time (in scratch). The tick is the kernel's coarse clock's on a
// local file system that keeps times in nanoseconds, two seconds elsewhere (as on a FAT disk).
KnownDirectory& KnownDirectoryOf(Machine& m, const std::string& directory, const struct stat& info,
                                 KnownDirectory& scratch) {
    constexpr int64_t kSettledNs = 2'000'000'000;
    const int64_t modified = NanosecondsOf(info.st_mtim);
    const int64_t changed = NanosecondsOf(info.st_ctim);
    const std::pair<uint64_t, uint64_t> key{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    auto known = m.process.knownDirectories.find(key);
    if (known != m.process.knownDirectories.end()) {
        if (known->second.modifiedNs == modified && known->second.changedNs == changed) return known->second;
        m.process.knownDirectories.erase(known);
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Any change of its entries sets the modification time to now: one that was old when the
    // directory was read cannot come back unnoticed. The change time adds what a reset of the
    // modification time (an unpacked archive) would hide; it cannot be set back itself.
    bool settled = NanosecondsOf(now) - modified >= kSettledNs;
    if (!settled && info.st_ctim.tv_nsec != 0) { // times kept in whole seconds tell no tick
        timespec tick{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
        settled = changed < NanosecondsOf(tick) && StampsWithTheLocalClock(m, directory, info);
    }
    KnownDirectory& fresh = settled ? m.process.knownDirectories[key] : scratch;
    fresh.modifiedNs = modified;
    fresh.changedNs = changed;
    return fresh;
}

// Whether a directory is better asked for the case variants of name one by one than read
// whole: one with many entries (the size the file system gives a directory grows with its
// names), not read already, and a name of few letters.
bool BetterProbed(const KnownDirectory& known, const struct stat& info, std::string_view name) {
    constexpr off_t kManyEntriesBytes = 16384; // some 500 names and more
    constexpr int kMostProbedLetters = 6;      // 64 look-ups at the most
    if (info.st_size < kManyEntriesBytes || known.listed) return false;
    return std::count_if(name.begin(), name.end(), IsAsciiLetter) <= kMostProbedLetters;
}

// Every entry of directory that differs from name only in the case of ASCII letters, found by
// looking each spelling up (name itself is known already: exact): the spellings in byte order
// (upper case before lower case, the first letter deciding first), so they come in the order
// a reading of the directory sorts them in. False when a look-up could not tell.
bool ProbeMatches(const std::string& directory, const KnownEntry& exact, std::vector<KnownEntry>& found) {
    const std::string& name = exact.name;
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i)
        if (IsAsciiLetter(name[i])) letters.push_back(i);
    // The spellings are written in place at the end of the path.
    std::string path = Join(directory, name);
    const size_t at = path.size() - name.size();
    bool certain = true;
    for (uint32_t lower = 0; lower < (1u << letters.size()); ++lower) {
        for (size_t k = 0; k < letters.size(); ++k) {
            const bool small = (lower >> (letters.size() - 1 - k) & 1u) != 0;
            const char c = name[letters[k]];
            path[at + letters[k]] = small ? base::AsciiLower(c) : base::AsciiUpper(c);
        }
        const std::string_view spelling = std::string_view(path).substr(at);
        EntryKind kind = exact.kind;
        if (spelling != name && LookUpEntry(path, kind) != LookUp::Told) certain = false;
        if (kind != EntryKind::Absent) found.push_back({std::string(spelling), kind});
    }
    return certain;
}

// The entries of the listing that differ from name only in case, in byte order. The kinds
// the listing gives hold only where an entry can be looked up: else each is looked at.
std::vector<KnownEntry> ListedMatches(const KnownDirectory& known, std::string_view name, bool kindsHold = true) {
    std::vector<KnownEntry> found;
    for (size_t i = 0; i < known.names.size(); ++i)
        if (SameIgnoringCase(known.names[i], name))
            found.push_back({known.names[i], kindsHold ? known.kinds[i] : EntryKind::Link});
    std::sort(found.begin(), found.end(), [](const KnownEntry& a, const KnownEntry& b) { return a.name < b.name; });
    return found;
}

// The entry of a directory that may not be searched: none can be looked up (nor be a
// directory), but a listing can still be read, and gives a name that then cannot be opened.
std::string UnsearchableMatch(const std::string& directory, const struct stat& info, KnownDirectory& known,
                              std::string_view name, bool directoriesOnly) {
    if (directoriesOnly || BetterProbed(known, info, name)) return std::string();
    if (!known.listed && !ReadListing(directory, known)) return std::string();
    std::vector<KnownEntry> found = ListedMatches(known, name);
    return found.empty() ? std::string() : found.front().name;
}

// The entry of directory that is name: the exact spelling when it exists, else the first
// entry in byte order that differs only in the case of ASCII letters. Empty when none.
// What is learnt on the way is kept for the run while the directory stays unchanged, so a
// search along the PATH asks each directory about a name once.
std::string MatchEntry(const std::string& directory, std::string_view name, bool directoriesOnly) {
    struct stat info;
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    Machine& m = CurrentMachine();
    KnownDirectory scratch;
    KnownDirectory* known = &KnownDirectoryOf(m, directory, info, scratch);
    // What is found while a look-up cannot tell serves this answer only.
    const auto forThisAnswerOnly = [&] {
        if (known == &scratch) return;
        scratch = std::move(*known);
        m.process.knownDirectories.erase({static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)});
        known = &scratch;
    };

    const std::string upper = UpperCase(name);
    const auto matchesOf = [&]() -> const std::vector<KnownEntry>* {
        auto found = known->matches.find(upper);
        return found == known->matches.end() ? nullptr : &found->second;
    };
    KnownEntry exact{std::string(name), EntryKind::Absent};
    bool searchable = true;
    if (const std::vector<KnownEntry>* matches = matchesOf()) {
        for (const KnownEntry& entry : *matches)
            if (entry.name == name) exact.kind = entry.kind;
    } else if (auto spelling = known->spellings.find(name); spelling != known->spellings.end()) {
        exact.kind = spelling->second;
    } else {
        const LookUp told = LookUpEntry(Join(directory, name), exact.kind);
        if (told == LookUp::Unsearchable) return UnsearchableMatch(directory, info, *known, name, directoriesOnly);
        if (told == LookUp::Untold) {
            searchable = false; // not known
            forThisAnswerOnly();
        }
        known->spellings.emplace(exact.name, exact.kind);
    }
    if (directoriesOnly ? EntryIsDirectory(directory, exact) : EntryExists(directory, exact)) return exact.name;

    const std::vector<KnownEntry>* matches = matchesOf();
    if (!matches) {
        std::vector<KnownEntry> found;
        if (BetterProbed(*known, info, name)) {
            if (!ProbeMatches(directory, exact, found)) forThisAnswerOnly();
        } else {
            if (!known->listed && !ReadListing(directory, *known)) return std::string();
            found = ListedMatches(*known, name, searchable);
        }
        matches = &known->matches.emplace(upper, std::move(found)).first->second;
    }
    for (const KnownEntry& entry : *matches)
        if (!directoriesOnly || EntryIsDirectory(directory, entry)) return entry.name;
    return std::string();
}

// Device names are recognised in any directory, with any extension and with or without a
// trailing ":".
std::optional<HostName> DeviceFor(std::string_view component) {
    std::string base(component.substr(0, component.find('.')));
    if (!base.empty() && base.back() == ':') base.pop_back();
    for (char& c : base) c = base::AsciiUpper(c);
    HostName name;
    if (base == "NUL") {
        name.device = DeviceKind::Null;
        name.path = "/dev/null";
    } else if (base == "CON") {
        name.device = DeviceKind::Console;
    } else if (base == "PRN" || (base.size() == 4 && base.compare(0, 3, "LPT") == 0 && base[3] >= '1' && base[3] <= '3')) {
        name.device = DeviceKind::Printer;
        name.path = "/dev/lp" + std::string(1, base == "PRN" ? '0' : static_cast<char>(base[3] - 1));
    } else if (base == "AUX" || (base.size() == 4 && base.compare(0, 3, "COM") == 0 && base[3] >= '1' && base[3] <= '4')) {
        name.device = DeviceKind::Serial;
        name.path = "/dev/ttyS" + std::string(1, base == "AUX" ? '0' : static_cast<char>(base[3] - 1));
    } else {
        return std::nullopt;
    }
    // A PC always has its printer port and console; the others exist when the host has them.
    name.exists = name.device != DeviceKind::Serial || Exists(name.path);
    return name;
}


} // namespace

// --- Names

std::optional<HostName> MapDosName(std::string_view dosName, bool forCreate) {
    Machine& m = CurrentMachine();
    if (dosName.empty() || dosName.find('\0') != std::string_view::npos) return std::nullopt;
    if (dosName.size() >= 2 && dosName[1] == ':') {
        if (base::AsciiUpper(dosName[0]) != 'C') return std::nullopt;
        dosName.remove_prefix(2);
    }
    bool fromRoot = !dosName.empty() && (dosName[0] == '\\' || dosName[0] == '/');
    std::string root = RootOf(m);
    std::string path = fromRoot ? root : CurrentOf(m);
    // ".." never climbs above the root of C: (nor above "/" for a current directory elsewhere).
    std::string floor = IsUnder(path, root) ? root : std::string("/");

    std::vector<std::string_view> components;
    size_t start = 0;
    while (start <= dosName.size()) {
        size_t end = dosName.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = dosName.size();
        if (end > start) components.push_back(dosName.substr(start, end - start));
        start = end + 1;
    }

    HostName name;
    for (size_t i = 0; i < components.size(); ++i) {
        std::string_view component = components[i];
        bool last = i + 1 == components.size();
        if (component == ".") continue;
        if (component == "..") {
            if (path != floor) {
                size_t slash = path.rfind('/');
                path = slash == 0 ? std::string("/") : path.substr(0, slash);
            }
            continue;
        }
        if (last) {
            if (std::optional<HostName> device = DeviceFor(component)) {
                if (device->device == DeviceKind::Console) device->path.clear();
                return device;
            }
            std::string entry = MatchEntry(path, component, false);
            if (!entry.empty()) {
                name.path = Join(path, entry);
                name.exists = true;
            } else {
                std::string created(component);
                if (forCreate) std::transform(created.begin(), created.end(), created.begin(), base::AsciiLower);
                name.path = Join(path, created);
                name.exists = false;
            }
            return name;
        }
        std::string entry = MatchEntry(path, component, true);
        if (entry.empty()) return std::nullopt;
        path = Join(path, entry);
    }
    // The name is a directory ("C:\", "C:", "SUB\", "..").
    name.path = path;
    name.exists = IsDirectory(path);
    return name;
}

std::string DataDirectory() { return internal::DataDirectoryOf(CurrentMachine()); }

std::string ShippedDataDirectory() {
    if (const char* overridden = std::getenv("TAV_DATA_DIR"); overridden && *overridden) return overridden;
    // Installed, the data lies at the same place relative to the program whatever prefix the
    // install was given (bin/tav finds share/tav); a build tree has no such directory.
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path installed =
            std::filesystem::weakly_canonical(exe.parent_path() / TAV_DATA_FROM_BIN, error);
        if (!error && std::filesystem::is_directory(installed, error)) return installed.string();
    }
    return TAV_SOURCE_DATA_DIR;
}

} // namespace platform
