// The scanner: comments and strings hidden, identifiers kept, key words marked and counted.
#pragma once

#include "base/short_string.h"

struct Lister;

/// Makes the word line (comments, strings blanked), marks key words, counts blocks; never ends the run.
void ScanLine(Lister& lister);
/// Blanks the comments and strings of the word line, the open one carried to the next line; never ends the run.
void BlankComments(Lister& lister);
/// Blanks all but the identifiers of the word line; never ends the run.
void KeepIdentifiers(Lister& lister);
/// Marks the key words in the line, blanks them in the word line, collects procedures; never ends the run.
void MarkKeyWords(Lister& lister);
// The next key word of the word line after scanPosition, as FindNextKeyWord finds it; when a
// name is awaited after PROCEDURE and its kin, the first word is that name: collected with
// AddProcedure, or, after a procedural type, taken as any other word.
/// Adds a procedure and changes the awaited-name state; never ends the run.
int FindKeyWordTakingProcedureName(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                                   int& scanPosition, int& wordStart);
