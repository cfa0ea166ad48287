#include "platform/output_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    // Ending already (the buffer is written on the way out): nothing may end the program a
    // second time; a new Ctrl-Break gives the rest up.
    if (std::uncaught_exceptions() > 0) return !m.breakPending.load();
    if (m.frontEnd && !m.inputEnded) {
        m.frontEnd->Refresh(m, false);
        if (!m.frontEnd->FetchKeys(m, false)) m.inputEnded = true;
    }
    internal::CheckBreak(m);
    return true;
}

int WriteKeepingUp(int fd, const char* data, size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLOUT, 0};
        int ready = ::poll(&p, 1, kWaitTurnMs);
        if (ready < 0 && errno != EINTR && errno != EAGAIN) return errno;
        if (ready <= 0) {
            if (!ServeWhileOutputWaits()) return EIO;
            continue;
        }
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
