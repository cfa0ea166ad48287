// The cross-reference report: rows and continuation rows, page breaks inside an entry, the
// procedure list, the totals, key order, narrow pages, Esc, and the counters on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lister/lister.h"
#include "lister/xref/identifier_table.h"
#include "lister/xref/report.h"
#include "support/test_support.h"

using namespace lister;

namespace {

using xref_test::Line;
using xref_test::XrefTest;

// A page start without header lines: the top blank line and the line under the header.
const std::string kPageStart = "\r\n\r\n";
const std::string kTitle = "\r\nCrosslisting of Identifiers:\r\n\r\n";

// The report as the listing runs it: on the run's page frame, for the lines listed so far,
// rows as wide as the listing's lines with their number columns.
void Report(Lister& l) {
    CrossReferenceReport(l.listing.xref, l.Frame(), l.listing.lineNumber - 1,
                         ReportRowWidth(l.options, l.listing.lineWidth));
}

TEST_F(XrefTest, RowsContinuationRowsAndTotals) {
    Run([](Lister& l) {
        l.listing.lineWidth = 24; // (24 - 9) div 5 = 3 numbers per row
        Line(l, "Something", 1);
        Line(l, "Count", 4);
        Line(l, "Count count", 17);
        Line(l, "COUNT", 30);
        Line(l, "count", 112);
        l.listing.lineNumber = 113;
        Report(l);
        EXPECT_EQ(l.listing.page.linesOnPage, 2 + 3 + 3 + 2);
    });
    EXPECT_EQ(Output(), kPageStart + kTitle +
                            " Count        4   17   17\r\n"
                            "             30  112\r\n"
                            " Something    1\r\n"
                            "\r\nLines: 112    Identifiers: 2    Occurrences: 6\r\n");
    EXPECT_EQ(At(16, 15, 20), std::string("X-Ref Lines:   ") + "    2");
}

struct WidthCase {
    int lineWidth;
    bool numberLines;
    bool markKeyWords;
    int perRow;
};

class ReportWidthTest : public XrefTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ReportWidthTest, NumbersPerRowFromTheListingWidth) {
    const WidthCase c = GetParam();
    Run([&](Lister& l) {
        l.listing.lineWidth = c.lineWidth;
        l.options.numberLines = c.numberLines;
        l.options.markKeyWords = c.markKeyWords;
        Line(l, "Something", 1);
        Report(l);
        EXPECT_EQ(l.listing.xref.perRow, c.perRow);
    });
}

INSTANTIATE_TEST_SUITE_P(Widths, ReportWidthTest,
                         ::testing::Values(WidthCase{24, false, false, 3}, WidthCase{24, false, true, 3},
                                           WidthCase{18, true, false, 3}, WidthCase{14, true, true, 3},
                                           WidthCase{13, true, true, 2}, WidthCase{79, false, false, 14},
                                           WidthCase{10, false, false, 1}, WidthCase{2, false, false, 1}));

TEST_F(XrefTest, PageBreakInsideAnEntryRepeatsTheName) {
    Run([](Lister& l) {
        l.listing.lineWidth = 20; // longest name 5: 3 numbers per row
        l.printer.bodyLines = 7;
        for (int n = 1; n <= 17; ++n) Line(l, "Count", n);
        Line(l, "Zed", 13);
        l.listing.lineNumber = 14;
        Report(l);
    });
    const std::string newPage = "\f" + kPageStart + "\r\n";
    EXPECT_EQ(Output(), kPageStart + kTitle +
                            " Count    1    2    3\r\n"
                            "          4    5    6\r\n"
                            "          7    8    9\r\n" +
                            newPage + " Count   10   11   12\r\n" + "         13   14   15\r\n" +
                            "         16   17\r\n" + " Zed     13\r\n" +
                            "\r\nLines: 13    Identifiers: 2    Occurrences: 18\r\n");
}

