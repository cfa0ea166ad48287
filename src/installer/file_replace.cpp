// Replacing TAV.PRN on the host without ever leaving a half-written file: the new content
// goes to a temporary file in the same directory, is flushed to the disk, and is then
// renamed over the old name in one step, with the old file's owner and mode. A file with
// other hard links, or one whose directory cannot take a new file, is written in place
// instead (and flushed), so that every name of it sees the new data. The DOS services have
// no rename, so this helper works on the host side of the name, as the platform layer does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "installer/installer.h"
#include "platform/dos.h"
#include "platform/dos_files.h"

namespace installer {

namespace {

namespace fs = std::filesystem;

int DosErrorOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY: return platform::kAccessDenied;
    case ENOENT:
    case ENOTDIR: return platform::kPathNotFound;
    default: return platform::kWriteError;
    }
}

bool WriteAll(int fd, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = ::write(fd, at, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Creates a fresh temporary file beside target; -1 with errno set when none can be made.
int CreateTemporary(const fs::path& directory, std::string& name, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (directory / (".tavinst-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp"))
                   .string();
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Overwrites the file's bytes from the start and cuts it to their size, then flushes it.
int WriteInPlace(const fs::path& target, const void* bytes, size_t size) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return DosErrorOf(errno);
    int result = 0;
    if (!WriteAll(fd, bytes, size) || ::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0)
        result = platform::kWriteError;
    if (::close(fd) != 0 && result == 0) result = platform::kWriteError;
    return result;
}

bool CannotCreateIn(int error) { return error == EACCES || error == EPERM || error == EROFS; }

void SyncDirectory(const fs::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // the rename is done either way; this only makes it durable sooner
    ::close(fd);
}

} // namespace

bool IsDirectoryName(const ShortString& dosName) {
    auto host = platform::MapDosName(dosName.View(), false);
    return host && host->exists && host->device == platform::DeviceKind::None &&
           platform::IsHostDirectory(host->path);
}

int TryReplaceFile(const ShortString& dosName, const void* bytes, size_t size, ReplaceWay& way) {
    way = ReplaceWay::Renamed;
    auto host = platform::MapDosName(dosName.View(), true);
    if (!host) return platform::kPathNotFound;
    if (host->device != platform::DeviceKind::None) return platform::kAccessDenied;

    std::error_code error;
    fs::path target = host->path;
    // A symbolic link stays a link: the file it points to is the one replaced.
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        fs::path resolved = fs::weakly_canonical(target, error);
        if (error) return platform::kPathNotFound;
        target = resolved;
    }
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return platform::kAccessDenied; // a directory or device
    // A write-protected file stays protected, as it would when written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0) return platform::kAccessDenied;
    fs::path directory = target.parent_path();
    if (directory.empty()) directory = ".";

    if (exists && old.st_nlink > 1) {
        way = ReplaceWay::InPlaceLinked;
        return WriteInPlace(target, bytes, size);
    }

    std::string temporary;
    // A new file gets the usual permissions; a replaced one keeps those it had.
    int fd = CreateTemporary(directory, temporary, exists ? (old.st_mode & 07777) : 0666);
    if (fd < 0) {
        int createError = errno;
        if (exists && CannotCreateIn(createError)) {
            way = ReplaceWay::InPlaceDirectory;
            return WriteInPlace(target, bytes, size);
        }
        return DosErrorOf(createError);
    }
    if (exists) {
        // The owner first (only root may give a file away; a group of one's own is allowed;
        // where neither is, the new file is the user's own), then the mode, which a change of
        // owner may have cut.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    }

    int result = 0;
    if (!WriteAll(fd, bytes, size) || ::fsync(fd) != 0) result = platform::kWriteError;
    if (::close(fd) != 0 && result == 0) result = platform::kWriteError;
    if (result == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) result = DosErrorOf(errno);
    if (result != 0) {
        ::unlink(temporary.c_str());
        return result;
    }
    SyncDirectory(directory);
    return 0;
}

} // namespace installer
