// The scanner: looks at each printed line as Pascal source, in one pass over its characters
// and one walk over its words. Comments and strings are hidden (brace and "(* *)" comments
// across lines; strings and "//" comments up to the end of their source line, which may be
// several printed lines on) and only identifiers and key words are kept, upper case, in the
// word line; then its words are taken from left to right: a key word is marked in the
// printed line and counted for the B/E column, the name after PROCEDURE and its kin is
// collected, and every other word is recorded for the cross-reference as it is passed.
#include "lister/engine/source_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <string_view>

#include "base/ascii.h"

namespace lister {

namespace {

// The non-blank columns of a word line as the walk reads them: its four blocks, with every
// bit past the line's length set, then a block of set bits and one of clear bits. The walk
// over the words then ends at the first set bit past the line, found in the block it is in,
// and the end of a word running up to the line's end is found within the six blocks.
// The blocks made are read one at a time, as they were stored: a wider read of blocks just
// stored would wait for the stores to reach the cache.
constexpr int WalkBlocks = NonBlankBlocks + 2;
inline void EndWalkAt(uint64_t* bits, const uint64_t* made, int length) {
    static_assert(NonBlankBlocks == 4);
    for (int block = 0; block < NonBlankBlocks; ++block) {
        const int kept = std::clamp(length - 64 * block, 0, 64); // columns of the line in this block
        bits[block] = made[block] | (kept == 64 ? 0 : ~uint64_t{0} << kept);
    }
    bits[NonBlankBlocks] = ~uint64_t{0};
    bits[NonBlankBlocks + 1] = 0;
}

// The first column from position from on (1-based, at most 257) whose bit is set, or (from a
// set one) is clear, in bits made by EndWalkAt: past the line's length when the line has
// none.
inline int FirstSetColumn(const uint64_t* bits, int from) {
    int block = (from - 1) >> 6;
    uint64_t b = bits[block] & (~uint64_t{0} << ((from - 1) & 63));
    while (b == 0) b = bits[++block];
    return block * 64 + std::countr_zero(b) + 1;
}
inline int FirstClearColumn(const uint64_t* bits, int from) {
    int block = (from - 1) >> 6;
    const int offset = (from - 1) & 63;
    // The run of set bits from from on, most often ended within its block.
    const int run = std::countr_one(bits[block] >> offset);
    if (offset + run < 64) return from + run;
    uint64_t b;
    do b = ~bits[++block];
    while (b == 0);
    return block * 64 + std::countr_zero(b) + 1;
}

// Opens room of width characters at position at (1-based) of the word line, moving the rest
// right; what passes 255 is cut. The room is filled with blanks, as far as it fits.
void OpenRoom(WordLine& line, int at, int width) {
    const int newLength = std::min(line.length + width, static_cast<int>(base::ShortString::kLimit));
    char* text = line.text;
    const int moved = newLength - (at - 1) - width; // characters from at on that survive
    if (moved > 0) std::memmove(text + at - 1 + width, text + at - 1, static_cast<size_t>(moved));
    line.length = newLength;
    std::memset(text + at - 1, ' ', static_cast<size_t>(std::min(width, base::ShortString::kLimit - (at - 1))));
}

// The printed line as the walk reads it: its characters before any code is put in, as far as
// the codes put in so far leave them within 255 columns. Positions are 1-based.
struct LineText {
    const char* data;
    int length;
    uint8_t operator[](int position) const { return static_cast<uint8_t>(data[position - 1]); }
    int Length() const { return length; }
};

// Copies count bytes from a line's storage, which ends at fromEnd: 32 or 64 bytes at once
// while that stays inside it (the target has room for the overshoot), byte-exact otherwise.
inline void CopySpan(char* to, const char* from, int count, const char* fromEnd) {
    if (count <= 32 && from + 32 <= fromEnd) {
        CopyPiece<32>(to, from, 0);
    } else if (count <= 64 && from + 64 <= fromEnd) {
        CopyPiece<64>(to, from, 0);
    } else {
        std::memcpy(to, from, static_cast<size_t>(count));
    }
}

// The printed line with its key words marked, built from left to right as they are met: the
// text up to each key word, the start codes, the word, the stop codes, and at the end the rest;
// what passes 255 columns is cut. The printed line itself is read, never moved, until the
// marked one replaces it.
class MarkedLine {
public:
    MarkedLine(const base::ShortString& line, const base::ShortString& start, const base::ShortString& stop)
        : source_(line.Data()), sourceEnd_(line.Data() + base::ShortString::kLimit), start_(start), stop_(stop) {}