TEST_F(XrefTest, EntryStartingPastTheBodyStartsANewPage) {
    Run([](Lister& l) {
        l.printer.bodyLines = 6;
        Line(l, "a", 1);
        Line(l, "b", 2);
        Line(l, "c", 3);
        Report(l);
    });
    // 5 lines before the first entry; A makes 6, B 7 (not above 6 when it started), C breaks.
    EXPECT_EQ(Output(), kPageStart + kTitle + " a    1\r\n b    2\r\n" + "\f" + kPageStart + "\r\n" +
                            " c    3\r\n\r\nLines: 0    Identifiers: 3    Occurrences: 3\r\n");
}

struct ProcedureCase {
    int bodyLines;
    std::string beforeSection; // a blank line, or a new page when the section would not fit
};

class ProcedureSectionTest : public XrefTest, public ::testing::WithParamInterface<ProcedureCase> {};

TEST_P(ProcedureSectionTest, ProceduresUnderTheFirstNumbers) {
    const ProcedureCase c = GetParam();
    Run([&](Lister& l) {
        l.printer.bodyLines = static_cast<uint8_t>(c.bodyLines);
        Line(l, "Alpha", 3);
        Line(l, "Go", 5);
        l.listing.lineNumber = 5;
        AddProcedure(l.listing.xref, "Go", l.listing.lineNumber);
        l.listing.lineNumber = 3;
        AddProcedure(l.listing.xref, "alpha", l.listing.lineNumber);
        l.listing.xref.procedureCount = 3; // a forward declaration counted twice
        l.listing.lineNumber = 10;
        Report(l);
        ShowReportTotals(l.listing.xref);
        EXPECT_EQ(l.listing.xref.procedureList, nullptr) << "the printed entries left the list";
    });
    EXPECT_EQ(Output(), kPageStart + kTitle + " Alpha    3\r\n Go       5\r\n" + c.beforeSection +
                            "Procedures and Functions:\r\n\r\n"
                            " alpha    3\r\n"
                            " Go       5\r\n"
                            "\r\nLines: 9    Identifiers: 2    Occurrences: 2    Procedures: 3\r\n");
    EXPECT_EQ(At(16, 30, 5), "    4") << "identifiers and procedures done";
    EXPECT_EQ(At(14, 49, 18), "Identifiers:     2");
    EXPECT_EQ(At(15, 49, 18), "Procedures:      3");
    EXPECT_EQ(At(16, 49, 18), "Occurrences:     2");
}

INSTANTIATE_TEST_SUITE_P(Fit, ProcedureSectionTest,
                         ::testing::Values(ProcedureCase{62, "\r\n"}, ProcedureCase{15, "\r\n"},
                                           ProcedureCase{14, "\f" + kPageStart + "\r\n"}));

TEST_F(XrefTest, ProgramWithoutIdentifiers) {
    Run([](Lister& l) {
        l.listing.lineNumber = 4;
        Report(l);
        ShowReportTotals(l.listing.xref);
    });
    EXPECT_EQ(Output(), kPageStart + kTitle + "\r\nLines: 3    Identifiers: 0    Occurrences: 0\r\n");
    EXPECT_EQ(At(15, 49, 18), "Procedures:      0");
}

