#include "platform/output_wait.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <exception>

#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

constexpr int kWaitTurnMs = 30; // the screen shows a change within about a frame

} // namespace

bool ServeWhileOutputWaits() {
    Machine& m = CurrentMachine();
    if (m.link.frontEnd && !m.link.inputEnded) {
        m.link.frontEnd->Refresh(m, false);
        if (!m.link.frontEnd->FetchKeys(m, false)) m.link.inputEnded = true;
    }
    // Ending already (the buffer is written on the way out): nothing may end the program a
    // second time; a new Ctrl-Break gives the rest up.
    if (std::uncaught_exceptions() > 0) return !m.pc.breakPending.load();
    internal::CheckBreak(m);
    return true;
}

int WriteKeepingUp(int fd, const char* data, size_t size) {
    using Clock = std::chrono::steady_clock;
    // Served once a turn has passed in this write, however the time went: in one long wait
    // or in many short ones for a reader that takes a little at a time.
    Clock::time_point lastServed = Clock::now();
    // A write that never waits takes what the output can hold now, in one call; where the
    // output does not offer that, a poll says when a piece of PIPE_BUF bytes goes in.
    bool noWait = true;
    while (size > 0) {
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastServed).count();
        if (waited >= kWaitTurnMs) {
            if (!ServeWhileOutputWaits()) return EIO;
            lastServed = Clock::now();
            waited = 0;
        }
        if (noWait) {
            iovec piece{const_cast<char*>(data), size};
            ssize_t written = ::pwritev2(fd, &piece, 1, -1, RWF_NOWAIT);
            if (written > 0) {
                data += written;
                size -= static_cast<size_t>(written);
                continue;
            }
            if (written == 0) return EIO;
            if (errno == EINTR) continue;
            if (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) {
                noWait = false;
                continue;
            }
            if (errno != EAGAIN) return errno;
        }
        pollfd p{fd, POLLOUT, 0};
        int ready = ::poll(&p, 1, kWaitTurnMs - static_cast<int>(waited));
        if (ready < 0 && errno != EINTR && errno != EAGAIN) return errno;
        if (ready <= 0 || noWait) continue;
        // Once the output is ready, a piece no larger than PIPE_BUF goes in without waiting
        // (an error or hang-up shows as the write's own error).
        ssize_t written = ::write(fd, data, std::min<size_t>(size, PIPE_BUF));
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return errno;
        }
        if (written == 0) return EIO;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

} // namespace platform
