// The word line: a printed line as the scanner's word walk reads it, upper case, with comments
// and strings blanked and only identifiers and key words kept; the comment or string left
// open is carried to the next line. Made by a table walk over the line's characters, or, with
// SSE2, on masks of the columns of each block of 64, with no branch per character or chunk.
#include "lister/engine/word_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "base/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lister {

namespace {

// Which characters the word line keeps, as a state machine. Between words (Start), a letter
// opens a word, a blank stays and anything else is blanked. Inside a word, letters, digits and '_' stay. After '$'
// (Hex) the digits of the number are blanked; the first letter that is no hex digit stays but
// opens no word. '$' blanks itself and starts a hex number anywhere; a blank ends everything.
// A step holds the next state (times eight, so it indexes the row) and whether the character
// stays. The characters that may open a comment or string are a class of their own, blanked
// like any other, so the walk stops at them to look.
enum KeepClass : uint8_t { KBlank, KDollar, KHexLetter, KOtherLetter, KDigit, KUnderline, KOther, KOpening };
constexpr uint8_t KeepStart = 0, KeepWord = 8, KeepHex = 16, KeepStateMask = 0x18, KeepChar = 0x80;
constexpr std::array<uint8_t, 256> MakeKeepClasses() {
    std::array<uint8_t, 256> classes{};
    for (auto& c : classes) c = KOther;
    classes[' '] = KBlank;
    classes['$'] = KDollar;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c + 'a' - 'A'] = c <= 'F' ? KHexLetter : KOtherLetter;
    for (int c = '0'; c <= '9'; ++c) classes[c] = KDigit;
    classes['_'] = KUnderline;
    for (const char c : {'(', '{', '\'', '/'}) classes[static_cast<uint8_t>(c)] = KOpening;
    return classes;
}
constexpr std::array<uint8_t, 256> KeepClasses = MakeKeepClasses();
constexpr std::array<char, 256> MakeUpperCase() {
    std::array<char, 256> upper{};
    for (int c = 0; c < 256; ++c) upper[c] = base::AsciiUpper(static_cast<char>(c));
    return upper;
}
constexpr std::array<char, 256> UpperCase = MakeUpperCase();
constexpr uint8_t Keep(uint8_t state) { return static_cast<uint8_t>(state | KeepChar); }
constexpr uint8_t KeepSteps[24] = {
    // blank         '$'      A-F             G-Z              0-9             '_'         other    ( { ' /
    Keep(KeepStart), KeepHex, Keep(KeepWord), Keep(KeepWord),  KeepStart,      KeepStart,      KeepStart, KeepStart, // Start
    Keep(KeepStart), KeepHex, Keep(KeepWord), Keep(KeepWord),  Keep(KeepWord), Keep(KeepWord), KeepStart, KeepStart, // Word
    Keep(KeepStart), KeepHex, KeepHex,        Keep(KeepStart), KeepHex,        KeepStart,      KeepStart, KeepStart, // Hex
};

// Two characters a step: each entry is the table above applied to the first character and
// then to the second, so a pair keeps exactly what two single steps keep. The index is the
// state (0, 64 or 128), the first character's class times eight and the second's class; an
// entry holds the state after the pair (0, 64 or 128), whether each character stays (bit 0
// the first, bit 1 the second) and whether it may open a comment (bit 2 the first, bit 3 the
// second).
constexpr uint8_t PairStateMask = 0xC0, PairKeepFirst = 1, PairKeepSecond = 2, PairOpensFirst = 4,
                  PairOpensSecond = 8;
constexpr std::array<uint8_t, 3 * 64> MakePairSteps() {
    std::array<uint8_t, 3 * 64> steps{};
    for (int state = 0; state < 3; ++state)
        for (int first = 0; first < 8; ++first)
            for (int second = 0; second < 8; ++second) {
                const uint8_t one = KeepSteps[state * 8 + first];
                const uint8_t two = KeepSteps[(one & KeepStateMask) + second];
                steps[state * 64 + first * 8 + second] =
                    static_cast<uint8_t>((two & KeepStateMask) / 8 * 64 | ((one & KeepChar) != 0 ? PairKeepFirst : 0) |
                                         ((two & KeepChar) != 0 ? PairKeepSecond : 0) |
                                         (first == KOpening ? PairOpensFirst : 0) |
                                         (second == KOpening ? PairOpensSecond : 0));
            }
    return steps;
}
constexpr std::array<uint8_t, 3 * 64> PairSteps = MakePairSteps();

