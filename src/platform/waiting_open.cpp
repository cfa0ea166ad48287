#include "platform/waiting_open.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform::internal {

namespace {

constexpr int kLookIntervalMs = 20;

// Looks at the keyboard once: true when a stop key waits (a byte 27 or 3 that is not the
// scan code of an extended key).
bool StopKeyWaiting(Machine& m) {
    CheckBreak(m);
    if (m.link.frontEnd && !m.link.inputEnded) {
        m.link.frontEnd->Refresh(m, false);
        if (!m.link.frontEnd->FetchKeys(m, false)) m.link.inputEnded = true;
        CheckBreak(m);
    }
    for (size_t i = 0; i < m.pc.keyboard.size(); ++i) {
        if (m.pc.keyboard[i] == 0) {
            ++i;
            continue;
        }
        if (m.pc.keyboard[i] == 27 || m.pc.keyboard[i] == 3) return true;
    }
    return false;
}

} // namespace

int OpenPipeWaiting(const std::string& path, int flags, bool write, int& fd) {
    Machine& m = CurrentMachine();
    fd = -1;
    // Opened without waiting: for reading this succeeds at once, for writing only when a
    // reader is there (ENXIO until then).
    for (;;) {
        if (StopKeyWaiting(m)) return kStoppedByKey;
        fd = ::open(path.c_str(), flags | O_NONBLOCK);
        if (fd >= 0) break;
        if (errno != ENXIO && errno != EINTR) return DosErrorFor(errno, Operation::Open);
        ::poll(nullptr, 0, kLookIntervalMs);
    }
    if (!write) {
        // A reader waits until a writer comes: its first bytes, or its end.
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kLookIntervalMs);
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) break;
            if (StopKeyWaiting(m)) {
                ::close(fd);
                fd = -1;
                return kStoppedByKey;
            }
        }
    }
    const int current = ::fcntl(fd, F_GETFL);
    if (current >= 0) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    return 0;
}

} // namespace platform::internal
