#include "platform/replaced_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to give away: keep our own */ }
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

} // namespace platform
