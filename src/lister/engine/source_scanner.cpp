// The scanner: looks at each printed line as Pascal source. Comments and strings are hidden
// (brace and "(* *)" comments across lines; strings and "//" comments up to the end of their
// source line, which may be several printed lines on), only identifiers and key words are kept in the word line, key words
// are marked in the printed line and counted for the B/E column, and procedure declarations
// are collected for the cross-reference.
#include "lister/engine/source_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lister/lister.h"
#include "lister/xref/identifier_table.h"

namespace {

// KeepIdentifiers as a state machine. Between words (Start), a letter opens a word, a blank
// stays and anything else is blanked. Inside a word, letters, digits and '_' stay. After '$'
// (Hex) the digits of the number are blanked; the first letter that is no hex digit stays but
// opens no word. '$' blanks itself and starts a hex number anywhere; a blank ends everything.
// A step holds the next state (times eight, so it indexes the row) and whether the character
// stays.
enum KeepClass : uint8_t { KBlank, KDollar, KHexLetter, KOtherLetter, KDigit, KUnderline, KOther };
constexpr uint8_t KeepStart = 0, KeepWord = 8, KeepHex = 16, KeepStateMask = 0x18, KeepChar = 0x80;
constexpr std::array<uint8_t, 256> MakeKeepClasses() {
    std::array<uint8_t, 256> classes{};
    for (auto& c : classes) c = KOther;
    classes[' '] = KBlank;
    classes['$'] = KDollar;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = c <= 'F' ? KHexLetter : KOtherLetter;
    for (int c = '0'; c <= '9'; ++c) classes[c] = KDigit;
    classes['_'] = KUnderline;
    return classes;
}
constexpr std::array<uint8_t, 256> KeepClasses = MakeKeepClasses();
constexpr uint8_t Keep(uint8_t state) { return static_cast<uint8_t>(state | KeepChar); }
constexpr uint8_t KeepSteps[24] = {
    // blank         '$'      A-F             G-Z              0-9             '_'             other
    Keep(KeepStart), KeepHex, Keep(KeepWord), Keep(KeepWord),  KeepStart,      KeepStart,      KeepStart, 0, // Start
    Keep(KeepStart), KeepHex, Keep(KeepWord), Keep(KeepWord),  Keep(KeepWord), Keep(KeepWord), KeepStart, 0, // Word
    Keep(KeepStart), KeepHex, KeepHex,        Keep(KeepStart), KeepHex,        KeepStart,      KeepStart, 0, // Hex
};

// Two characters a step: each entry is the table above applied to the first character and
// then to the second, so a pair keeps exactly what two single steps keep. The index is the
// state (0, 64 or 128), the first character's class times eight and the second's class; an
// entry holds the state after the pair (0, 64 or 128) and whether each character stays
// (bit 0 the first, bit 1 the second).
constexpr uint8_t PairStateMask = 0xC0, PairKeepFirst = 1, PairKeepSecond = 2;
constexpr std::array<uint8_t, 3 * 64> MakePairSteps() {
    std::array<uint8_t, 3 * 64> steps{};
    for (int state = 0; state < 3; ++state)
        for (int first = 0; first < 8; ++first)
            for (int second = 0; second < 8; ++second) {
                const uint8_t one = KeepSteps[state * 8 + first];
                const uint8_t two = KeepSteps[(one & KeepStateMask) + second];
                steps[state * 64 + first * 8 + second] =
                    static_cast<uint8_t>((two & KeepStateMask) / 8 * 64 | ((one & KeepChar) != 0 ? PairKeepFirst : 0) |
                                         ((two & KeepChar) != 0 ? PairKeepSecond : 0));
            }
    return steps;
}
constexpr std::array<uint8_t, 3 * 64> PairSteps = MakePairSteps();

// c when keep is 1, a blank when it is 0, chosen without a branch.
inline char KeptOrBlank(uint8_t c, unsigned keep) {
    const unsigned mask = 0u - keep;
    return static_cast<char>((c & mask) | (' ' & ~mask));
}

// Position (1-based) of the closing text at or after position from; 0 when absent.
int FindClose(const char* text, int length, int from, char first, char second) {
    for (int i = from; i <= length; ++i) {
        if (text[i - 1] != first) continue;
        if (second == 0) return i;
        if (i < length && text[i] == second) return i;
    }
    return 0;
}

// Eight bytes at a time: the upper-case form (a..z only; other bytes unchanged), and whether
// any byte can open a comment or string.
constexpr uint64_t EachByte(uint8_t b) { return 0x0101010101010101ull * b; }
inline uint64_t UpperCased8(uint64_t x) {
    const uint64_t seven = x & EachByte(0x7F);
    const uint64_t atLeastA = seven + EachByte(0x80 - 'a');
    const uint64_t aboveZ = seven + EachByte(0x80 - 'z' - 1);
    const uint64_t lower = atLeastA & ~aboveZ & ~x & EachByte(0x80);
    return x ^ (lower >> 2);
}
inline uint64_t HasByte(uint64_t x, uint8_t b) {
    const uint64_t y = x ^ EachByte(b);
    return (y - EachByte(0x01)) & ~y & EachByte(0x80);
}
inline bool MayOpen8(const char* at) {
    uint64_t x;
    std::memcpy(&x, at, 8);
    return (HasByte(x, '(') | HasByte(x, '{') | HasByte(x, '\'') | HasByte(x, '/')) != 0;
}

void Blank(char* text, int first, int last) {
    if (last >= first) std::memset(text + first - 1, ' ', static_cast<size_t>(last - first + 1));
}

// Opens room of width characters at position at (1-based) of line, moving the rest right;
// what passes 255 is cut. Returns a pointer to the room (only the part that fits is usable).
char* OpenRoom(ShortString& line, int at, int width) {
    const int length = line.Length();
    const int newLength = std::min(length + width, 255);
    char* text = line.MutableData();
    const int moved = newLength - (at - 1) - width; // characters from at on that survive
    if (moved > 0) std::memmove(text + at - 1 + width, text + at - 1, static_cast<size_t>(moved));
    line.SetLength(newLength);
    return text + at - 1;
}

// Puts bytes at position at of line, as far as the line reaches.
void PutAt(ShortString& line, int at, const ShortString& bytes) {
    const int room = line.Length() - (at - 1);
    if (room > 0) std::memcpy(line.MutableData() + at - 1, bytes.Data(), static_cast<size_t>(std::min<int>(room, bytes.Length())));
}

// The codes around the key word of n characters at mark: markStart before it, markStop after.
void InsertCodes(ShortString& line, int mark, int n, const ShortString& start, const ShortString& stop) {
    const int codes = start.Length() + stop.Length();
    if (codes == 0 || mark > line.Length() + 1) return;
    // The word moves right by the start codes, the rest by both.
    const int length = line.Length();
    const int newLength = std::min(length + codes, 255);
    char* text = line.MutableData();
    const int tail = mark + n; // first character after the word
    const int tailKept = newLength - (tail - 1) - codes;
    if (tailKept > 0) std::memmove(text + tail - 1 + codes, text + tail - 1, static_cast<size_t>(tailKept));
    const int wordKept = std::min(n, newLength - (mark - 1) - start.Length());
    if (wordKept > 0) std::memmove(text + mark - 1 + start.Length(), text + mark - 1, static_cast<size_t>(wordKept));
    line.SetLength(newLength);
    PutAt(line, mark, start);
    PutAt(line, mark + start.Length() + n, stop);
}

} // namespace

