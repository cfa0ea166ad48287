// The cross-reference report printed after the listing, and its totals on the screen.
#pragma once

#include <cstdint>

struct Lister;
struct IdentifierEntry;

/// Prints the crosslisting, the procedures and the totals, emptying the procedure list; ends the run on a failed write.
void CrossReferenceReport(Lister& lister);
/// Shows the totals; changes only the screen.
void ShowReportTotals(Lister& lister);
/// Moves the entries to the front of the slots: their number; never ends the run.
int32_t CompactTable(Lister& lister);
/// Sorts slots first..last by key; never ends the run.
void SortTable(Lister& lister, int first, int last);
/// Prints one identifier's rows, its occurrence chain put oldest first; ends the run on a failed write.
void PrintIdentifierEntry(Lister& lister, IdentifierEntry& entry);
/// Prints the procedures, emptying the list; ends the run on a failed write.
void PrintProcedureList(Lister& lister);
/// Ends the page and starts the next; ends the run when the printer is out.
void NewReportPage(Lister& lister);
