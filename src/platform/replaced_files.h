// Files written under a temporary name beside the file they replace, and renamed over it
// when done: the old file stays whole until the new one is complete, and a run that is
// killed leaves no half-written file and no temporary one behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// How ReplaceFile wrote the file.
enum class ReplaceWay : uint8_t {
    Renamed,          // a new file renamed over the old one
    InPlaceLinked,    // written in place: the file has other hard links
    InPlaceDirectory, // written in place: its directory cannot take a new file
};

// Replaces the file at a DOS name with bytes: a temporary file beside it, flushed to the disk
// and renamed over the name with the old file's owner and mode, so the old file stays whole
// until the new one is complete. A file with other hard links, or one whose directory cannot
// take a new file, is written in place instead (and flushed), so every name of it sees the
// new data; way says which. A symbolic link stays a link: the file it points to is replaced.
// Returns 0 when done, otherwise a DOS error number (3 no such directory, 5 access denied or
// a directory or device in the way, 101 write error); on a failure of a renamed write
// nothing at the name has changed.
int ReplaceFile(std::string_view dosName, std::span<const uint8_t> bytes, ReplaceWay& way);

// Async-signal-safe: removes every temporary file not yet renamed into place. For the
// handlers of signals that end the process.
void RemovePendingReplacements() noexcept;

namespace internal {

// Creates an empty temporary file in the directory of target (a host path), with the mode
// (and, where allowed, the owner) target has, or the mode a new file gets. Returns the open
// descriptor and sets temporary to its path; -1 with errno set on failure.
int CreateReplacement(const std::string& target, std::string& temporary);
// Renames temporary over target; 0 or errno.
int CommitReplacement(const std::string& temporary, const std::string& target);
// Removes temporary without replacing anything.
void DropReplacement(const std::string& temporary);

} // namespace internal

} // namespace platform