void ScanLine(Lister& lister) {
    ListingState& state = lister.listing;
    state.overstrikeLine.Clear();
    const int length = state.currentLine.Length();
    state.wordLine.SetLength(length);
    const char* s = state.currentLine.Data();
    char* w = state.wordLine.MutableData();
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t x;
        std::memcpy(&x, s + i, 8);
        x = UpperCased8(x);
        std::memcpy(w + i, &x, 8);
    }
    for (; i < length; ++i) w[i] = (s[i] >= 'a' && s[i] <= 'z') ? static_cast<char>(s[i] - ('a' - 'A')) : s[i];
    BlankComments(lister);
    // A string or "//" comment never runs over the end of its source line. A printed line
    // with carried-over text after it does not end the source line.
    if (!state.heldPending && !state.openCommentOpen.Empty() &&
        (state.openCommentOpen[1] == '\'' || state.openCommentOpen[1] == '/')) {
        state.openCommentOpen.Clear();
        state.openCommentClose.Clear();
    }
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
        if (close.Empty()) { // a "//" comment: the whole piece
            Blank(w, 1, length);
            return;
        }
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
            // Stretches of eight without an opening character are passed at once.
            while (i + 7 <= length && !MayOpen8(w + i - 1)) i += 8;
            if (i > length) break;
            const char c = w[i - 1];
            if (c == '(' && i < length && w[i] == '*') entry = 0;
            else if (c == '{') entry = 1;
            else if (c == '\'') entry = 2;
            else if (c == '/' && i < length && w[i] == '/') entry = 3;
            if (entry >= 0) start = i;
        }
        if (entry < 0) return;
        const ShortString& close = state.commentClose[entry];
        if (close.Empty()) {
            Blank(w, start, length);
            state.openCommentOpen = state.commentOpen[entry];
            state.openCommentClose.Clear();
            return;
        }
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
    // One table step for two characters, no branch to mispredict at every word's edge; an odd
    // last character takes a single step.
    size_t state = 0;
    int i = 0;
    for (; i + 2 <= length; i += 2) {
        const uint8_t first = static_cast<uint8_t>(w[i]);
        const uint8_t second = static_cast<uint8_t>(w[i + 1]);
        const uint8_t step = PairSteps[state | static_cast<size_t>(KeepClasses[first]) << 3 | KeepClasses[second]];
        state = step & PairStateMask;
        w[i] = KeptOrBlank(first, step & PairKeepFirst);
        w[i + 1] = KeptOrBlank(second, (step & PairKeepSecond) >> 1);
    }
    if (i < length) {
        const uint8_t c = static_cast<uint8_t>(w[i]);
        const uint8_t step = KeepSteps[state / 64 * 8 + KeepClasses[c]];
        w[i] = static_cast<char>((step & KeepChar) != 0 ? c : ' ');
    }
}

