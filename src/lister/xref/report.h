// The cross-reference report printed after the listing, and its totals on the screen.
#pragma once

#include <cstdint>

#include "lister/page/paging.h"
#include "lister/xref/identifier_table.h"

namespace lister {

// The report takes the store apart as it prints it; its rows are written on the pages of the
// frame, and Esc polled between entries stops it (the frame's progress says so).
// The totals count linesListed lines; the rows are rowWidth wide.
/// Prints the crosslisting, the procedures and the totals, emptying the procedure list; ends the run on a failed write.
void CrossReferenceReport(CrossReferenceStore& store, const PageFrame& frame, int32_t linesListed, int32_t rowWidth);
/// The width of the report's rows: the listing's lines with their number columns; pure.
int32_t ReportRowWidth(const ListOptions& options, int32_t lineWidth);
/// Shows the totals; changes only the screen.
void ShowReportTotals(const CrossReferenceStore& store);
/// Moves the entries to the front of the slots: their number; never ends the run.
int32_t CompactTable(CrossReferenceStore& store);
/// Sorts slots first..last by key; never ends the run.
void SortTable(CrossReferenceStore& store, int first, int last);
/// Prints one identifier's rows; ends the run on a failed write.
void PrintIdentifierEntry(CrossReferenceStore& store, const PageFrame& frame, IdentifierEntry& entry);
/// Prints the procedures, emptying the list; ends the run on a failed write.
void PrintProcedureList(CrossReferenceStore& store, const PageFrame& frame);
/// Ends the page and starts the next; ends the run when the printer is out.
void NewReportPage(const PageFrame& frame);

} // namespace lister
