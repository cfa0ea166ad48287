// Line layout on a lister built by hand: cutting long lines, tab expansion, the indentation
// of remainders and the width table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "lister/engine/line_layout.h"

using namespace lister;

namespace {

using namespace engine_test;

// Fill characters (0) are shown as "." in the tables.
std::string Show(const base::ShortString& s) {
    std::string out = s.Std();
    for (char& c : out)
        if (c == '\0') c = '.';
    return out;
}
base::ShortString Raw(std::string text) {
    for (char& c : text)
        if (c == '.') c = '\0';
    return base::ShortString(text);
}

struct SplitCase {
    const char* line;
    int width;
    const char* held; // heldText before the cut
    const char* current;
    const char* remainder;
};

class SplitLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLineTest, CutsBeforeTheLastBlankOrHard) {
    const SplitCase& c = GetParam();
    auto l = std::make_unique<Lister>();
    l->listing.currentLine = c.line;
    l->listing.heldText = c.held;
    SplitLine(l->listing, c.width);
    EXPECT_EQ(l->listing.currentLine.Std(), c.current);
    EXPECT_EQ(l->listing.heldText.Std(), c.remainder);
    EXPECT_TRUE(l->listing.heldPending);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitLineTest,
    ::testing::Values(SplitCase{"abc def ghi", 8, "", "abc def", " ghi"},   // blank at the width
                      SplitCase{"abc def ghi", 9, "", "abc def", " ghi"},   // last blank within it
                      SplitCase{"abcdefghij", 5, "", "abcd", "efghij"},     // no blank: w - 1 kept
                      SplitCase{"    abcdefgh", 6, "", "    a", "bcdefgh"}, // only indentation blanks
                      SplitCase{"ab cd", 3, "Q", "ab", " cdQ"},             // older remainder stays behind
                      SplitCase{"xyz", 0, "", "x", "yz"},                   // too narrow: first char kept
                      SplitCase{"  xyz", 1, "", " ", " xyz"},
                      // the last blank far back in a long line; none at all in one
                      SplitCase{"begin x := y;  writeln(aVeryLongIdentifierThatRunsOnAndOnPastTheWidthOfTheLine)", 70,
                                "", "begin x := y; ", " writeln(aVeryLongIdentifierThatRunsOnAndOnPastTheWidthOfTheLine)"},
                      SplitCase{"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", 70, "",
                                "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopq",
                                "rstuvwxyz"}));

TEST(SplitLineTest, NarrowWidthNeverLeavesAnEmptyPiece) {
    auto l = std::make_unique<Lister>();
    l->listing.currentLine = "x";
    SplitLine(l->listing, -5);
    EXPECT_EQ(l->listing.currentLine.Std(), "x");
    EXPECT_TRUE(l->listing.heldText.Empty());
    EXPECT_FALSE(l->listing.heldPending);
}

struct TabCase {
    const char* line; // "\t" tabs, "." fill
    int tabSize;
    int lineWidth;
    const char* current;
    const char* held;
    bool pending;
};

class ExpandTabsTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(ExpandTabsTest, FillsToTheNextStop) {
    const TabCase& c = GetParam();
    auto l = std::make_unique<Lister>();
    l->tabSize = static_cast<uint8_t>(c.tabSize);
    l->listing.lineWidth = c.lineWidth;
    l->listing.currentLine = Raw(c.line);
    ExpandTabs(l->listing, l->tabSize);
    EXPECT_EQ(Show(l->listing.currentLine), c.current);
    EXPECT_EQ(Show(l->listing.heldText), c.held);
    EXPECT_EQ(l->listing.heldPending, c.pending);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExpandTabsTest,
    ::testing::Values(TabCase{"\tx", 8, 79, "........x", "", false},            // column 1 -> 9
                      TabCase{"abcdefg\tx", 8, 79, "abcdefg.x", "", false},     // column 8 -> 9
                      TabCase{"abcdefgh\tx", 8, 79, "abcdefgh........x", "", false}, // 9 -> 17
                      TabCase{"\tx", 4, 79, "....x", "", false},
                      TabCase{"\tx", 0, 79, ".x", "", false},                   // size 0 works as 1
                      TabCase{"..\tx", 8, 79, "................x", "", false},  // fill folded into a tab
                      TabCase{"ab\tcd efgh\tij", 8, 10, "ab......cd ", "efgh\tij", true},
                      TabCase{"abcde\t", 4, 6, "abcde", "...", true},           // no break point
                      TabCase{"\t\tX", 100, 10, "..........", "\tX", true})); // tab wider than the line

