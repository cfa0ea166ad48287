// The output is refused once it turns out to be a file the run has read: the source, a data
// file or an include file. Opened in place, it would already be emptied; replaced at the end,
// it would lose what was listed from it.
#include "lister/engine/overwrite_guard.h"

#include <string>

#include "common/files/file_names.h"

namespace lister {

void RefuseOverwrite(const RunEnd& end) {
    const std::string input = end.listingOutput.OverwrittenInput();
    if (input.empty()) return;
    // Nothing is replaced: the file being read stays as it is.
    end.listingOutput.Discard();
    end.progress.setupSent = false;
    FatalError(end, "", "Output would overwrite " + common::BareFileName(base::ShortString(input)));
}

} // namespace lister
