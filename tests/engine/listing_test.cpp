// The listing engine on the test machine. Four listings of tests/listings are made again on a
// lister set up by hand as the run set-up leaves it, but with stamp texts of a form of their
// own ("21 Dec 2026", "9:30 am") that no run makes, so a listing shows which text went where;
// they are checked against hand_set/<case>.lst (the whole program's own listings of them are
// checked in tests/listings). Long lines, an output naming the source and a printer that is
// out are whole runs of the program; the paging operations and the Esc check before the
// run are tested on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lister/page/paging.h"
#include "lister/lister.h"
#include "platform/machine.h"
#include "support/test_support.h"

using namespace lister;

namespace {

using namespace engine_test;
namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

const fs::path kListings = fs::path(__FILE__).parent_path().parent_path() / "listings";
const fs::path kHandSet = fs::path(__FILE__).parent_path() / "hand_set";

struct HandSetCase {
    const char* name;
    const char* source;
    void (*configure)(Lister&);
};

class HandSetListing : public ::testing::TestWithParam<HandSetCase> {};

// Set TAV_UPDATE_FIXTURES=1 to write hand_set/<case>.lst from the listing, then check it by hand.
TEST_P(HandSetListing, ListingMatchesByteForByte) {
    const HandSetCase& c = GetParam();
    const fs::path dir = kListings / c.name;
    TestMachine tm;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string relative = fs::relative(entry.path(), dir).string();
        // The files that describe the whole program's run are not files of this one.
        if (!entry.is_regular_file() || relative == "expected.lst" || relative == "command" || relative == "keys" ||
            relative == "clock" || relative == "stamp" ||
            relative == "TAV.PRN" || relative == "TAV.ID")
            continue;
        tm.WriteFile(relative, test_support::ReadHostFile(entry.path()));
    }
    auto l = std::make_unique<Lister>();
    EXPECT_EQ(RunEngine(tm, *l, [&](Lister& lister) {
                  SourceTexts(lister, c.source);
                  c.configure(lister);
              }),
              0);
    const std::string listing = tm.ReadFile("out.lst");
    const fs::path expected = kHandSet / (std::string(c.name) + ".lst");
    if (std::getenv("TAV_UPDATE_FIXTURES")) {
        test_support::WriteHostFile(expected, listing);
        GTEST_SKIP() << "wrote " << expected;
    }
    EXPECT_EQ(listing, test_support::ReadHostFile(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Listings, HandSetListing,
    ::testing::Values(
        // Numbered, 14-line pages ended by line ends, 32 columns of text: long lines cut at a
        // blank and carried over indented, tabs, an empty line, a header command in line 1.
        HandSetCase{"numbered_short_pages", "NUMBERED.PAS",
                    [](Lister& l) {
                        TaggedPrinter(l, 14, 41, 40);
                        l.options.numberLines = true;
                    }},
        // Plain text, form feeds, TAV.HDR with field macros on two lines and alternate sides,
        // PL in the source, "{.PA}" twice running and "{.CP n}".
        HandSetCase{"paging", "PAGING.PAS",
                    [](Lister& l) {
                        TaggedPrinter(l, 12, 51, 60);
                        l.texts.identification = "Team";
                        l.options.feedBlankPage = true;
                    }},
        // Include files two deep, one missing, an empty one; notes, marks, numbers running on.
        HandSetCase{"includes", "MAIN.PAS",
                    [](Lister& l) {
                        PlainPrinter(l);
                        l.options.numberLines = true;
                    }},
        // No TAV.PRN, no number columns: the default header and 66-line pages.
        HandSetCase{"plain", "PLAIN.PAS", [](Lister& l) { PlainPrinter(l); }}),
    [](const ::testing::TestParamInfo<HandSetCase>& p) { return std::string(p.param.name); });

// The whole program, with no TAV.PRN (79 columns) and an empty TAV.HDR (no header lines).
TEST(ListingTest, LongLinesAreListedWhole) {
    TestMachine tm;
    tm.WithoutShippedSettings();
    std::string longLine(300, 'a');
    tm.WriteFile("LONG.PAS", longLine + "\r\nnext\r\n");
    tm.WriteFile("TAV.HDR", "");
    tm.setup.arguments = {"long", "\"out.lst\"", "BAT"};
    EXPECT_EQ(tm.Run(ListerMain), 0);
    const std::string out = tm.ReadFile("out.lst");
    // 79 columns: pieces of 78, 78, 78 and 66 characters (cut hard, w - 1 kept), then "next".
    EXPECT_EQ(Count(out, std::string(78, 'a') + "\r\n"), 3u);
    EXPECT_NE(out.find("\r\n" + std::string(66, 'a') + "\r\nnext\r\n"), std::string::npos);
    EXPECT_EQ(Count(out, "a"), 300u);
}

// The whole program, the source named with its drive and the output in three other ways.
TEST(ListingTest, OutputNamingTheSourceIsRefused) {
    struct Case {
        const char* output;
        bool link;
    };
    for (Case c : {Case{"DEMO.PAS", false}, Case{"c:\\demo.pas", false}, Case{"OTHER.LST", true}}) {
        TestMachine tm;
        tm.WithoutShippedSettings();
        tm.WriteFile("DEMO.PAS", "program demo;\r\n");
        if (c.link) fs::create_symlink(fs::path(tm.Directory()) / "DEMO.PAS", fs::path(tm.Directory()) / "other.lst");
        // Not a batch run: yes to the summary, and the run ends with 0 after the refusal.
        tm.setup.arguments = {"c:\\demo.pas", "P", std::string("\"") + c.output + "\""};
        AnswerFeeder user("Y");
        EXPECT_EQ(tm.Run([&] {
                      platform::CurrentMachine().link.frontEnd = &user;
                      ListerMain();
                  }),
                  0)
            << c.output;
        EXPECT_EQ(tm.ReadFile("DEMO.PAS"), "program demo;\r\n") << c.output;
        EXPECT_NE(tm.Last().ScreenText().find("Output would overwrite DEMO.PAS"), std::string::npos) << c.output;
    }
}

TEST(ListingTest, EscBeforeTheRunOpensNothing) {
    TestMachine tm;
    tm.WriteFile("DEMO.PAS", "program demo;\r\n");
    tm.Type("\x1b");
    auto l = std::make_unique<Lister>();
    RunEngine(tm, *l, [](Lister& lister) {
        SourceTexts(lister, "DEMO.PAS");
        PlainPrinter(lister);
    });
    EXPECT_TRUE(l->progress.aborted);
    EXPECT_FALSE(tm.FileExists("out.lst"));
}

struct PagingCase {
    const char* line;
    int linesOnPage, bodyLines;
    bool newPage;
};

class PagingCommandsTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(PagingCommandsTest, NewPageWanted) {
    const PagingCase& c = GetParam();
    auto l = std::make_unique<Lister>();
    PageState page;
    page.linesOnPage = c.linesOnPage;
    EXPECT_EQ(PagingCommands(page, static_cast<uint8_t>(c.bodyLines), base::ShortString(c.line)), c.newPage);
}

INSTANTIATE_TEST_SUITE_P(Table, PagingCommandsTest,
                         ::testing::Values(PagingCase{"x {.PA} y", 3, 62, true},
                                           PagingCase{"{.CP5}", 58, 62, true},   // 4 lines left
                                           PagingCase{"{.CP5}", 57, 62, false},  // 5 left
                                           PagingCase{"{.CP 5}", 60, 62, false}, // blank: no digits
                                           PagingCase{"{.CPx}", 61, 62, false},
                                           PagingCase{"{.CP99999999}", 3, 62, false}, // not a 16-bit number
                                           PagingCase{"{.CP000000012}", 61, 62, false}, // 8 digits used
                                           PagingCase{"{.cp5}{.pa}", 61, 62, false},
                                           PagingCase{"{.CP1}{.PA}", 3, 62, true}));

struct EndPageCase {
    int pageControl;
    int linesWritten;
    const char* bytes;
};

TEST(PagingTest, EndPageFillsThePage) {
    for (EndPageCase c : {EndPageCase{12, 30, "\f"}, EndPageCase{10, 7, "\r\n\r\n\r\n"}, EndPageCase{10, 0, nullptr},
                          EndPageCase{10, -1, nullptr}, // no page started: as an empty one
                          EndPageCase{10, 15, "\r\n"}, EndPageCase{3, 1, "\r\n\r\n\r\n\r\n"}}) {
        TestMachine tm;
        auto l = std::make_unique<Lister>();
        tm.Run([&] {
            l->printer.settings.pageControl = static_cast<uint8_t>(c.pageControl);
            l->listingOutput.Create("PAGE.OUT");
            EndPage(l->Frame(), c.linesWritten);
            l->listingOutput.Close();
        });
        std::string expected = c.bytes ? c.bytes : "";
        if (!c.bytes)
            for (int i = 0; i < 10; ++i) expected += "\r\n";
        EXPECT_EQ(tm.ReadFile("page.out"), expected) << c.pageControl << " " << c.linesWritten;
    }
}

TEST(PagingTest, BodyNoLongerThanTheHeaderStillListsALineAPage) {
    // PL 3 with a one-line header: StartPage alone writes 3 lines. The first page holds only
    // its header, every later page one listing line, and the run comes to its end.
    TestMachine tm;
    tm.WriteFile("TAV.HDR", "{.H1L h}\r\n");
    tm.WriteFile("SHORT.PAS", "{.HPL3}\r\na\r\nb\r\n");
    auto l = std::make_unique<Lister>();
    RunEngine(tm, *l, [](Lister& lister) {
        SourceTexts(lister, "SHORT.PAS");
        PlainPrinter(lister);
        lister.printer.settings.pageControl = 8;
        lister.printer.settings.picaColumns = 3; // header lines of 2 columns
    });
    const std::string top = "\r\nh \r\n\r\n";
    const std::string expected = top + "\r\n\r\n\r\n\r\n\r\n" +              // 3 + 5 = 8 lines
                                 top + "{.HPL3}\r\n" + "\r\n\r\n\r\n\r\n" +  // 4 + 4
                                 top + "a\r\n" + "\r\n\r\n\r\n\r\n" + top + "b\r\n" + "\r\n\r\n\r\n\r\n";
    EXPECT_EQ(tm.ReadFile("out.lst"), expected);
    EXPECT_EQ(l->printer.bodyLines, 3);
}

// The whole program listing to PRN in a batch run, without TAV.PRN.
TEST(PagingTest, PrinterOutStopsTheRunAtTheFirstPageBoundary) {
    // The test machine has no printer: PRN opens, and every write fails. A source with a line
    // meets the failure at the page start, an empty one only at the page end.
    struct Case {
        const char* source;
        bool fromPageEnd;
    };
    for (Case c : {Case{"program demo;\r\n", false}, Case{"", true}}) {
        TestMachine tm;
        tm.WithoutShippedSettings();
        tm.WriteFile("DEMO.PAS", c.source);
        tm.setup.arguments = {"demo", "\"PRN\"", "BAT"};
        EXPECT_EQ(tm.Run(ListerMain), 1);
        const std::string row = tm.Row(13);
        EXPECT_NE(row.find("Printer's out"), std::string::npos) << row;
        EXPECT_EQ(row.find("Printer's out.") != std::string::npos, c.fromPageEnd) << row;
    }
}

} // namespace