    // Marks the key word of n characters (at most 20) at position at, at or after the end of
    // the last one; what is written stays within the room the limit leaves for it.
    void Mark(int at, int n) {
        CopySpan(out_ + written_, source_ + copied_, at - 1 - copied_, sourceEnd_);
        written_ += at - 1 - copied_;
        PutCodes(start_);
        const char* word = source_ + at - 1;
        if (word + 24 <= sourceEnd_) std::memcpy(out_ + written_, word, 24);
        else std::memcpy(out_ + written_, word, static_cast<size_t>(n));
        written_ += n;
        PutCodes(stop_);
        copied_ = at - 1 + n;
    }
    // How far the codes put in so far move what follows.
    int Shift() const { return written_ - copied_; }
    // The rest of the line after the last key word, cut at 255, into line.
    void Finish(base::ShortString& line) {
        const int length = std::min(written_ + line.Length() - copied_, static_cast<int>(base::ShortString::kLimit));
        if (length > written_) CopySpan(out_ + written_, source_ + copied_, length - written_, sourceEnd_);
        CopyStorage(line.MutableData(), out_, length);
        line.SetLength(length);
    }

private:
    // A printer's codes have a few bytes: eight are copied at once (a ShortString's storage
    // holds 255 whatever its maximum).
    void PutCodes(const base::ShortString& codes) {
        if (codes.Length() <= 8) std::memcpy(out_ + written_, codes.Data(), 8);
        else std::memcpy(out_ + written_, codes.Data(), codes.Length());
        written_ += codes.Length();
    }