struct IndentCase {
    const char* current;
    const char* held;
    const char* result;
};

class IndentRemainderTest : public ::testing::TestWithParam<IndentCase> {};

TEST_P(IndentRemainderTest, BlanksCopiedFillNot) {
    const IndentCase& c = GetParam();
    auto l = std::make_unique<Lister>();
    l->listing.currentLine = Raw(c.current);
    l->listing.heldText = Raw(c.held);
    IndentRemainder(l->listing);
    EXPECT_EQ(Show(l->listing.heldText), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, IndentRemainderTest,
                         ::testing::Values(IndentCase{"   abc", "  def", "   def"},
                                           IndentCase{"  ab", "..  x", "  ..x"},
                                           IndentCase{"...ab", "  x", "x"},  // tab indentation not copied
                                           IndentCase{"   ", " x", "  x"})); // the last blank is not indentation

TEST(IndentRemainderTest, NeverPushesSourceOffTheEnd) {
    auto l = std::make_unique<Lister>();
    l->listing.currentLine = "          x";
    l->listing.heldText = std::string(254, 'y');
    IndentRemainder(l->listing);
    EXPECT_EQ(l->listing.heldText.Std(), " " + std::string(254, 'y'));
}

// The remainder's blanks and fill counted at every length and place, runs crossing the steps
// the count takes and reaching the end of the storage: what the character-by-character rule
// gives (leading blanks dropped, the blanks after a leading fill dropped, the line's leading
// blanks but its last character put in front, as far as they fit).
TEST(IndentRemainderTest, GeneratedRemaindersFollowTheRule) {
    auto expected = [](const std::string& current, const std::string& held) {
        size_t at = 0;
        while (at < held.size() && held[at] == ' ') ++at;
        size_t fill = at;
        while (fill < held.size() && held[fill] == '\0') ++fill;
        size_t rest = fill;
        while (rest < held.size() && held[rest] == ' ') ++rest;
        const std::string kept = held.substr(at, fill - at) + held.substr(rest);
        size_t indent = 0;
        while (indent + 1 < current.size() && current[indent] == ' ') ++indent;
        return std::string(std::min(indent, 255 - kept.size()), ' ') + kept;
    };
    std::mt19937 random(20261224);
    const char alphabet[] = {' ', ' ', ' ', '\0', 'x'};
    for (int round = 0; round < 4000; ++round) {
        auto make = [&](size_t length, int plain) {
            std::string text;
            for (size_t i = 0; i < length; ++i)
                text += static_cast<int>(random() % 10) < plain ? 'y' : alphabet[random() % sizeof alphabet];
            return text;
        };
        const std::string current = make(random() % 256, round % 3);
        const std::string held = make(random() % 256, round % 4);
        auto l = std::make_unique<Lister>();
        std::memset(l->listing.heldText.MutableData(), ' ', 255); // blanks past the end must not count
        l->listing.currentLine = current;
        l->listing.heldText = held;
        IndentRemainder(l->listing);
        EXPECT_EQ(l->listing.heldText.Std(), expected(current, held)) << "round " << round;
    }
}

struct WidthCase {
    bool loaded, numbers, marks;
    int pica, elite;
    int width;
};

class SetLineWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(SetLineWidthTest, Table) {
    const WidthCase& c = GetParam();
    auto l = std::make_unique<Lister>();
    l->printer.settingsLoaded = c.loaded;
    l->printer.settings.picaColumns = static_cast<uint8_t>(c.pica);
    l->printer.settings.eliteColumns = static_cast<uint8_t>(c.elite);
    l->options.numberLines = c.numbers;
    l->options.markKeyWords = c.marks;
    SetLineWidth(l->listing, l->printer, l->options);
    EXPECT_EQ(l->listing.lineWidth, c.width);
}

INSTANTIATE_TEST_SUITE_P(Table, SetLineWidthTest,
                         ::testing::Values(WidthCase{false, true, true, 50, 60, 68},
                                           WidthCase{false, false, true, 50, 60, 79},
                                           WidthCase{true, true, true, 80, 95, 83},
                                           WidthCase{true, true, false, 80, 95, 87},
                                           WidthCase{true, false, true, 80, 95, 79},
                                           WidthCase{true, false, false, 0, 95, 253}, // 8-bit 255, room for padding
                                           WidthCase{true, true, true, 80, 5, 1}));   // never below one column

} // namespace

