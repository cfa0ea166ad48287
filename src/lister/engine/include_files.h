// Include files listed in place, with the notes at the right of the lines.
#pragma once

#include "base/short_string.h"

struct Lister;

// Whether the line starts with "{$I" or "{$i": a possible include directive.
bool IsIncludeDirective(const ShortString& line);

void IncludeDirective(Lister& lister);
void IncludeNote(Lister& lister);