TEST_F(XrefTest, KeysInCharacterCodeOrder) {
    std::vector<std::string> keys = {"ABC_D", "A_B", "ABC", "AB", "A1", "Z9", "A", "AB1",
                                     "LONGNAME_B", "LONGNAME_A", "LONGNAME", "LONGNAMEX", "LONGNAM"};
    // And many more, to take the sort through deep partitions.
    uint32_t seed = 12345;
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    while (keys.size() < 2000) {
        std::string key(1, static_cast<char>('A' + (seed >> 16) % 26));
        const int length = 1 + static_cast<int>((seed >> 8) % 12);
        for (int i = 1; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            key += alphabet[(seed >> 16) % 37];
        }
        seed = seed * 1103515245u + 12345u;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    Run([&](Lister& l) {
        l.listing.lineWidth = 200;
        for (size_t i = 0; i < keys.size(); ++i) Line(l, keys[i], static_cast<int32_t>(i + 1));
        Report(l);
    });
    // Every row that starts with a blank and a name is an entry; page breaks come between.
    std::vector<std::string> printed;
    const std::string out = Output();
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find("\r\n", at);
        if (end == std::string::npos) end = out.size();
        if (end - at > 1 && out[at] == ' ' && out[at + 1] != ' ')
            printed.push_back(out.substr(at + 1, out.find(' ', at + 1) - at - 1));
        at = end + 2;
    }
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(printed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(printed[i], expected[i]) << "entry " << i;
    std::vector<std::string> fixed;
    for (const std::string& key : printed)
        if (std::find(keys.begin(), keys.begin() + 8, key) != keys.begin() + 8) fixed.push_back(key);
    EXPECT_EQ(fixed, (std::vector<std::string>{"A", "A1", "AB", "AB1", "ABC", "ABC_D", "A_B", "Z9"}));
}

// A largest line number of 6 digits: every number of the report takes 7 columns.
TEST_F(XrefTest, NarrowPageStillOneNumberPerRowAndWideNumbers) {
    Run([](Lister& l) {
        l.listing.lineWidth = 10;
        Line(l, "abcdefghijklmnopqrst", 1);
        Line(l, "abcdefghijklmnopqrst", 2);
        Line(l, "abcdefghijklmnopqrst", 123456);
        Report(l);
    });
    const std::string indent(21, ' ');
    EXPECT_EQ(Output(), kPageStart + kTitle + " abcdefghijklmnopqrst      1\r\n" + indent + "      2\r\n" + indent +
                            " 123456\r\n" + "\r\nLines: 0    Identifiers: 1    Occurrences: 3\r\n");
}

// The width of the numbers follows the largest line number in the report, procedures
// included: 5 columns up to 9999, then one more than its digits.
TEST_F(XrefTest, NumberColumnsFollowTheLargestLineNumber) {
    struct Case {
        int32_t identifierLine;
        int32_t procedureLine;
        std::string rows;
    };
    const Case cases[] = {
        {9999, 0, " x 9999 9999\r\n"},
        {10000, 0, " x 10000 10000\r\n"},
        {7, 12345, " x     7     7\r\n"},
        {1234567, 0, " x 1234567 1234567\r\n"},
    };
    for (const Case& c : cases) {
        platform::testing::TestMachine machine;
        auto own = std::make_unique<Lister>();
        machine.Run([&] {
            ConsoleStart(own->screen);
            SetUpScreen(own->screen);
            own->printer.settings.pageControl = 12;
            own->listingOutput.Create("OUT.LST");
            own->listing.lineWidth = 80;
            Line(*own, "x x", c.identifierLine);
            if (c.procedureLine > 0) {
                own->listing.lineNumber = c.procedureLine;
                AddProcedure(own->listing.xref, "p", own->listing.lineNumber);
            }
            Report(*own);
            own->listingOutput.Close();
        });
        const std::string out = machine.ReadFile("out.lst");
        EXPECT_NE(out.find(kTitle + c.rows), std::string::npos) << c.identifierLine << "\n" << out;
        if (c.procedureLine > 0) {
            EXPECT_NE(out.find("\r\n p 12345\r\n"), std::string::npos) << out;
        }
    }
}

// An entry's numbers as they come: runs inside one hundred, carries into the next hundred
// and thousand, a line twice, numbers below 100 after larger ones in the next entry, long
// jumps. Each stands right-aligned in its field, whatever number came before it.
TEST_F(XrefTest, EveryLineNumberStandsInItsField) {
    const int32_t gaps[] = {0, 1, 1, 7, 13, 50, 98, 99, 100, 101, 250, 999, 1001, 12345, 3, 97, 1, 0, 2};
    std::vector<int32_t> first, second;
    int32_t line = 1;
    for (int i = 0; i < 90; ++i) {
        line += gaps[i % std::size(gaps)] * (i > 60 ? 7 : 1);
        first.push_back(line);
    }
    for (int32_t n : {5, 99, 100, 101, 150, 199, 200, 1000, 1099, 1100, 99999, 100000, 100050, 1234567})
        second.push_back(n);
    Run([&](Lister& l) {
        l.listing.lineWidth = 80;
        for (int32_t n : first) Line(l, "A", n);
        for (int32_t n : second) Line(l, "B", n);
        Report(l);
    });
    // The largest number has 7 digits: fields of 8, (80 - 1) div 8 = 9 to a row.
    auto rows = [](const std::string& name, const std::vector<int32_t>& numbers) {
        std::string text;
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (i % 9 == 0) text += i == 0 ? " " + name : "\r\n  ";
            const std::string digits = std::to_string(numbers[i]);
            text += std::string(8 - digits.size(), ' ') + digits;
        }
        return text + "\r\n";
    };
    EXPECT_NE(Output().find(kTitle + rows("A", first) + rows("B", second) + "\r\nLines: "), std::string::npos)
        << Output();
}

