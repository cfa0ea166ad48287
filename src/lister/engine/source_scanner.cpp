// The scanner: looks at each printed line as Pascal source. Comments and strings are hidden
// (also across lines), only identifiers and key words are kept in the word line, key words
// are marked in the printed line and counted for the B/E column, and procedure declarations
// are collected for the cross-reference.
#include "lister/engine/source_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lister/lister.h"
#include "lister/xref/identifier_table.h"

namespace {

enum CharClass : uint8_t { Other = 0, Letter = 1, Digit = 2, Underline = 4, HexLetter = 8 };

constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = Letter;
    for (int c = 'A'; c <= 'F'; ++c) classes[c] |= HexLetter;
    for (int c = '0'; c <= '9'; ++c) classes[c] = Digit;
    classes['_'] = Underline;
    return classes;
}
constexpr std::array<uint8_t, 256> Classes = MakeClasses();

inline bool IsIdentifierChar(uint8_t c) { return Classes[c] != Other; }
inline bool IsHexDigit(uint8_t c) { return (Classes[c] & (Digit | HexLetter)) != 0; }
inline bool IsLetter(uint8_t c) { return (Classes[c] & Letter) != 0; }

// Position (1-based) of the closing text at or after position from; 0 when absent.
int FindClose(const char* text, int length, int from, char first, char second) {
    for (int i = from; i <= length; ++i) {
        if (text[i - 1] != first) continue;
        if (second == 0) return i;
        if (i < length && text[i] == second) return i;
    }
    return 0;
}

void Blank(char* text, int first, int last) {
    if (last >= first) std::memset(text + first - 1, ' ', static_cast<size_t>(last - first + 1));
}

} // namespace

void ScanLine(Lister& lister) {
    ListingState& state = lister.listing;
    state.wordLine = state.currentLine;
    state.overstrikeLine.Clear();
    char* w = state.wordLine.MutableData();
    const int length = state.wordLine.Length();
    for (int i = 0; i < length; ++i)
        if (w[i] >= 'a' && w[i] <= 'z') w[i] = static_cast<char>(w[i] - ('a' - 'A'));
    BlankComments(lister);
    KeepIdentifiers(lister);
    MarkKeyWords(lister);
}

void BlankComments(Lister& lister) {
    ListingState& state = lister.listing;
    char* w = state.wordLine.MutableData();
    const int length = state.wordLine.Length();
    int from = 1;

    if (!state.openCommentOpen.Empty()) {
        const ShortString& close = state.openCommentClose;
        const int k = FindClose(w, length, 1, static_cast<char>(close[1]),
                                close.Length() > 1 ? static_cast<char>(close[2]) : 0);
        if (k == 0) {
            Blank(w, 1, length);
            return;
        }
        const int last = k + close.Length() - 1;
        Blank(w, 1, last);
        state.openCommentOpen.Clear();
        state.openCommentClose.Clear();
        from = last + 1;
    }

    // What is blanked holds no opening text, so one pass from left to right finds every
    // comment in the order of its opening. An opening in the last column still opens its
    // comment (it runs on to the next line).
    for (;;) {
        int start = 0;
        int entry = -1;
        for (int i = from; i <= length && entry < 0; ++i) {
            const char c = w[i - 1];
            if (c == '(' && i < length && w[i] == '*') entry = 0;
            else if (c == '{') entry = 1;
            else if (c == '\'') entry = 2;
            if (entry >= 0) start = i;
        }
        if (entry < 0) return;
        const ShortString& close = state.commentClose[entry];
        const int k = FindClose(w, length, start + 1, static_cast<char>(close[1]),
                                close.Length() > 1 ? static_cast<char>(close[2]) : 0);
        if (k == 0) {
            Blank(w, start, length);
            state.openCommentOpen = state.commentOpen[entry];
            state.openCommentClose = close;
            return;
        }
        const int last = k + close.Length() - 1;
        Blank(w, start, last);
        from = last + 1;
    }
}

