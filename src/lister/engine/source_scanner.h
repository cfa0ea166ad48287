// The scanner: comments and strings hidden, identifiers kept, key words marked and counted.
#pragma once

#include "common/text/short_string.h"

struct Lister;

void ScanLine(Lister& lister);
void BlankComments(Lister& lister);
void KeepIdentifiers(Lister& lister);
void MarkKeyWords(Lister& lister);
// The next key word of the word line after scanPosition, as FindNextKeyWord finds it; when a
// name is awaited after PROCEDURE and its kin, the first word is that name: collected with
// AddProcedure, or, after a procedural type, taken as any other word.
int FindKeyWordTakingProcedureName(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                                   int& scanPosition, int& wordStart);
