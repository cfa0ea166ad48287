// Laying out one line: the width, long lines cut and carried over, tabs, number columns.
#pragma once

struct Lister;

/// Sets the listing's line width from the options and settings; never ends the run.
void SetLineWidth(Lister& lister);
/// Cuts the current line at width, the rest held for the next line; never ends the run.
void SplitLine(Lister& lister, int width);
/// Expands the tabs of the current line, what passes the width held; never ends the run.
void ExpandTabs(Lister& lister);
/// Indents the held text under the line it came from; never ends the run.
void IndentRemainder(Lister& lister);
/// Turns characters 0 of the current line into blanks; never ends the run.
void NulsToBlanks(Lister& lister);
/// Scans, cross-references and writes the current line and moves the line count on; a failed write ends the run.
void PrintLine(Lister& lister);
