// The guard that keeps the listing from being written over a file the run reads.
#pragma once

#include "lister/console/ending.h"

namespace lister {

// Stops the run when the output is a file the run has read (the source, a data file, an
// include file): the output is thrown away, no closing codes follow, and the file read stays
// as it was.
/// Ends the run when the output has turned out to be an input; else changes nothing.
void RefuseOverwrite(const RunEnd& end);

} // namespace lister
