// The listing run: opens the output, lists every line of the source and its include files,
// and runs the cross-reference phase when it was asked for.
#pragma once

struct Lister;

void RunListing(Lister& lister);
void OpenListing(Lister& lister);
void ListNextLine(Lister& lister);
void ShowRunTitle(Lister& lister);
void ShowCounterLabels(Lister& lister);
void ShowCrossReferenceTitle(Lister& lister);
void CloseSources(Lister& lister);
