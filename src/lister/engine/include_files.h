// Include files listed in place, with the notes at the right of the lines.
#pragma once

struct Lister;

void IncludeDirective(Lister& lister);
void IncludeNote(Lister& lister);