// c when keep is 1, a blank when it is 0, chosen without a branch.
inline char KeptOrBlank(char c, unsigned keep) {
    const unsigned mask = 0u - keep;
    return static_cast<char>((c & mask) | (' ' & ~mask));
}

// The characters of the word line for source text outside comments and strings, made in
// place: w holds the source text and gets upper case where a character stays, a blank where
// it does not. The text starts between words; the walk stops at the first character that may
// open a comment or string, before writing it. Returns how many characters were written
// (count when none may open one).
int KeepUntilOpening(char* w, int count) {
    // One table step for two characters, no branch to mispredict at every word's edge; an odd
    // last character takes a single step. Both characters are read before either is written.
    size_t state = 0;
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const uint8_t first = static_cast<uint8_t>(w[i]);
        const uint8_t second = static_cast<uint8_t>(w[i + 1]);
        const uint8_t step = PairSteps[state | static_cast<size_t>(KeepClasses[first]) << 3 | KeepClasses[second]];
        if ((step & (PairOpensFirst | PairOpensSecond)) != 0) {
            if ((step & PairOpensFirst) != 0) return i;
            w[i] = KeptOrBlank(UpperCase[first], step & PairKeepFirst);
            return i + 1;
        }
        state = step & PairStateMask;
        w[i] = KeptOrBlank(UpperCase[first], step & PairKeepFirst);
        w[i + 1] = KeptOrBlank(UpperCase[second], (step & PairKeepSecond) >> 1);
    }
    if (i < count) {
        const uint8_t c = static_cast<uint8_t>(w[i]);
        if (KeepClasses[c] == KOpening) return i;
        const uint8_t step = KeepSteps[state / 64 * 8 + KeepClasses[c]];
        w[i] = static_cast<char>((step & KeepChar) != 0 ? UpperCase[c] : ' ');
    }
    return count;
}

// Position (1-based) of the closing text at or after position from in a line's text of length
// characters; 0 when absent. A closing text has one or two characters (second 0 when one).
int FindClose(const char* text, int length, int from, char first, char second) {
    for (int i = from; i <= length; ++i) {
        if (text[i - 1] != first) continue;
        if (second == 0) return i;
        if (i < length && text[i] == second) return i;
    }
    return 0;
}

} // namespace

// The non-blank columns of the word line, a bit each, bit i of bits[i / 64] for column i + 1;
// none past its length; eight columns at a time. The masked walk makes its bits as it goes;
// this serves the table walk.
void FillNonBlankColumns(const WordLine& words, uint64_t* bits) {
    const int length = words.length;
    for (int block = 0; block < NonBlankBlocks; ++block) bits[block] = 0;
    for (int block = 0; block * 64 < length; ++block) {
        const char* at = words.text + block * 64;
        uint64_t nonBlank = 0;
        for (int k = 0; k < 8; ++k) {
            // The top bit of each byte that is no blank, gathered into eight bits in order.
            const uint64_t y = Bytes8(at + 8 * k) ^ EachByte(' ');
            const uint64_t others = (((y & EachByte(0x7F)) + EachByte(0x7F)) | y) & EachByte(0x80);
            nonBlank |= ((others >> 7) * 0x0102040810204080ull >> 56) << (8 * k);
        }
        const int inBlock = length - block * 64;
        bits[block] = inBlock >= 64 ? nonBlank : nonBlank & ((uint64_t{1} << inBlock) - 1);
    }
}

