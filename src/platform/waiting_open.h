// Opening a named pipe, which blocks until the other end is opened too, in a way the user
// can stop: the keyboard is looked at while the pipe waits for its peer.
#pragma once

#include <string>

namespace platform::internal {

// Opens the pipe at path for reading or for writing (flags as for open, without O_NONBLOCK);
// returns 0 and sets fd once the other end is there, a DOS error when it cannot be opened,
// or kStoppedByKey when Esc or Ctrl-C is typed meanwhile (the key stays in the buffer). A
// Ctrl-Break ends the program as anywhere else.
int OpenPipeWaiting(const std::string& path, int flags, bool write, int& fd);

} // namespace platform::internal