namespace {

bool IsBlankColumn(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// What stands last before position to of the printed line, looking back no further than
// position from.
enum class Before { Equals, Other, Nothing };
Before WhatStandsBefore(const ShortString& line, int from, int to) {
    for (int i = to - 1; i >= from; --i) {
        const char c = static_cast<char>(line[i]);
        if (IsBlankColumn(c)) continue;
        return c == '=' ? Before::Equals : Before::Other;
    }
    return Before::Nothing;
}

bool IsWordCharacter(char c) {
    const char lower = static_cast<char>(c | 0x20);
    return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the word (upper case) stands at position i of the line, as a whole word.
bool WordAt(const ShortString& line, int i, std::string_view word) {
    const int n = static_cast<int>(word.size());
    if (i + n - 1 > line.Length()) return false;
    for (int k = 0; k < n; ++k)
        if ((line[i + k] & 0xDF) != static_cast<uint8_t>(word[k])) return false;
    return i + n > line.Length() || !IsWordCharacter(static_cast<char>(line[i + n]));
}

// Whether the text from position after on leaves the type a body: not a forward declaration
// ("class;"), a class reference ("class of") or ancestors alone ("class(TBase);"). An
// external class ("class external 'package' name 'X'") is judged by what follows its name. A printed
// line with carried-over text after it does not end the source line: the look goes on there.
bool BodyFollows(const ListingState& state, int after) {
    ShortString line = Copy(state.currentLine, after, ShortString::kLimit);
    if (state.heldPending) line += state.heldText;
    const int length = line.Length();
    auto skipBlanks = [&](int i) {
        while (i <= length && IsBlankColumn(static_cast<char>(line[i]))) ++i;
        return i;
    };
    auto skipString = [&](int i) {
        if (i > length || line[i] != '\'') return i;
        do ++i;
        while (i <= length && line[i] != '\'');
        return skipBlanks(i + 1);
    };
    int i = skipBlanks(1);
    if (WordAt(line, i, "EXTERNAL")) { // "external 'package' name 'X'", both parts optional
        i = skipString(skipBlanks(i + 8));
        if (WordAt(line, i, "NAME")) i = skipString(skipBlanks(i + 4));
    }
    if (i > length) return true;
    const char c = static_cast<char>(line[i]);
    if (c == ';') return false;
    if (WordAt(line, i, "OF")) return false;
    if (c == '(') {
        int depth = 0;
        for (; i <= length; ++i) {
            if (line[i] == '(') ++depth;
            else if (line[i] == ')' && --depth == 0) break;
        }
        if (i > length) return true; // the ancestors go on in the next line
        i = skipBlanks(i + 1);
        return i > length || line[i] != ';';
    }
    return true;
}

// Where the key words of one line stand, for the words that open a block only after "=".
struct BlockContext {
    int lastEnd = 1;                  // first position after the last key word and its codes
    bool lastWasPackedAfterEquals = false;
    bool anyKeyWord = false;
};

// Whether the key word starting at start follows "=", with at most PACKED between.
bool FollowsEquals(const ListingState& state, const BlockContext& context, int start) {
    switch (WhatStandsBefore(state.currentLine, context.lastEnd, start)) {
    case Before::Equals:
        return true;
    case Before::Other:
        return false;
    case Before::Nothing:
        break;
    }
    return context.anyKeyWord ? context.lastWasPackedAfterEquals : state.typeBodyMayFollow;
}

void CountBlocks(ListingState& state, BlockContext& context, std::string_view w, int start, int after) {
    bool packedAfterEquals = false;
    if (w == "BEGIN" || w == "REPEAT" || w == "CASE" || w == "TRY" || w == "ASM") {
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
    } else if (w == "CLASS" || w == "OBJECT" || w == "INTERFACE" || w == "DISPINTERFACE" || w == "OBJCCLASS" ||
               w == "OBJCPROTOCOL" || w == "OBJCCATEGORY") {
        // A type body, closed by its END; the unit's INTERFACE and "class procedure" open none.
        if (FollowsEquals(state, context, start) && BodyFollows(state, after)) ++state.beCount;
    } else if (w == "PACKED") {
        packedAfterEquals = FollowsEquals(state, context, start);
    }
    context.lastEnd = after;
    context.lastWasPackedAfterEquals = packedAfterEquals;
    context.anyKeyWord = true;
}

// After the last key word of the line: whether a type body may start the next one.
void EndBlockContext(ListingState& state, const BlockContext& context) {
    switch (WhatStandsBefore(state.currentLine, context.lastEnd, state.currentLine.Length() + 1)) {
    case Before::Equals:
        state.typeBodyMayFollow = true;
        break;
    case Before::Other:
        state.typeBodyMayFollow = false;
        break;
    case Before::Nothing:
        if (context.anyKeyWord) state.typeBodyMayFollow = context.lastWasPackedAfterEquals;
        break;
    }
}

} // namespace

int FindKeyWordTakingProcedureName(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                                   int& scanPosition, int& wordStart) {
    ListingState& state = lister.listing;
    if (state.procedureNameNext) {
        const int length = wordLine.Length();
        int p = scanPosition + 1;
        while (p <= length && wordLine[p] == ' ') ++p;
        if (p > length) {
            scanPosition = p;
            return 0;
        }
        // A procedural type's word is taken as any other; a heading's name is collected.
        if (!ProcedureTypeAhead(lister, currentLine, scanPosition + 1, p)) {
            const ShortString name = ProcedureNameAt(wordLine, currentLine, p);
            state.procedureNameNext = false;
            AddProcedure(lister, name);
            scanPosition = p;
            if (p >= length) return 0;
        }
    }
    return FindNextKeyWord(lister.keyWords, wordLine, scanPosition, wordStart);
}

void MarkKeyWords(Lister& lister) {
    ListingState& state = lister.listing;
    const ListOptions& options = lister.options;
    const bool noUnderline = lister.printer.noUnderline;
    const int codes = lister.markStart.Length() + lister.markStop.Length();

    BlockContext blocks;
    int mark = 1;
    for (;;) {
        int scan = mark;
        int start = mark;
        const int n = FindKeyWordTakingProcedureName(lister, state.wordLine, state.currentLine, scan, start);
        if (n == 0) break;
        mark = start;
        // The key word, kept before the word line is blanked and moved below.
        char text[NameLength];
        std::memcpy(text, state.wordLine.Data() + mark - 1, static_cast<size_t>(n));
        const std::string_view word(text, static_cast<size_t>(n));

        if (!noUnderline) {
            InsertCodes(state.currentLine, mark, n, lister.markStart, lister.markStop);
        } else if (options.markKeyWords) {
            while (state.overstrikeLine.Length() < std::min(mark - 1, 255)) state.overstrikeLine.Append(' ');
            for (int i = 0; i < n; ++i) state.overstrikeLine.Append('_');
        }

        // Key words never reach the cross-reference.
        char* w = state.wordLine.MutableData();
        Blank(w, mark, std::min(mark + n - 1, static_cast<int>(state.wordLine.Length())));

        if (options.crossReference) {
            if (word == "UNIT") {
                state.collectProcedures = false;
            } else if (word == "IMPLEMENTATION") {
                state.collectProcedures = true;
            } else if (state.collectProcedures && IsProcedureWord(word)) {
                ProcedureWord(lister, state.currentLine, mark + n + codes);
            }
        }

        // The word line stays aligned with the printed line and its codes.
        if (codes > 0 && mark <= state.wordLine.Length()) {
            const int room = std::min(codes, 255 - (mark - 1));
            std::memset(OpenRoom(state.wordLine, mark, codes), ' ', static_cast<size_t>(room));
        }
        mark += n + codes;

        if (options.numberLines) CountBlocks(state, blocks, word, start, mark);
    }
    if (options.numberLines) EndBlockContext(state, blocks);

    if (noUnderline && !state.overstrikeLine.Empty())
        while (state.overstrikeLine.Length() < state.currentLine.Length() - 1 &&
               state.overstrikeLine.Length() < state.overstrikeLine.Maximum())
            state.overstrikeLine.Append(' ');
}
