/*
 * Pushes a whole buffer to a descriptor, shrinking the span past what each write took, so only the
 * unwritten rest is tried again.
 */
#include "platform/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

int WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return 0;
}

} // namespace platform
