// The listing run: opens the output, lists every line of the source and its include files,
// and runs the cross-reference phase when it was asked for.
#pragma once

struct Lister;

/// Lists the whole source and then the report when asked for; ends the run on a write error or a refused output.
void RunListing(Lister& lister);
/// Opens the output and the source, sends the set-up, starts a fresh listing state; a failed open ends the run.
void OpenListing(Lister& lister);
/// Reads, lays out and prints the next line (or the held rest of one); can end the run through its writes and includes.
void ListNextLine(Lister& lister);
/// Shows what the run does; changes only the screen.
void ShowRunTitle(Lister& lister);
/// Shows the counters' labels; changes only the screen.
void ShowCounterLabels(Lister& lister);
/// Shows that the report is being sent; changes only the screen.
void ShowCrossReferenceTitle(Lister& lister);
/// Closes every open source and include file; never ends the run.
void CloseSources(Lister& lister);
