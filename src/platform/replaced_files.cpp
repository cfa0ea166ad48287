#include "platform/replaced_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/dos.h"
#include "platform/write_all.h"

namespace platform {

namespace {

// The temporary files not yet renamed, in fixed slots a signal handler can read without
// allocating. A run has one listing open at a time; a few slots leave room for tests.
constexpr int kSlots = 8;
constexpr size_t kPathRoom = 4096;
char pendingPaths[kSlots][kPathRoom];
volatile sig_atomic_t pendingUsed[kSlots];

bool Remember(const std::string& path) {
    if (path.size() >= kPathRoom) return false;
    for (int i = 0; i < kSlots; ++i) {
        if (pendingUsed[i]) continue;
        std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
        pendingUsed[i] = 1;
        return true;
    }
    return false;
}

void Forget(const std::string& path) {
    for (int i = 0; i < kSlots; ++i)
        if (pendingUsed[i] && path == pendingPaths[i]) pendingUsed[i] = 0;
}

// What a failed step of a replacement means on DOS: a missing directory is no path, a name
// that cannot be created or replaced is access denied.
int ReplacementErrorOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY: return kAccessDenied;
    case ENOENT:
    case ENOTDIR: return kPathNotFound;
    default: return kWriteError;
    }
}

// Overwrites the file's bytes from the start and cuts it to their size, then flushes it.
int WriteInPlace(const std::string& target, std::span<const uint8_t> bytes) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return ReplacementErrorOf(errno);
    int result = 0;
    if (WriteAll(fd, bytes) != 0 || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        result = kWriteError;
    if (::close(fd) != 0 && result == 0) result = kWriteError;
    return result;
}

bool CannotCreateIn(int error) { return error == EACCES || error == EPERM || error == EROFS; }

void SyncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // the rename is done either way; this only makes it durable sooner
    ::close(fd);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void RemovePendingReplacements() noexcept {
    for (int i = 0; i < kSlots; ++i) {
        if (!pendingUsed[i]) continue;
        pendingUsed[i] = 0;
        ::unlink(pendingPaths[i]);
    }
}

namespace internal {

int CreateReplacement(const std::string& target, std::string& temporary) {
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = (slash == std::string::npos ? std::string() : directory) + "." + base + ".XXXXXX";
    // Signals that end the process must not come between the file's creation and its slot.
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    const int createError = errno;
    const bool remembered = fd >= 0 && Remember(pattern);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
        errno = createError;
        return -1;
    }
    if (!remembered) { // no slot to clean it up after a kill: write the file directly instead
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = ENOSPC;
        return -1;
    }
    struct stat old;
    if (::stat(target.c_str(), &old) == 0) {
        // The owner first (only root may give a file away; a group of one's own is allowed;
        // where neither is, the new file is the user's own), then the mode, which a change of
        // owner may have cut.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        ::fchmod(fd, NewFileMode());
    }
    temporary = pattern;
    return fd;
}

int CommitReplacement(const std::string& temporary, const std::string& target) {
    const int error = ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (error) ::unlink(temporary.c_str());
    Forget(temporary);
    return error;
}

void DropReplacement(const std::string& temporary) {
    ::unlink(temporary.c_str());
    Forget(temporary);
}

} // namespace internal

int ReplaceFile(std::string_view dosName, std::span<const uint8_t> bytes, ReplaceWay& way) {
    namespace fs = std::filesystem;
    way = ReplaceWay::Renamed;
    auto host = MapDosName(dosName, true);
    if (!host) return kPathNotFound;
    if (host->device != DeviceKind::None) return kAccessDenied;

    std::error_code error;
    fs::path target = host->path;
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        fs::path resolved = fs::weakly_canonical(target, error);
        if (error) return kPathNotFound;
        target = resolved;
    }
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return kAccessDenied; // a directory or device
    // A write-protected file stays protected, as it would when written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0) return kAccessDenied;
    fs::path directory = target.parent_path();
    if (directory.empty()) directory = ".";

    if (exists && old.st_nlink > 1) {
        way = ReplaceWay::InPlaceLinked;
        return WriteInPlace(target.string(), bytes);
    }

    std::string temporary;
    int fd = internal::CreateReplacement(target.string(), temporary);
    if (fd < 0) {
        int createError = errno;
        if (exists && CannotCreateIn(createError)) {
            way = ReplaceWay::InPlaceDirectory;
            return WriteInPlace(target.string(), bytes);
        }
        return ReplacementErrorOf(createError);
    }
    int result = 0;
    if (WriteAll(fd, bytes) != 0 || ::fsync(fd) != 0) result = kWriteError;
    if (::close(fd) != 0 && result == 0) result = kWriteError;
    if (result != 0) {
        internal::DropReplacement(temporary);
        return result;
    }
    if (int renameError = internal::CommitReplacement(temporary, target.string())) return ReplacementErrorOf(renameError);
    SyncDirectory(directory.string());
    return 0;
}

} // namespace platform
