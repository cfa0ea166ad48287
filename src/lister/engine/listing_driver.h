// The listing run: opens the output, lists every line of the source and its include files,
// and runs the cross-reference phase when it was asked for.
#pragma once

struct Lister;

void RunListing(Lister& lister);
void OpenListing(Lister& lister);
void ListNextLine(Lister& lister);
// Stops the run when the output is a file the run has read (the source, a data file, an
// include file): the output is thrown away and the file read stays as it was.
void RefuseOverwrite(Lister& lister);
void ShowRunTitle(Lister& lister);
void ShowCounterLabels(Lister& lister);
void ShowCrossReferenceTitle(Lister& lister);
void CloseSources(Lister& lister);
