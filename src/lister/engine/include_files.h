// Include files listed in place, with the notes at the right of the lines.
#pragma once

#include "base/short_string.h"

struct Lister;

// Whether the line starts with "{$I" or "{$i": a possible include directive.
/// Pure.
bool IsIncludeDirective(const ShortString& line);

/// Opens the directive's include file a level deeper (level, names, state, note); Esc or an I/O error ends the run.
void IncludeDirective(Lister& lister);
/// Sets the depth marks and the note from the include state; never ends the run.
void IncludeNote(Lister& lister);
