// The scanner: comments and strings hidden, identifiers kept, key words marked and counted.
#pragma once

struct Lister;

void ScanLine(Lister& lister);
void BlankComments(Lister& lister);
void KeepIdentifiers(Lister& lister);
void MarkKeyWords(Lister& lister);
