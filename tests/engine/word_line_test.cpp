// The word line as the wide walk makes it (on masks of 64 columns, a block after the other)
// against the table walk: the same bytes, the same bits of the non-blank columns and the same
// comment left open, line after line, whatever the bytes past the line's length in its storage
// and in the word line's padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lister/engine/word_line.h"

using namespace lister;

namespace {

// The line with bytes after its length, in its storage of 255, that would fool a walk that
// read them as part of the line.
base::ShortString LineOverPadding(const std::string& text, std::string_view fool) {
    base::ShortString line;
    char* data = line.MutableData();
    for (int i = 0; i < base::ShortString::kLimit; ++i) data[i] = fool[static_cast<size_t>(i) % fool.size()];
    std::memcpy(data, text.data(), text.size());
    line.SetLength(static_cast<int>(text.size()));
    return line;
}

struct BothWalks {
    ScannerState table;
    ScannerState wide;

    // One printed line made both ways, then checked: the wide walk's bytes, bits and open
    // comment equal the table walk's, and the bits are those of the table walk's word line
    // looked at column by column.
    void Compare(const std::string& text, bool goesOn) {
        SCOPED_TRACE("line \"" + text + "\"");
        static constexpr std::string_view fools[] = {"*)}'/(*{$a1", "')*/}{(", "_9zZ$fF"};
        const std::string_view fool = fools[text.size() % 3];
        MakeWordLine(table, LineOverPadding(text, fool), goesOn, WordLineWalk::Table);
        for (size_t i = 0; i < sizeof wide.wordLine.text; ++i) wide.wordLine.text[i] = fool[i % fool.size()];
        std::memset(wide.wordLine.nonBlank, 0x5A, sizeof wide.wordLine.nonBlank);
        MakeWordLine(wide, LineOverPadding(text, fool), goesOn, WordLineWalk::Wide);

        ASSERT_EQ(wide.wordLine.View(), table.wordLine.View());
        ASSERT_EQ(wide.openCommentOpen.Std(), table.openCommentOpen.Std());
        ASSERT_EQ(wide.openCommentClose.Std(), table.openCommentClose.Std());
        const WordLine& words = table.wordLine;
        for (int block = 0; block < NonBlankBlocks; ++block) {
            uint64_t expected = 0;
            for (int i = block * 64; i < std::min(words.length, block * 64 + 64); ++i)
                if (words.text[i] != ' ') expected |= uint64_t{1} << (i % 64);
            ASSERT_EQ(table.wordLine.nonBlank[block], expected) << "table, block " << block;
            ASSERT_EQ(wide.wordLine.nonBlank[block], expected) << "wide, block " << block;
        }
    }
};

// Lines of up to 64 characters, a single block of the wide walk, and the longer ones just
// past them, which take a second block: comments carried in and left open of each kind,
// closings and openings in the first and last columns and across the chunks of sixteen, the
// closing's characters overlapping its opening's, hex numbers with several '$', cut by
// comments, and followed by letters and digits.
TEST(WordLine, MaskedLinesEqualTheTableWalk) {
    BothWalks walks;
    // Each line's comment carried into the next line.
    const std::vector<std::string> carried = {
        "a (* b", "c *) d1 e", "{ x", "y } z", "x 'abc", "next line", "a // b", "c", "(*", ")", "*)a",
        "{", "}", "'", "'", "(*)", "a{}b(**)c''d", std::string(63, 'x') + "{", "}" + std::string(63, '9'),
        std::string(62, ' ') + "(*", std::string(62, '*') + "*)", "(" + std::string(63, ' '),
        std::string(63, 'a') + "(*", std::string(64, ' ') + "*)", "{" + std::string(64, '$'), "}'",
    };
    for (const std::string& line : carried) walks.Compare(line, true);
    for (const std::string& line : carried) walks.Compare(line, false);

    const std::vector<std::string> hard = {
        "",
        "$",
        "$$",
        "$1$2 a$b $G1 $GH1 $_1 $f(*x*)1 $1{}2 a1$ $aZ9",
        "x$FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "AB$CD12 ab$cdEF12G3 q$9_9 $00000000000000000000000000000000009",
        "abcdefghijklmno(*p*)qrstuvwxyz0123456789abcdefghijklmnopqrstuvwx",
        "abcdefghijklmno{",
        "abcdefghijklmn(*",
        "abcdefghijklmno/",
        "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz(",
        "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz/",
        "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz(*",
        "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxy//",
        "(* a *) b { c } d ' e ' f // g",
        "a1(*b2*)3c{d}4'e'5f_6",
        "'it''s' x ''''y '' z",
        "(*) still open",
        "{ (* } x *) y",
        "(* { *) z } w",
        "' { ' v (* ' *) u",
        "x/y a*b c)d e}f (g",
        "\x80\xe1\xff\x01\t\x7f@[`{",
    };
    for (const std::string& line : hard) walks.Compare(line, false);

    // Generated lines of every length up to 64 and beyond it, of pieces that open and
    // close comments and make words and hex numbers, the comments carried from line to line.
    const std::string alphabet = "aAfFgGzZ09_ $(*){}'/\t\xe9;";
    const char* pieces[] = {"(*", "*)", "//", "{", "}", "'", "$", "$1f", "ab", "x1", "_", "   "};
    uint32_t seed = 64;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int n = 0; n < 6000; ++n) {
        const size_t length = n < 100 ? static_cast<size_t>(n) : next() % 100;
        std::string line;
        while (line.size() < length) {
            if (next() % 3 == 0) line += pieces[next() % (sizeof pieces / sizeof pieces[0])];
            else line += alphabet[next() % alphabet.size()];
        }
        line.resize(length);
        walks.Compare(line, next() % 3 == 0);
    }
}

// Longer lines, made a block of 64 columns after the other: openings, closings, words, digits
// and hex numbers across each block's edge, with a comment carried in of each kind or none.
TEST(WordLine, BlocksOfLongLinesEqualTheTableWalk) {
    BothWalks walks;
    const char* pieces[] = {"(*", "*)", "(*)", "//", "{", "}", "'", "$1F", "$$9g1", "a1_2", "x$", "9_a", "f$"};
    const char* carriedIn[] = {"", "(*", "{", "'"};
    const std::string filler = "ab1 _9 $f zz(q/ ";
    for (const int edge : {64, 128, 192})
        for (int shift = -3; shift <= 2; ++shift)
            for (const char* piece : pieces)
                for (const char* opening : carriedIn) {
                    std::string line;
                    while (line.size() < static_cast<size_t>(edge + shift)) line += filler;
                    line.resize(static_cast<size_t>(edge + shift));
                    line += piece;
                    line += " q7 } *) ' w";
                    walks.Compare(opening, true);
                    walks.Compare(line, true);
                    walks.Compare(std::string(static_cast<size_t>(edge + shift), 'w') + piece + "9", false);
                }
}

} // namespace