namespace {

// The running line counter, shown by the line printer: beside "Program lines:" with the
// cross-reference, beside "Printing Line:" without it.
TEST(PrintLineTest, ShowsTheLineCounter) {
    for (const bool xref : {true, false}) {
        TestMachine tm;
        std::string source;
        for (int i = 1; i <= 130; ++i) source += "x := y;\r\n";
        tm.WriteFile("COUNT.PAS", source);
        auto l = std::make_unique<Lister>();
        EXPECT_EQ(RunEngine(tm, *l,
                            [&](Lister& lister) {
                                SourceTexts(lister, "COUNT.PAS");
                                PlainPrinter(lister);
                                lister.options.crossReference = xref;
                            }),
                  0);
        if (xref)
            EXPECT_EQ(tm.Last().RowText(14).substr(29, 5), "  130");
        else
            EXPECT_EQ(tm.Last().RowText(16).substr(45, 5), "  130");
    }
}

} // namespace

namespace {

// Lines of every length near the widest a line may be are printed whole, with and without
// the word scanner's padding, the number columns and an include note beside them.
TEST(PrintLineTest, TheWidestLinesArePrintedWhole) {
    std::string source;
    std::vector<std::string> lines;
    for (int length = 200; length <= 253; ++length) {
        std::string line;
        for (int i = 0; i < length; ++i) line += static_cast<char>('a' + (i * 7 + length) % 26);
        lines.push_back(line);
        source += line + "\r\n";
    }
    struct Case {
        bool numberLines, markKeyWords;
        const char* prefix; // what stands before each line's text
    };
    const Case cases[] = {{false, false, "\n"}, {false, true, "\n"}, {true, false, "  "}, {true, true, "    "}};
    for (const Case& c : cases) {
        TestMachine tm;
        tm.WriteFile("WIDE.PAS", source);
        auto l = std::make_unique<Lister>();
        EXPECT_EQ(RunEngine(tm, *l,
                            [&](Lister& lister) {
                                SourceTexts(lister, "WIDE.PAS");
                                // Pica 255 columns: 253 to the line; elite 255 with the number columns.
                                TaggedPrinter(lister, 12, 255, c.numberLines ? 255 : 80, false);
                                lister.options.numberLines = c.numberLines;
                                lister.options.markKeyWords = c.markKeyWords;
                            }),
                  0);
        const std::string out = tm.ReadFile("out.lst");
        for (const std::string& line : lines) {
            const bool whole = line.size() <= static_cast<size_t>(c.numberLines ? 255 - (c.markKeyWords ? 12 : 8) : 253);
            const std::string printed = c.prefix + (whole ? line + "\r\n" : line.substr(0, 20));
            EXPECT_NE(out.find(printed), std::string::npos) << line.size() << " " << c.numberLines << c.markKeyWords;
        }
    }
}

} // namespace

namespace {

// The line number in front of each line, at least five columns wide and as wide as it takes,
// for numbers of every width, one after another as the listing counts and jumping between.
TEST(PrintLineTest, LineNumbersOfEveryWidth) {
    const int32_t numbers[] = {1,        2,        9,         10,        99998,     99999,     100000,   100001,
                               999999,   1000000,  9999999,   10000000,  12345678,  99999999,  100000000, 100000001,
                               2147483646, 7, 123456, 8};
    for (const bool mark : {false, true}) {
        TestMachine tm;
        auto l = std::make_unique<Lister>();
        ASSERT_EQ(tm.Run([&] {
            ConsoleStart(l->screen);
            SetUpScreen(l->screen);
            l->options.numberLines = true;
            l->options.markKeyWords = mark;
            l->listingOutput.Create("OUT.LST");
            const ScanRules rules{l->keyWords, l->markStart, l->markStop, mark, true, true};
            for (const int32_t number : numbers) {
                l->listing.currentLine = "x";
                l->listing.lineNumber = number;
                PrintLine(l->listing, l->options, rules, l->listingOutput);
            }
            l->listingOutput.Close();
        }),
                  0);
        std::string expected;
        for (const int32_t number : numbers) {
            std::string text = std::to_string(number);
            if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
            expected += text + (mark ? "  0    x\r\n" : "  x\r\n");
        }
        EXPECT_EQ(tm.ReadFile("out.lst"), expected) << mark;
    }
}

} // namespace