void KeepIdentifiers(Lister& lister) {
    ShortString& line = lister.listing.wordLine;
    char* w = line.MutableData();
    const int length = line.Length();
    bool inWord = false;
    bool inHex = false;
    for (int i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(w[i]);
        if (c == ' ') {
            inWord = false;
            inHex = false;
        } else if (c == '$') {
            inHex = true;
            inWord = false;
            w[i] = ' ';
        } else if (inWord) {
            if (!IsIdentifierChar(c)) {
                w[i] = ' ';
                inWord = false;
            }
        } else if (inHex) {
            // A letter that ends a hex number stays, but does not start a word.
            if (!IsHexDigit(c)) inHex = false;
            if (inHex || !IsLetter(c)) w[i] = ' ';
        } else if (IsLetter(c)) {
            inWord = true;
        } else {
            w[i] = ' ';
        }
    }
}

namespace {

void CountBlocks(ListingState& state, const ShortString& word, int after) {
    const std::string_view w = word.View();
    if (w == "BEGIN" || w == "REPEAT" || w == "CASE") {
        ++state.beCount;
    } else if (w == "RECORD") {
        // Past 20 open records the count still rises, but the record is not stacked.
        if (state.recordDepth < RecordStackSize) {
            state.recordStack[state.recordDepth] = state.beCount;
            ++state.recordDepth;
        }
        ++state.beCount;
    } else if (w == "END") {
        if (state.recordDepth > 0) {
            // The END of a record also closes the CASE of its variant part.
            --state.recordDepth;
            state.beCount = state.recordStack[state.recordDepth];
        } else {
            const ShortString& line = state.currentLine;
            if (after > line.Length() || line[after] != '.') --state.beCount;
        }
    } else if (w == "UNTIL") {
        --state.beCount;
    }
}

} // namespace

void MarkKeyWords(Lister& lister) {
    ListingState& state = lister.listing;
    const ListOptions& options = lister.options;
    const bool noUnderline = lister.printer.noUnderline;
    const int codes = lister.markStart.Length() + lister.markStop.Length();
    static constexpr char Blanks[14] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    int mark = 1;
    for (;;) {
        int scan = mark;
        int start = mark;
        const ShortString word = NextKeyWord(lister, state.wordLine, state.currentLine, scan, start);
        if (word.Empty()) break;
        mark = start;
        const int n = word.Length();

        if (!noUnderline) {
            Insert(lister.markStop, state.currentLine, mark + n);
            Insert(lister.markStart, state.currentLine, mark);
        } else if (options.markKeyWords) {
            while (state.overstrikeLine.Length() < std::min(mark - 1, 255)) state.overstrikeLine.Append(' ');
            for (int i = 0; i < n; ++i) state.overstrikeLine.Append('_');
        }

        // Key words never reach the cross-reference.
        char* w = state.wordLine.MutableData();
        Blank(w, mark, std::min(mark + n - 1, static_cast<int>(state.wordLine.Length())));

        if (options.crossReference) {
            const std::string_view v = word.View();
            if (v == "UNIT") {
                state.collectProcedures = false;
            } else if (v == "IMPLEMENTATION") {
                state.collectProcedures = true;
            } else if (state.collectProcedures && (v == "PROCEDURE" || v == "FUNCTION")) {
                ++state.xref.procedureCount;
                state.procedureNameNext = true;
            }
        }

        // The word line stays aligned with the printed line and its codes.
        if (codes > 0) Insert(std::string_view(Blanks, static_cast<size_t>(codes)), state.wordLine, mark);
        mark += n + codes;

        if (options.numberLines) CountBlocks(state, word, mark);
    }

    if (noUnderline && !state.overstrikeLine.Empty())
        while (state.overstrikeLine.Length() < state.currentLine.Length() - 1 &&
               state.overstrikeLine.Length() < state.overstrikeLine.Maximum())
            state.overstrikeLine.Append(' ');
}
