// Finding files along the PATH, typed file names, and the small text operations both
// programs use. Plain functions on ShortString values, with no state of their own.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace common {

// Looks for a file: the name as it stands, then every PATH directory, then the root of the
// current drive (without a PATH variable: the bare name in the current directory). On success
// the name becomes the one that opened; on failure it is left as the bare file name. The name
// keeps its own maximum (the installer searches with 79): a directory whose full name would
// not fit it is passed over. The whole PATH is walked, however long it is.
bool FindOnPath(base::ShortString& name);
// FindOnPath for a data file (TAV.PRN, TAV.WDS, TAV.HDR, TAV.ID): only a regular file
// counts; a pipe or a device by that name is passed over as if it were not there.
bool FindDataFileOnPath(base::ShortString& name);
// Whether the file would open as a text file for reading; nothing is opened, so a named
// pipe does not wait for its writer here.
bool CanOpen(const base::ShortString& name);
// The value of an environment variable, upper-cased, or "NONE".
base::ShortString EnvironmentValue(const base::ShortString& variable);
// Takes the next directory off a PATH list; the result ends with "\" ("\" when used up).
base::ShortString NextPathDirectory(base::ShortString& pathList);
// Trims, upper-cases, adds the current drive and, without a dot, ".PAS" (or makes 8.3).
// True when it added ".PAS".
bool NormaliseFileName(base::ShortString& name);
// The name with its last four characters (the ".PAS" that NormaliseFileName added) replaced
// by extension.
base::ShortString WithExtension(const base::ShortString& name, std::string_view extension);
char CurrentDrive();
// The name without drive and directories, at most 20 characters.
base::ShortString BareFileName(const base::ShortString& name);
// The name as it fits in width columns: unchanged when it fits, otherwise shortened in the
// middle with "...", keeping the drive, as many leading directories as fit and the bare name
// (only the end of the bare name when even that is too long).
base::ShortString FittedName(const base::ShortString& name, int width);
// Replaces every occurrence of macro in text by replacement, left to right.
void ReplaceMacro(const base::ShortString& macro, const base::ShortString& replacement, base::ShortString& text);
// The decimal form, padded on the left to width, cut to 9 characters. The lister keeps its
// counters in 32 bits; a wider number simply takes more columns.
base::ShortString NumberToText(int32_t value, int width);
// Removes characters of the set from both ends.
base::ShortString TrimChars(const base::ShortString& text, std::string_view set);
base::ShortString UpperCased(const base::ShortString& text);

} // namespace common
