// The cross-reference report printed after the listing, and its totals on the screen.
#pragma once

#include <cstdint>

struct Lister;
struct IdentifierEntry;

void CrossReferenceReport(Lister& lister);
void ShowReportTotals(Lister& lister);
int32_t CompactTable(Lister& lister);
void SortTable(Lister& lister, int first, int last);
void PrintIdentifierEntry(Lister& lister, IdentifierEntry& entry);
void PrintProcedureList(Lister& lister);
void NewReportPage(Lister& lister);