namespace {

void Blank(char* text, int first, int last) {
    if (last >= first) std::memset(text + first - 1, ' ', static_cast<size_t>(last - first + 1));
}

// A string or "//" comment never runs over the end of its source line. A printed line
// with carried-over text after it does not end the source line.
void EndSourceLine(ScannerState& state, bool goesOn) {
    if (!goesOn && !state.openCommentOpen.Empty() &&
        (state.openCommentOpen[1] == '\'' || state.openCommentOpen[1] == '/')) {
        state.openCommentOpen.Clear();
        state.openCommentClose.Clear();
    }
}

// The comments and strings: their opening and closing texts. A "//" comment has no closing
// text: it ends with its source line, as a string does.
struct CommentKind {
    std::string_view open, close;
};
constexpr CommentKind CommentKinds[4] = {{"(*", "*)"}, {"{", "}"}, {"'", "'"}, {"//", ""}};

// The word line of the printed line by the table walk: comments and strings blanked (the one
// left open carried to the next line), the rest kept as identifiers, upper case. The line is
// copied in first and changed in place.
void MakeWordLineByTable(ScannerState& state, const base::ShortString& line, bool goesOn) {
    const char* s = line.Data();
    const int length = line.Length();
    WordLine& words = state.wordLine;
    words.length = length;
    char* w = words.text;
    CopyStorage(w, s, length);
    int from = 1;
    bool finished = false;

    if (!state.openCommentOpen.Empty()) {
        const base::ShortString& close = state.openCommentClose;
        const int k = close.Empty() ? 0 // a "//" comment: the whole piece
                                    : FindClose(s, length, 1, static_cast<char>(close[1]),
                                                close.Length() > 1 ? static_cast<char>(close[2]) : 0);
        if (k == 0) {
            Blank(w, 1, length);
            finished = true;
        } else {
            const int last = k + close.Length() - 1;
            Blank(w, 1, last);
            state.openCommentOpen.Clear();
            state.openCommentClose.Clear();
            from = last + 1;
        }
    }

    // What is blanked holds no opening text, so one pass from left to right finds every
    // comment in the order of its opening. An opening in the last column still opens its
    // comment (it runs on to the next line). The text between comments starts between words.
    while (!finished) {
        int start = 0;
        int entry = -1;
        for (int i = from; i <= length;) {
            const int at = i + KeepUntilOpening(w + i - 1, length - i + 1);
            if (at > length) break;
            const char c = s[at - 1];
            if (c == '(' && at < length && s[at] == '*') entry = 0;
            else if (c == '{') entry = 1;
            else if (c == '\'') entry = 2;
            else if (c == '/' && at < length && s[at] == '/') entry = 3;
            if (entry >= 0) {
                start = at;
                break;
            }
            w[at - 1] = ' '; // no opening after all: blanked as any other sign
            i = at + 1;
        }
        if (entry < 0) break;
        const CommentKind& kind = CommentKinds[entry];
        const std::string_view close = kind.close;
        const int k = close.empty() ? 0 : FindClose(s, length, start + 1, close[0], close.size() > 1 ? close[1] : 0);
        if (k == 0) {
            Blank(w, start, length);
            state.openCommentOpen = kind.open;
            state.openCommentClose = close;
            break;
        }
        const int last = k + static_cast<int>(close.size()) - 1;
        Blank(w, start, last);
        from = last + 1;
    }

    EndSourceLine(state, goesOn);
}

#if defined(__SSE2__)
// Bit n of the mask set gives byte n all ones.
inline __m128i BytesOfMask(unsigned mask) {
    const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    __m128i m = _mm_cvtsi32_si128(static_cast<int>(mask));
    m = _mm_unpacklo_epi8(m, m);  // low, low, high, high
    m = _mm_unpacklo_epi16(m, m); // each four times
    m = _mm_unpacklo_epi32(m, m); // the low byte eight times, then the high one
    return _mm_cmpeq_epi8(_mm_and_si128(m, bits), bits);
}

// Bits 0 to n - 1 (n from 0 to 64).
inline uint64_t LowBits(int n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// A line's first bytes of storage as chunks of sixteen (at most four), with the same chunks one
// byte on (the character after each), for masks of 64 bits: bit i for byte i.
template <int count>
struct Chunks64 {
    __m128i at[count], next[count];

    template <typename Test>
    uint64_t Mask(Test test) const {
        uint64_t bits = 0;
        for (int k = 0; k < count; ++k)
            bits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(test(at[k], next[k])))) << (16 * k);
        return bits;
    }
    // Where the closing text of one or two characters starts (second 0 when one).
    uint64_t Closes(char first, char second) const {
        if (second == 0) return Mask([first](__m128i c, __m128i) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(first)); });
        return Mask([first, second](__m128i c, __m128i n) {
            return _mm_and_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(first)), _mm_cmpeq_epi8(n, _mm_set1_epi8(second)));
        });
    }
};

// Letters: (c | 0x20) - 'a' below 26, as a signed compare after moving 'a' to -128; the hex
// letters are those below 6.
inline __m128i LowerFromA(__m128i c) {
    return _mm_add_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
}
inline __m128i Digits(__m128i c) {
    return _mm_cmplt_epi8(_mm_add_epi8(c, _mm_set1_epi8(static_cast<char>(0x80 - '0'))), _mm_set1_epi8(-128 + 10));
}

// What a block of 64 columns hands on to the next one, besides a comment left open: whether
// its last column leaves a word or a hex number going on. (A "*)" that starts in its last
// column leaves the ')' to the next block, which blanks it as any other sign.)
struct BlockCarry {
    bool inWord = false;
    bool inHex = false;
};