// Entries of many lines: their numbers come from block after block (fifteen a block), a row
// running on from one block into the next; an entry whose newest block is just full; and a
// page break among them. Every row holds (72 - 1) div 5 = 14 numbers.
TEST_F(XrefTest, ManyLinesRunOnAcrossBlocksAndPages) {
    const std::vector<std::pair<std::string, int32_t>> entries = {{"A", 1000}, {"B", 30}, {"C", 480}, {"D", 7}};
    const int bodyLines = 60;
    Run([&](Lister& l) {
        l.listing.lineWidth = 72;
        l.printer.bodyLines = bodyLines;
        for (const auto& [name, count] : entries)
            for (int32_t n = 1; n <= count; ++n) Line(l, name, n);
        l.listing.lineNumber = 1001;
        Report(l);
    });
    // The rows as the page rules make them: the page start's two lines and the title's three
    // open the first page; a row past the body starts a new page, which opens with a blank
    // line and repeats the name.
    std::string expected = kPageStart + kTitle;
    int onPage = 5;
    int32_t total = 0;
    for (const auto& [name, count] : entries) {
        total += count;
        for (int32_t n = 1; n <= count; n += 14) {
            if (onPage > bodyLines) {
                expected += "\f" + kPageStart + "\r\n";
                onPage = 3;
                expected += " " + name;
            } else {
                expected += n == 1 ? " " + name : "  ";
            }
            for (int32_t m = n; m < n + 14 && m <= count; ++m) {
                const std::string digits = std::to_string(m);
                expected += std::string(5 - digits.size(), ' ') + digits;
            }
            expected += "\r\n";
            ++onPage;
        }
    }
    expected += "\r\nLines: 1000    Identifiers: 4    Occurrences: " + std::to_string(total) + "\r\n";
    EXPECT_EQ(Output(), expected);
}

// Should a number not fit the field (its width comes from the largest line number noted), it
// takes the columns it needs, and the numbers after it keep their own fields.
TEST_F(XrefTest, ANumberWiderThanItsFieldTakesMoreColumns) {
    Run([](Lister& l) {
        l.listing.lineWidth = 80;
        for (int32_t n : {7, 1234, 12345, 123456, 123457, 8}) Line(l, "a", n);
        l.listing.xref.largestLineNumber = 99; // fields of 5
        Report(l);
    });
    EXPECT_NE(Output().find(kTitle + " a    7 123412345123456123457    8\r\n"), std::string::npos) << Output();
}

TEST_F(XrefTest, EscStopsTheEntriesButNotTheTotals) {
    tm.Type("\x1b");
    Run([](Lister& l) {
        Line(l, "a b", 1);
        AddProcedure(l.listing.xref, "a", l.listing.lineNumber);
        l.listing.xref.procedureCount = 1;
        l.listing.lineNumber = 2;
        Report(l);
        EXPECT_TRUE(l.progress.aborted);
    });
    EXPECT_EQ(Output(), kPageStart + kTitle + " a    1\r\n\r\nLines: 1    Identifiers: 2    Occurrences: 2    Procedures: 1\r\n");
}

} // namespace
