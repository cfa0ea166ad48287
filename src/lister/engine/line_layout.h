// Laying out one line: the width, long lines cut and carried over, tabs, number columns.
#pragma once

struct Lister;

void SetLineWidth(Lister& lister);
void SplitLine(Lister& lister, int width);
void ExpandTabs(Lister& lister);
void IndentRemainder(Lister& lister);
void NulsToBlanks(Lister& lister);
void PrintLine(Lister& lister);
