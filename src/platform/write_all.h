// Writing a whole buffer to a host file descriptor: the one loop that retries after a signal
// and carries on after a short write.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Writes every byte, or stops at the first failure. 0 when all were written, else the errno
// of the failed write (EIO for a write that took nothing).
int WriteAll(int fd, std::span<const uint8_t> bytes);
inline int WriteAll(int fd, std::string_view bytes) {
    return WriteAll(fd, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

} // namespace platform