    const char* source_;
    const char* sourceEnd_;
    const base::ShortString& start_;
    const base::ShortString& stop_;
    int copied_ = 0;  // bytes of the printed line passed
    int written_ = 0; // bytes of the marked line made
    // A key word is marked only where it starts within 255 columns: at most 254 bytes before
    // it, 20 for the word, its codes and 32 bytes of overshoot.
    char out_[4 * 256];
};

bool IsBlankColumn(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// What stands last before position to of the printed line, looking back no further than
// position from.
enum class Before { Equals, Other, Nothing };
Before WhatStandsBefore(const LineText& line, int from, int to) {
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
bool WordAt(const base::ShortString& line, int i, std::string_view word) {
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
bool BodyFollows(const LineToScan& scanned, const LineText& text, int after) {
    base::ShortString line;
    if (after <= text.length) line.Assign(std::string_view(text.data + after - 1, static_cast<size_t>(text.length - after + 1)));
    if (scanned.goesOn) line += scanned.carriedOver;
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
bool FollowsEquals(const ScannerState& state, const LineText& text, const BlockContext& context, int start) {
    switch (WhatStandsBefore(text, context.lastEnd, start)) {
    case Before::Equals:
        return true;
    case Before::Other:
        return false;
    case Before::Nothing:
        break;
    }
    return context.anyKeyWord ? context.lastWasPackedAfterEquals : state.typeBodyMayFollow;
}

// The kinds CountBlocks takes by their step alone: a word that opens a block, closes one, or
// neither. An END closes one unless a dot follows it (the program's end) or it ends a record.
constexpr uint32_t KindBit(KeyWordKind kind) { return 1u << static_cast<int>(kind); }
constexpr uint32_t StepKinds = KindBit(KeyWordKind::Plain) | KindBit(KeyWordKind::OpensBlock) |
                               KindBit(KeyWordKind::End) | KindBit(KeyWordKind::Until) | KindBit(KeyWordKind::Unit) |
                               KindBit(KeyWordKind::Implementation) | KindBit(KeyWordKind::Procedure);
constexpr std::array<int8_t, 10> KindSteps = {0, 1, 0, -1, -1, 0, 0, 0, 0, 0};
static_assert(KindSteps[static_cast<int>(KeyWordKind::OpensBlock)] == 1 &&
              KindSteps[static_cast<int>(KeyWordKind::End)] == -1 &&
              KindSteps[static_cast<int>(KeyWordKind::Until)] == -1 &&
              KindSteps.size() == static_cast<size_t>(KeyWordKind::Procedure) + 1);

void CountBlocks(ScannerState& state, const LineToScan& scanned, const LineText& text, BlockContext& context,
                 KeyWordKind kind, int start, int after) {
    // The many words that only step the count go without a branch on their kind.
    const bool end = kind == KeyWordKind::End;
    const bool stepOnly = (StepKinds & KindBit(kind)) != 0;
    if (stepOnly & !(end & (state.recordDepth > 0))) {
        const uint8_t next = after <= text.Length() ? text[after] : 0;
        const bool programEnd = end & (next == '.');
        state.beCount += KindSteps[static_cast<size_t>(kind)] + programEnd;
        context.lastEnd = after;
        context.lastWasPackedAfterEquals = false;
        context.anyKeyWord = true;
        return;
    }
    bool packedAfterEquals = false;
    switch (kind) {
    case KeyWordKind::OpensBlock:
        ++state.beCount;
        break;
    case KeyWordKind::Record:
        // Past 20 open records the count still rises, but the record is not stacked.
        if (state.recordDepth < RecordStackSize) {
            state.recordStack[state.recordDepth] = state.beCount;
            ++state.recordDepth;
        }
        ++state.beCount;
        break;
    case KeyWordKind::End:
        if (state.recordDepth > 0) {
            // The END of a record also closes the CASE of its variant part.
            --state.recordDepth;
            state.beCount = state.recordStack[state.recordDepth];
        } else {
            if (after > text.Length() || text[after] != '.') --state.beCount;
        }
        break;
    case KeyWordKind::Until:
        --state.beCount;
        break;
    case KeyWordKind::TypeBody:
        // A type body, closed by its END; the unit's INTERFACE and "class procedure" open none.
        if (FollowsEquals(state, text, context, start) && BodyFollows(scanned, text, after)) ++state.beCount;
        break;
    case KeyWordKind::Packed:
        packedAfterEquals = FollowsEquals(state, text, context, start);
        break;
    case KeyWordKind::Plain:
    case KeyWordKind::Unit:
    case KeyWordKind::Implementation:
    case KeyWordKind::Procedure:
        break;
    }
    context.lastEnd = after;
    context.lastWasPackedAfterEquals = packedAfterEquals;
    context.anyKeyWord = true;
}

// After the last key word of the line: whether a type body may start the next one.
void EndBlockContext(ScannerState& state, const LineText& line, const BlockContext& context) {
    switch (WhatStandsBefore(line, context.lastEnd, line.Length() + 1)) {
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

bool IsIdentifierCharacter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The first character of line from position from on that is not a blank (0 when none).
uint8_t FirstNonBlankOf(const LineText& line, int from, int to) {
    for (int i = from; i <= to && i <= line.Length(); ++i)
        if (line[i] != ' ' && line[i] != '\t') return line[i];
    return 0;
}

// Whether line holds the word OF at position at (any case), not as the start of a longer word.
bool OfAt(const LineText& line, int at) {
    if (at + 1 > line.Length()) return false;
    if ((line[at] | 0x20) != 'o' || (line[at + 1] | 0x20) != 'f') return false;
    return at + 2 > line.Length() || !IsIdentifierCharacter(line[at + 2]);
}

// PROCEDURE, FUNCTION, CONSTRUCTOR or DESTRUCTOR met where procedures are collected; after is
// the position in the line just past the word. A heading is counted and its name awaited; a
// procedural type (the word followed by "(", ";", ":" or OF) is neither; at the end of the
// line the next line decides.
void ProcedureWord(ScannerState& state, CrossReferenceStore& xref, const LineText& line, int after) {
    int i = after;
    while (i <= line.Length() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i > line.Length()) {
        state.headingUndecided = true;
        state.procedureNameNext = true;
        return;
    }
    const uint8_t c = line[i];
    if (c == '(' || c == ';' || c == ':' || OfAt(line, i)) return;
    ++xref.procedureCount;
    state.procedureNameNext = true;
}

// With a name awaited after PROCEDURE and its kin that ended a line: the word at p on this
// line decides. When what stands before it (from position from on) starts with "(", ";" or
// ":", or the word is OF, the PROCEDURE was a procedural type: nothing is collected and the
// word is taken as any other. Otherwise the heading is counted now.
[[gnu::noinline]] bool ProcedureTypeAhead(ScannerState& state, CrossReferenceStore& xref, const LineText& line,
                                          int from, int p) {
    if (!state.headingUndecided) return false;
    state.headingUndecided = false;
    const uint8_t c = FirstNonBlankOf(line, from, p - 1);
    if (c == '(' || c == ';' || c == ':' || (c == 0 && OfAt(line, p))) {
        state.procedureNameNext = false;
        return true;
    }
    ++xref.procedureCount;
    return false;
}

// The name that starts at position p of the word line, spelled as in the printed line, the
// parts of a qualified name (TList.Add) joined by their dots; p is left just after it. Nothing
// past where the line is cut is read.
[[gnu::noinline]] base::ShortString ProcedureNameAt(const WordLine& words, const LineText& line, int& p) {
    const int length = line.Length();
    const char* w = words.text; // w[p - 1] is position p
    base::ShortString name;
    for (;;) {
        while (p <= length && w[p - 1] != ' ') {
            name.Append(p <= line.Length() ? static_cast<char>(line[p]) : w[p - 1]);
            ++p;
        }
        if (p >= length || p > line.Length() || line[p] != '.' || w[p] == ' ') break;
        name.Append('.');
        ++p;
    }
    return name;
}

// One identifier of n characters at position p of the word line, with its name as written
// at the same place of the printed line. The word line's padding makes its head readable.
inline void RecordWord(CrossReferenceStore& xref, const WordLine& words, const LineText& line, int p, int n,
                       int32_t lineNumber) {
    const int taken = n < NameLength ? n : NameLength;
    const char* key = words.text + p - 1;
    const char* name = p - 1 + taken <= line.Length() ? line.data + p - 1 : key;
    RecordOccurrence(xref, key, name, taken, lineNumber);
}

// Every word of the word line from position from to before position to.
void RecordWords(CrossReferenceStore& xref, const WordLine& words, const LineText& line, int from, int to,
                 int32_t lineNumber) {
    int p = from;
    while (p < to) {
        if (words.text[p - 1] == ' ') {
            ++p;
            continue;
        }
        const int start = p;
        while (p <= line.Length() && words.text[p - 1] != ' ') ++p;
        RecordWord(xref, words, line, start, p - start, lineNumber);
    }
}

// Whether the word of n characters at position start of the word line of length characters is
// a key word, and its kind. A word in the last column, or longer than every key word, is none:
// it is looked up with a length that no key word has, so no branch depends on the word before
// the table's answer. Very long key-word lists have no direct table: their index is probed,
// or their chains walked.
inline internal::DirectAnswer FindKeyWordOfLine(const KeyWordTable& table, const char* w, int start, int n,
                                                int length) {
    const bool mayBe = (start < length) & (n <= table.longestKeyWord);
    if (table.directComplete)
        return internal::FindDirect(table, w + start - 1, n | (255 & -static_cast<int>(!mayBe)));
    const KeyWordNode* node = nullptr;
    if (table.indexComplete) {
        node = internal::FindInIndex(table, w + start - 1, n & -static_cast<int>(mayBe));
    } else {
        const uint8_t first = static_cast<uint8_t>(w[start - 1]);
        if (mayBe && first >= 'A' && first <= 'Z' && table.heads[first - 'A'] != nullptr)
            node = internal::FindInChain(table, first - 'A', w + start - 1, n);
    }
    return {node != nullptr, node != nullptr ? node->kind : KeyWordKind::Plain};
}

// Blanks the n characters (at most 20) of a key word at w in the word line, with three
// stores of eight bytes that keep the bytes after it as they are (the padding reaches past).
inline void BlankKeyWord(char* w, int n) {
    const std::array<uint64_t, 3>& masks = internal::ProbeMasks[static_cast<size_t>(n)];
    for (int k = 0; k < 3; ++k) {
        const uint64_t x = Bytes8(w + 8 * k);
        const uint64_t blanked = (x & ~masks[k]) | (EachByte(' ') & masks[k]);
        std::memcpy(w + 8 * k, &blanked, 8);
    }
}

} // namespace

static_assert(WordLine::Padding >= KeyWordReadBytes, "a word's bytes are read in place");

void ScanLine(ScannerState& state, const ScanRules& rules, const LineToScan& scanned, CrossReferenceStore* xref) {
    base::ShortString& line = scanned.text;
    state.overstrikeLine.Clear();
    state.markCount = 0;
    MakeWordLine(state, line, scanned.goesOn, WordLineWalk::Wide);

    // The words from left to right. Positions are those of the line as it came, in the word
    // line and in the printed line, which is read as it came: the codes put in around the key
    // words go into a marked line made beside it. Each code moves what follows right, so the
    // text after the last key word is read only as far as it stays within 255 columns.
    const KeyWordTable& table = rules.keyWords;
    WordLine& words = state.wordLine;
    char* w = words.text;
    const int codes = rules.noUnderline ? 0 : rules.markStart.Length() + rules.markStop.Length();
    const int32_t lineNumber = scanned.lineNumber;
    const int32_t occurrencesBefore = xref != nullptr ? xref->occurrenceCount : 0;
    BlockContext blocks;
    // The words are found by the bits of the non-blank columns as the word line was made.
    uint64_t nonBlank[WalkBlocks];
    const int fullLength = line.Length();
    EndWalkAt(nonBlank, words.nonBlank, fullLength);
    LineText text{line.Data(), fullLength};
    MarkedLine marked(line, rules.markStart, rules.markStop);
    int p = 1; // the words after position p are still to be taken
    for (;;) {
        const int length = text.length;
        const int start = FirstSetColumn(nonBlank, p + 1);
        if (start > length) break;

        // The word after PROCEDURE and its kin is the name; after a procedural type it is
        // taken as any other word.
        if (state.procedureNameNext && xref != nullptr && !ProcedureTypeAhead(state, *xref, text, p + 1, start)) {
            int end = start;
            const base::ShortString name = ProcedureNameAt(words, text, end);
            state.procedureNameNext = false;
            AddProcedure(*xref, name, lineNumber);
            RecordWords(*xref, words, text, start, end, lineNumber);
            p = end;
            if (p >= length) break;
            continue;
        }

        const int end = std::min(FirstClearColumn(nonBlank, start), length + 1);
        const int n = end - start;
        const internal::DirectAnswer keyWord = FindKeyWordOfLine(table, w, start, n, length);
        if (!keyWord.found) {
            if (xref != nullptr) RecordWord(*xref, words, text, start, n, lineNumber);
            p = end;
            if (p >= length) break;
            continue;
        }

        const KeyWordKind kind = keyWord.kind;
        // Key words never reach the cross-reference: the walk passes them, and the word line
        // keeps them, as no later step reads what the walk has passed.
        assert(state.markCount < MaxKeyWordMarks);
        state.marks[state.markCount++] = KeyWordMark{static_cast<uint8_t>(start), static_cast<uint8_t>(n)};
        if (codes > 0) {
            marked.Mark(start, n);
            text.length = std::min(fullLength, base::ShortString::kLimit - marked.Shift());
        } else if (rules.noUnderline && rules.markKeyWords) {
            base::ShortString& overstrike = state.overstrikeLine;
            while (overstrike.Length() < std::min(start - 1, 255)) overstrike.Append(' ');
            for (int i = 0; i < n; ++i) overstrike.Append('_');
        }

        p = start + n;

        // The three kinds that steer the collection of procedures come last, so the many key
        // words of other kinds pass with one test.
        static_assert(KeyWordKind::Unit > KeyWordKind::Packed && KeyWordKind::Implementation > KeyWordKind::Unit &&
                      KeyWordKind::Procedure > KeyWordKind::Implementation);
        if (xref != nullptr && kind >= KeyWordKind::Unit) {
            if (kind == KeyWordKind::Unit) {
                state.collectProcedures = false;
            } else if (kind == KeyWordKind::Implementation) {
                state.collectProcedures = true;
            } else if (state.collectProcedures) {
                ProcedureWord(state, *xref, text, p);
            }
        }

        if (rules.numberLines) CountBlocks(state, scanned, text, blocks, kind, start, p);
    }
    if (rules.numberLines) EndBlockContext(state, text, blocks);
    if (xref != nullptr) {
        // Chosen without a branch: whether a line holds identifiers is as hard to foresee as its words.
        const int32_t largest = xref->largestLineNumber;
        xref->largestLineNumber = xref->occurrenceCount != occurrencesBefore ? lineNumber : largest;
    }
    if (codes > 0 && state.markCount > 0) marked.Finish(line);

    base::ShortString& overstrike = state.overstrikeLine;
    if (rules.noUnderline && !overstrike.Empty())
        while (overstrike.Length() < line.Length() - 1 && overstrike.Length() < overstrike.Maximum())
            overstrike.Append(' ');
}

WordLine MarkedWordLine(const ScannerState& state, const ScanRules& rules) {
    WordLine words = state.wordLine;
    const int codes = rules.noUnderline ? 0 : rules.markStart.Length() + rules.markStop.Length();
    int shift = 0;
    for (int i = 0; i < state.markCount; ++i) {
        const int at = state.marks[i].at + shift;
        BlankKeyWord(words.text + at - 1, state.marks[i].length);
        if (codes > 0) OpenRoom(words, at, codes);
        shift += codes;
    }
    return words;
}

} // namespace lister
