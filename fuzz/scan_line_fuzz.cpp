// The source scanner and the line layout, fed one line at a time as the listing driver hands
// lines over: long lines cut and carried over, tabs expanded, NULs blanked, then PrintLine
// (which puts a blank on each side, scans, counts blocks and records identifiers). The first
// bytes choose the options, tab size, marking codes and printer columns. The word line of
// each input line is also made both ways, the wide way and by the table walk, and must come
// out the same, bytes and non-blank bits.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "lister/console/screen.h"
#include "lister/engine/line_layout.h"
#include "lister/engine/source_scanner.h"
#include "lister/lister.h"
#include "lister/setup/key_words.h"

using namespace lister;

namespace {

const char* const kKeyWords[] = {"AND",   "ARRAY",  "BEGIN",     "CASE",    "CONST",     "DO",    "END",
                                 "FOR",   "FORWARD", "FUNCTION", "IF",      "INTERFACE", "OF",    "PROCEDURE",
                                 "PROGRAM", "RECORD", "REPEAT",  "THEN",    "TO",        "TYPE",  "UNIT",
                                 "UNTIL", "USES",   "VAR",       "WHILE",   "EXTERNAL",  "OBJECT"};


// The layout steps of one printed line, in the driver's order.
void LayOutAndPrint(Lister& lister) {
    ListingState& state = lister.listing;
    base::ShortString& line = state.currentLine;
    state.heldText.Clear();
    state.availableWidth = state.lineWidth;
    if (line.Length() > state.availableWidth) SplitLine(state, state.availableWidth);
    if (Contains(line, '\t')) ExpandTabs(state, lister.tabSize);
    if (!state.heldText.Empty()) IndentRemainder(state);
    if (Contains(line, '\0')) NulsToBlanks(line);
    if (line.Length() > base::ShortString::kLimit - 2) SplitLine(state, base::ShortString::kLimit - 2);
    ++state.page.linesOnPage;
    PrintLine(state, lister.options, ScanRules{lister.keyWords, lister.markStart, lister.markStop, lister.options.markKeyWords, lister.printer.noUnderline, lister.options.numberLines}, lister.listingOutput);
}

// The input's lines as printed lines of their own, their word lines made both ways.
void CompareWordLineWalks(std::string_view source, bool goesOn) {
    ScannerState table;
    ScannerState wide;
    for (const std::string& text : fuzz::Lines(source)) {
        const base::ShortString line(text);
        MakeWordLine(table, line, goesOn, WordLineWalk::Table);
        MakeWordLine(wide, line, goesOn, WordLineWalk::Wide);
        if (wide.wordLine.View() != table.wordLine.View() || wide.openCommentOpen != table.openCommentOpen ||
            wide.openCommentClose != table.openCommentClose ||
            std::memcmp(wide.wordLine.nonBlank, table.wordLine.nonBlank, sizeof table.wordLine.nonBlank) != 0)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint8_t flags = data[0];
    const uint8_t tabSize = data[1] % 17;
    const uint8_t columns = data[2];
    const uint8_t codes = data[3];
    std::string_view source(reinterpret_cast<const char*>(data) + 4, size - 4);
    CompareWordLineWalks(source, (flags & 16) != 0);

    auto lister = std::make_unique<Lister>();
    Lister& l = *lister;
    fuzz::Machine().Run([&] {
        ConsoleStart(l.screen);
        SetUpScreen(l.screen);
        for (const char* word : kKeyWords) {
            AddKeyWord(l.keyWords, word);
            l.keyWords.longestKeyWord = std::max(l.keyWords.longestKeyWord, static_cast<uint8_t>(std::strlen(word)));
        }
        l.options.numberLines = flags & 1;
        l.options.markKeyWords = flags & 2;
        l.options.crossReference = flags & 4;
        l.options.crossReferenceOnly = false;
        l.printer.settingsLoaded = flags & 8;
        l.printer.settings.picaColumns = columns;
        l.printer.settings.eliteColumns = static_cast<uint8_t>(columns + 16);
        l.tabSize = tabSize;
        // Marking codes of 0..7 bytes each; none at all means overstriking.
        l.markStart = std::string(codes & 7, '\x1b');
        l.markStop = std::string((codes >> 3) & 7, '\x1c');
        l.printer.noUnderline = l.markStart.Empty() && l.markStop.Empty();
        l.listingOutput.Create("NUL");

        ListingState& state = l.listing;
        state.markStartLength = l.markStart.Length();
        state.markStopLength = l.markStop.Length();
        state.page.linesOnPage = 0;
        SetLineWidth(l.listing, l.printer, l.options);
        state.availableWidth = state.lineWidth;

        for (const std::string& text : fuzz::Lines(source)) {
            state.currentLine = text;
            LayOutAndPrint(l);
            // A cut line's rest follows as lines of its own, as the driver carries it over.
            int guard = 0;
            while (state.heldPending) {
                state.currentLine = state.heldText;
                state.heldPending = false;
                LayOutAndPrint(l);
                if (++guard > 1000) __builtin_trap(); // a carried-over rest that never shrinks
            }
        }
        l.listingOutput.Close();
    });
    return 0;
}
