// Writing to an output that may take its data slowly (a pipe, a printer, a terminal): while
// it cannot take more, the screen keeps being drawn and the keyboard read, as between the
// lines of a listing, and Ctrl-Break ends the program.
#pragma once

#include <cstddef>

namespace platform {

// Writes all bytes; 0 when done, else the errno of the failed write.
int WriteKeepingUp(int fd, const char* data, size_t size);

// One turn of keeping the machine going while an output waits (about every 30 ms). False
// when the write should be given up: the program is already ending and another Ctrl-Break
// came, so a stalled output cannot hold its end for ever.
bool ServeWhileOutputWaits();

} // namespace platform