// The word line's block of up to 64 columns, made as the table walk makes it but with no
// branch per character or chunk: the block's bytes are read as count chunks (count up to 4,
// at load, with the byte after them), each kind of character a mask of 64 bits (bit i for
// column i + 1 of the block), and what stays is worked out on the masks. Comments and strings
// are found one after another on the masks of openings and closings, the one carried in from
// the line or block before first; the rest keeps, as the table walk does, its letters and the
// runs of digits and '_' that follow a letter of a word, and blanks each '$' with the run of
// hex digits and '$' that follows it (a letter after that run stays but opens no word). The
// block's bytes go to out; returns the kept columns, which are the non-blank ones. s is the
// line from the block's first column, columns how many the line has from there (more than
// the block's when it goes on).
template <int count>
inline uint64_t KeepBlock(ScannerState& state, const char* s, const char* load, char* out, int columns,
                          BlockCarry& carry) {
    static_assert(count >= 1 && count <= 4);
    Chunks64<count> chunks;
    __m128i uppers[count];
    uint64_t letters = 0, digits = 0, dollars = 0, opens = 0;
    for (int k = 0; k < count; ++k) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(load + 16 * k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(load + 16 * k + 1));
        chunks.at[k] = c;
        chunks.next[k] = next;
        auto bits = [k](__m128i m) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))) << (16 * k); };
        const __m128i letter = _mm_cmplt_epi8(LowerFromA(c), _mm_set1_epi8(-128 + 26));
        const __m128i opening = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('{')), _mm_cmpeq_epi8(c, _mm_set1_epi8('\''))),
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('(')), _mm_cmpeq_epi8(next, _mm_set1_epi8('*'))),
                         _mm_and_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('/')), _mm_cmpeq_epi8(next, _mm_set1_epi8('/')))));
        letters |= bits(letter);
        digits |= bits(_mm_or_si128(Digits(c), _mm_cmpeq_epi8(c, _mm_set1_epi8('_'))));
        dollars |= bits(_mm_cmpeq_epi8(c, _mm_set1_epi8('$')));
        opens |= bits(opening);
        uppers[k] = _mm_andnot_si128(_mm_and_si128(letter, _mm_set1_epi8(0x20)), c);
    }
    const uint64_t inLine = LowBits(columns);
    // A two-character opening or closing needs its second character within the line.
    const int lastAt = (columns - 1) & 63;
    const char lastChar = columns > 0 ? s[lastAt] : ' '; // a character of the line, none past it
    opens &= inLine & ~(static_cast<uint64_t>((columns <= 64) & ((lastChar == '(') | (lastChar == '/'))) << lastAt);
    auto closing = [&](char first, char second) {
        const int length = second == 0 ? 1 : 2;
        return chunks.Closes(first, second) & LowBits(std::max(columns - length + 1, 0));
    };

    // The comments and strings, from left to right: what one covers opens nothing.
    uint64_t covered = 0;
    int from = 0; // the first column (0-based) after the last comment
    bool open = true;
    if (!state.openCommentOpen.Empty()) {
        const base::ShortString& close = state.openCommentClose;
        const uint64_t closes =
            close.Empty() ? 0 : closing(static_cast<char>(close[1]), close.Length() > 1 ? static_cast<char>(close[2]) : 0);
        if (closes == 0) {
            covered = inLine;
            open = false;
        } else {
            const int last = std::countr_zero(closes) + close.Length() - 1;
            covered = LowBits(last + 1);
            state.openCommentOpen.Clear();
            state.openCommentClose.Clear();
            from = last + 1;
        }
    }
    while (open) {
        const uint64_t next = opens & ~LowBits(from);
        if (next == 0) break;
        const int start = std::countr_zero(next);
        const char c = s[start];
        const int entry = c == '(' ? 0 : c == '{' ? 1 : c == '\'' ? 2 : 3;
        const std::string_view close = CommentKinds[entry].close;
        const int closeLength = static_cast<int>(close.size());
        const uint64_t closes =
            closeLength == 0 ? 0 : closing(close[0], closeLength > 1 ? close[1] : 0) & ~LowBits(start + 1);
        if (closes == 0) {
            covered |= inLine & ~LowBits(start);
            state.openCommentOpen = CommentKinds[entry].open;
            state.openCommentClose = close;
            break;
        }
        const int last = std::countr_zero(closes) + closeLength - 1;
        covered |= LowBits(last + 1) & ~LowBits(start);
        from = last + 1;
    }

    const uint64_t outside = inLine & ~covered;
    letters &= outside;
    digits &= outside;
    dollars &= outside;
    // Adding each '$' (and a number going on from the block before) to the run of hex digits
    // and '$' it stands in carries through the run's rest; a later '$' of the same run is
    // blanked all the same.
    uint64_t hex = 0;
    if ((dollars | static_cast<uint64_t>(carry.inHex)) != 0) {
        const uint64_t hexRun = chunks.Mask([](__m128i c, __m128i) {
            return _mm_or_si128(_mm_or_si128(Digits(c), _mm_cmplt_epi8(LowerFromA(c), _mm_set1_epi8(-128 + 6))),
                                _mm_cmpeq_epi8(c, _mm_set1_epi8('$')));
        }) & outside;
        hex = (hexRun & ~(hexRun + (dollars | (hexRun & static_cast<uint64_t>(carry.inHex))))) | dollars;
    }
    const uint64_t afterHex = hex << 1 | static_cast<uint64_t>(carry.inHex);
    const uint64_t keptLetters = letters & ~hex;
    const uint64_t wordLetters = keptLetters & ~afterHex;
    const uint64_t firstDigits = digits & (wordLetters << 1 | static_cast<uint64_t>(carry.inWord));
    const uint64_t kept = keptLetters | (digits & ~(digits + firstDigits));
    carry.inWord = ((kept & ~(keptLetters & afterHex)) >> 63) != 0;
    carry.inHex = (hex >> 63) != 0;

    // What stays is a letter, digit or '_', all above the blank: the larger of it (or 0 where
    // nothing stays) and a blank is the word line's character.
    const __m128i blanks = _mm_set1_epi8(' ');
    for (int k = 0; k < count; ++k) {
        const __m128i keep = BytesOfMask(static_cast<unsigned>(kept >> (16 * k)) & 0xFFFFu);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), _mm_max_epu8(_mm_and_si128(keep, uppers[k]), blanks));
    }
    return kept;
}

