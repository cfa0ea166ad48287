// The cross-reference report: the identifiers in key order with the numbers of the lines
// they occur on, the procedures and functions with the lines of their declarations, and the
// totals, on pages of the listing's frame. The report takes the store apart as it goes.
#include "lister/xref/report.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "lister/console/keyboard.h"
#include "lister/console/screen.h"
#include "platform/pc.h"

namespace lister {

namespace {

constexpr char Blanks64[] = "                                                                ";
static_assert(sizeof Blanks64 == 64 + 1);

// One report row at a time, put straight into the output's buffer and written with its line
// end by LineEnd; each row ends counted on the page. Nothing is written on destruction: a row
// left unfinished when the run is ended (the writes can end it) is dropped, and a destructor
// never writes. The room is taken when a row starts, so the pages' own lines can be written
// between two rows.
class RowWriter {
public:
    explicit RowWriter(const PageFrame& frame) : output_(frame.end.listingOutput), page_(frame.page) {}

    void Put(std::string_view text) {
        if (text.size() > RowRoom) {
            Commit();
            output_.Write(text);
            return;
        }
        std::memcpy(Room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    void Blanks(int count) {
        while (count > 0) {
            const int n = std::min(count, 64);
            std::memcpy(Room(64), Blanks64, 64);
            used_ += static_cast<size_t>(n);
            count -= n;
        }
    }
    // A blank, the name and the blanks that bring the first number under those of every
    // entry (longest columns): the name's 63 characters and 64 blanks after its length are
    // copied whole, the row then goes on where the numbers start.
    void EntryName(const IdentifierName& name, int longest) {
        if (longest > NameLength) {
            Put(" ");
            Put(name.View());
            Blanks(longest - name.length);
            return;
        }
        char* at = Room(1 + NameLength + 64);
        at[0] = ' ';
        std::memcpy(at + 1, name.text, NameLength);
        std::memcpy(at + 1 + name.length, Blanks64, 64);
        used_ += static_cast<size_t>(1 + std::max<int>(longest, name.length));
    }
    // A number right-aligned in width columns (a wider one takes more). A number that fits
    // its field and eight columns is made in registers and stored whole: a word of its eight
    // columns, after blanks in a wider field, or the field's last columns of it in a narrower
    // one. Any other goes the general way.
    void Number(int32_t value, int width) {
        // The widths NumberText takes; a negative one is as 0.
        width = std::clamp(width, 0, static_cast<int>(base::NumberTextRoom) - 11);
        char* at = Room(static_cast<size_t>(width) + 16);
        if (static_cast<uint32_t>(value) < FitsEight[width]) {
            PutFitting(at, static_cast<uint32_t>(value), width);
            used_ += static_cast<size_t>(width);
        } else {
            used_ += static_cast<size_t>(base::PutNumber(at, value, width));
        }
    }
    // Numbers one after another, as Number writes them, after indent blanks (at most 64): the
    // room for them all taken at once.
    void Numbers(const int32_t* values, int count, int width, int indent = 0) {
        assert(indent >= 0 && indent <= 64);
        width = std::clamp(width, 0, static_cast<int>(base::NumberTextRoom) - 11);
        const size_t room = static_cast<size_t>(count) * static_cast<size_t>(width + 11) + 16 + 64;
        if (room > RowRoom) {
            Blanks(indent);
            for (int i = 0; i < count; ++i) Number(values[i], width);
            return;
        }
        char* const start = Room(room);
        // The 64 blanks always (the numbers go over those past the indent): no branch on it.
        std::memcpy(start, Blanks64, 64);
        char* at = start + indent;
        const uint32_t fits = FitsEight[width];
        const auto put = [&at, fits, width](int32_t value) {
            if (static_cast<uint32_t>(value) < fits) {
                PutText(at, base::EightColumns(static_cast<uint32_t>(value)), width);
                at += width;
            } else {
                at += base::PutNumber(at, value, width);
            }
        };
        int i = 0;
        // Four at a time where all four fit: their digits are made together.
        for (; i + 4 <= count; i += 4) {
            const int32_t* four = values + i;
            const bool fit = (static_cast<uint32_t>(four[0]) < fits) & (static_cast<uint32_t>(four[1]) < fits) &
                             (static_cast<uint32_t>(four[2]) < fits) & (static_cast<uint32_t>(four[3]) < fits);
            if (fit) {
                uint64_t texts[4];
                base::EightColumnsOfFour(four, texts);
                for (const uint64_t text : texts) {
                    PutText(at, text, width);
                    at += width;
                }
            } else {
                for (int j = 0; j < 4; ++j) put(four[j]);
            }
        }
        for (; i < count; ++i) put(values[i]);
        used_ += static_cast<size_t>(at - start);
    }
    void LineEnd() {
        char* at = Room(2);
        at[0] = '\r';
        at[1] = '\n';
        used_ += 2;
        Commit();
        ++page_.linesOnPage;
    }

private:
    // The room of a row: every row of the report fits; a longer one goes out in pieces.
    static constexpr size_t RowRoom = 1024;
    // The values below which a number fills at most its field of width columns and eight.
    static constexpr uint32_t FitsEight[] = {0,         10,        100,       1000,      10000,
                                             100000,    1000000,   10000000,  100000000, 100000000,
                                             100000000, 100000000, 100000000, 100000000};
    // A number below FitsEight[width] in its field at at, right-aligned: 16 bytes of room.
    static void PutFitting(char* at, uint32_t value, int width) { PutText(at, base::EightColumns(value), width); }
    // The eight columns of such a number (EightColumns) in its field at at: 16 bytes of room.
    static void PutText(char* at, uint64_t text, int width) {
        if (width >= 8) {
            std::memcpy(at, Blanks64, 16);
            std::memcpy(at + width - 8, &text, 8);
        } else {
            const uint64_t last = text >> (8 * (8 - width));
            std::memcpy(at, &last, 8);
        }
    }

    // Room for size more bytes (at most RowRoom) in the output's buffer.
    char* Room(size_t size) {
        if (row_ == nullptr || used_ + size > RowRoom) {
            Commit();
            row_ = output_.ReserveWrite(RowRoom);
        }
        return row_ + used_;
    }
    void Commit() {
        if (row_ != nullptr) output_.CommitWrite(used_);
        row_ = nullptr;
        used_ = 0;
    }

    platform::TextFile& output_;
    PageState& page_;
    char* row_ = nullptr;
    size_t used_ = 0;
};

bool KeyLess(const IdentifierName& a, const IdentifierName& b) { return a.View() < b.View(); }

// A blank, the name and the blanks that bring the first number under those of every entry.
void PutName(RowWriter& row, std::string_view name, int longest) {
    row.Put(" ");
    row.Put(name);
    row.Blanks(longest - static_cast<int>(name.size()));
}

// The columns of one line number: 5, or one more than the digits of the largest number when
// it has 5 or more, so that numbers always stand apart.
int32_t NumberWidth(int32_t largest) {
    int32_t digits = 1;
    for (int32_t n = largest; n >= 10; n /= 10) ++digits;
    return digits >= 5 ? digits + 1 : 5;
}

void ShowDone(CrossReferenceStore& store, const PageFrame& frame) {
    ++store.doneCount;
    ShowNumberAt(30, 16, store.doneCount);
    frame.end.progress.aborted = EscPressed();
}

} // namespace

int32_t CompactTable(CrossReferenceStore& store) {
    int32_t count = 0;
    const int slots = static_cast<int>(store.slots.size());
    for (int slot = 0; slot < slots; ++slot) {
        if (store.slots[slot] == nullptr) continue;
        store.slots[count] = store.slots[slot];
        if (count != slot) store.slots[slot] = nullptr;
        ++count;
    }
    return count;
}

void SortTable(CrossReferenceStore& store, int first, int last) {
    if (first >= last) return;
    // Sorted by the first eight characters of the key as one number (the bytes past a key's
    // length are 0, below every character), the rest compared only where those agree. The
    // keys are all different, so the order is the one any sort by key gives.
    struct Sorted {
        uint64_t head;
        IdentifierEntry* entry;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) {
        static_assert(std::endian::native == std::endian::little);
        uint64_t head;
        std::memcpy(&head, store.slots[i]->key.text, 8);
        sorted.push_back({__builtin_bswap64(head), store.slots[i]});
    }
    std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        return a.head != b.head ? a.head < b.head : KeyLess(a.entry->key, b.entry->key);
    });
    for (int i = first; i <= last; ++i) store.slots[i] = sorted[static_cast<size_t>(i - first)].entry;
}

void NewReportPage(const PageFrame& frame) {
    EndPage(frame, frame.page.linesOnPage);
    StartPage(frame);
    RowWriter row(frame);
    row.LineEnd();
}

void PrintIdentifierEntry(CrossReferenceStore& store, const PageFrame& frame, IdentifierEntry& entry) {
    const PageState& page = frame.page;
    const OccurrencePool& pool = store.occurrencePool;
    const int bodyLines = frame.printer.bodyLines;
    const int longest = store.longestName;
    const int32_t perRow = store.perRow;
    const int width = store.numberWidth;

    if (page.linesOnPage > bodyLines) NewReportPage(frame);

    RowWriter row(frame);
    row.EntryName(entry.name, longest);
    // The chain runs oldest first, so the line numbers ascend. They are gathered whole blocks
    // at a time and written a row's worth at once: the loops then mostly run the same number
    // of times over, and the end of a block is no end of a run. The blocks of a run lie side by
    // side, and a run's last block names the next run: at the end of a run the whole next run
    // is asked for, and the numbers gathered so far are written while it comes.
    constexpr int32_t Gathered = 32 * LinesPerBlock;
    int32_t lines[Gathered];
    const auto [newest, held] = NewestBlock(store, entry);
    uint32_t b = entry.occurrences;
    int32_t k = 0; // the numbers on the row
    for (bool last = false; !last;) {
        int32_t n = 0;
        while (n < Gathered) {
            const OccurrenceBlock& block = pool[b];
            std::memcpy(lines + n, block.lineNumbers, sizeof block.lineNumbers);
            if (b == newest) {
                n += static_cast<int32_t>(held);
                last = true;
                break;
            }
            n += LinesPerBlock;
            const uint32_t following = block.Next();
            if (following != b + 1) {
                const uint32_t run = RunAt(std::min(block.Place() + 1, LastCountedPlace));
                for (uint32_t i = 0; i < run; ++i) __builtin_prefetch(&pool[following] + i);
                b = following;
                break;
            }
            b = following;
        }
        for (int32_t at = 0; at < n;) {
            int indent = 0; // a row that goes on under the name starts with the blanks under it
            if (k == perRow) {
                row.LineEnd();
                k = 0;
                if (page.linesOnPage > bodyLines) {
                    NewReportPage(frame);
                    row.EntryName(entry.name, longest);
                } else {
                    indent = longest + 1;
                }
            }
            const int32_t run = std::min(perRow - k, n - at);
            row.Numbers(lines + at, run, width, indent);
            at += run;
            k += run;
        }
    }
    row.LineEnd();
}

void PrintProcedureList(CrossReferenceStore& store, const PageFrame& frame) {
    const PageState& page = frame.page;
    const int bodyLines = frame.printer.bodyLines;
    RowWriter row(frame);
    // The numbers stand under the crosslisting's first ones, or further right when a
    // qualified name is longer than every identifier.
    int longest = store.longestName;
    for (const ProcedureEntry* p = store.procedureList; p != nullptr; p = p->next)
        longest = std::max<int>(longest, p->name.Length());

    if (page.linesOnPage + store.procedureCount + 5 > bodyLines) NewReportPage(frame);
    else row.LineEnd();
    row.Put("Procedures and Functions:");
    row.LineEnd();
    row.LineEnd();

    while (store.procedureList != nullptr && !frame.end.progress.aborted) {
        if (page.linesOnPage >= bodyLines) NewReportPage(frame);
        const ProcedureEntry& entry = *store.procedureList;
        PutName(row, entry.name.View(), longest);
        row.Number(entry.lineNumber, store.numberWidth);
        row.LineEnd();
        ShowDone(store, frame);
        store.procedureList = entry.next; // the printed entry leaves the list
    }
}

int32_t ReportRowWidth(const ListOptions& options, int32_t lineWidth) {
    if (!options.numberLines) return lineWidth;
    return lineWidth + (options.markKeyWords ? 10 : 6);
}

void CrossReferenceReport(CrossReferenceStore& store, const PageFrame& frame, int32_t linesListed, int32_t rowWidth) {
    const RunProgress& progress = frame.end.progress;
    store.numberWidth = NumberWidth(store.largestLineNumber);
    // At least one number on every row, however narrow the page and long the names.
    store.perRow = std::max<int32_t>(1, (rowWidth - store.longestName) / store.numberWidth);
    store.doneCount = 0;

    const int32_t entries = CompactTable(store);
    SortTable(store, 0, entries - 1);
    OrderProcedureList(store);

    StartPage(frame);
    {
        RowWriter row(frame);
        row.LineEnd();
        row.Put("Crosslisting of Identifiers:");
        row.LineEnd();
        row.LineEnd();
    }
    ShowAt("X-Ref Lines:   ", 16, 15, frame.end.screen.messageAttr);

    for (int32_t i = 0; i < entries && !progress.aborted; ++i) {
        PrintIdentifierEntry(store, frame, *store.slots[i]);
        ShowDone(store, frame);
    }
    if (store.procedureList != nullptr && !progress.aborted) PrintProcedureList(store, frame);

    RowWriter row(frame);
    row.LineEnd();
    row.Put("Lines: ");
    row.Number(linesListed, 0);
    row.Put("    Identifiers: ");
    row.Number(store.identifierCount, 0);
    row.Put("    Occurrences: ");
    row.Number(store.occurrenceCount, 0);
    if (store.procedureCount > 0) {
        row.Put("    Procedures: ");
        row.Number(store.procedureCount, 0);
    }
    row.LineEnd();
}

void ShowReportTotals(const CrossReferenceStore& store) {
    const std::pair<const char*, int32_t> totals[3] = {
        {"Identifiers: ", store.identifierCount},
        {"Procedures:  ", store.procedureCount},
        {"Occurrences: ", store.occurrenceCount},
    };
    for (int i = 0; i < 3; ++i) {
        char buffer[base::NumberTextRoom];
        platform::GotoXY(49, 14 + i);
        platform::ConsoleWrite(std::string_view(totals[i].first));
        platform::ConsoleWrite(base::NumberText(totals[i].second, 5, buffer));
    }
}

} // namespace lister
