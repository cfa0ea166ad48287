// Files written under a temporary name beside the file they replace, and renamed over it
// when done: the old file stays whole until the new one is complete, and a run that is
// killed leaves no half-written file and no temporary one behind.
#pragma once

#include <string>

namespace platform {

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