// The word line of a printed line of at most 16 * count characters, read from the line's own
// storage.
template <int count>
void MakeShortWordLineWide(ScannerState& state, const base::ShortString& line, bool goesOn) {
    static_assert(base::ShortString::kLimit >= 16 * count + 1, "the chunks and the byte after them are read");
    WordLine& words = state.wordLine;
    words.length = line.Length();
    BlockCarry carry;
    words.nonBlank[0] = KeepBlock<count>(state, line.Data(), line.Data(), words.text, line.Length(), carry);
    words.nonBlank[1] = words.nonBlank[2] = words.nonBlank[3] = 0;
    EndSourceLine(state, goesOn);
}

// The word line of a longer printed line, a block of 64 columns after the other: the line is
// copied into the word line first, whose padding holds the byte after the last block, and
// each block is made in place once the one before has read the byte after it.
void MakeLongWordLineWide(ScannerState& state, const base::ShortString& line, bool goesOn) {
    static_assert(NonBlankBlocks * 64 + 1 <= base::ShortString::kLimit + WordLine::Padding);
    WordLine& words = state.wordLine;
    const int length = line.Length();
    words.length = length;
    CopyStorage(words.text, line.Data(), length);
    BlockCarry carry;
    for (int block = 0; block < NonBlankBlocks; ++block) {
        const int at = 64 * block;
        words.nonBlank[block] =
            at < length ? KeepBlock<4>(state, line.Data() + at, words.text + at, words.text + at, length - at, carry) : 0;
    }
    EndSourceLine(state, goesOn);
}
#endif

} // namespace

void MakeWordLine(ScannerState& state, const base::ShortString& line, bool goesOn, [[maybe_unused]] WordLineWalk walk) {
#if defined(__SSE2__)
    // Lines of a chunk or two are the most common: they read no more than they need.
    if (walk == WordLineWalk::Wide && line.Length() <= 64) {
        if (line.Length() <= 16) return MakeShortWordLineWide<1>(state, line, goesOn);
        if (line.Length() <= 32) return MakeShortWordLineWide<2>(state, line, goesOn);
        return MakeShortWordLineWide<4>(state, line, goesOn);
    }
    if (walk == WordLineWalk::Wide) return MakeLongWordLineWide(state, line, goesOn);
#endif
    MakeWordLineByTable(state, line, goesOn);
    FillNonBlankColumns(state.wordLine, state.wordLine.nonBlank);
}

} // namespace lister
