// Include files listed in place, with the notes at the right of the lines.
#pragma once

#include "base/short_string.h"
#include "lister/console/ending.h"
#include "lister/engine/listing_state.h"

namespace lister {

// Whether the line starts with "{$I" or "{$i": a possible include directive.
/// Pure.
bool IsIncludeDirective(const base::ShortString& line);

// The directive is the listing's current line. The file is looked for as named, then in
// sourceDirectory, then along the PATH; with olderDialect the name may follow "{$I" directly.
/// Opens the directive's include file a level deeper (level, names, include state, note); Esc, an I/O error or a refused output ends the run.
void IncludeDirective(ListingState& state, const base::ShortString& sourceDirectory, bool olderDialect,
                      const RunEnd& end);
/// Sets the depth marks and the note from the include state; never ends the run.
void IncludeNote(ListingState& state);

} // namespace lister
