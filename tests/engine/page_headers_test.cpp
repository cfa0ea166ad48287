// Header commands and the composition of header lines, on a lister built by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "lister/page/page_headers.h"

using namespace lister;

namespace {

using namespace engine_test;

// Checks how header commands set in a source line or template turn into header lines of a fixed
// width, and how the same commands change page length and tab size. The tests build a lister by
// hand, pass commands to HeaderCommands or SetUpHeaders through the Headers view, and then compose
// a line and compare it with the exact text. Commands act on state kept in the lister, so the page
// number has to be set before them when it decides what they reach, and set again before composing
// when the line prints it.
std::unique_ptr<Lister> HeaderLister(int pica = 31) {
    auto l = std::make_unique<Lister>();
    PlainPrinter(*l);
    // A header line is one column narrower than this number, so 31 gives the 30 columns of the
    // command table and 61 the 60 that Spread fills.
    l->printer.settings.picaColumns = static_cast<uint8_t>(pica);
    SourceTexts(*l, "A.PAS");
    l->texts.identification = "Ann";
    return l;
}

// What the header commands of a run reach: its page, page length, tab size and texts.
PageHeaders Headers(Lister& l) { return {l.listing.page, l.printer.bodyLines, l.tabSize, l.texts}; }

base::ShortString Composed(const Lister& l, HeaderVariant variant, int line) {
    return ComposeHeaderLine(l.listing.page, l.printer.settings.picaColumns, variant, line);
}

// The page on which commands are met and the page composed are kept apart because each affects the
// result: the first decides which variant a definition reaches, the second what # prints and,
// after .HA, which side each text takes.
struct CommandCase {
    const char* name;
    std::vector<const char*> lines; // given to HeaderCommands in order, on page pageNumber
    int pageNumber;                 // when the commands are met
    int printedPage;                // the page composed
    int variant, line;              // variant: 0 first page, 1 later pages
    const char* expected;           // 30 columns
    int lastUsed;                   // LastUsedHeaderLine of that variant
};

// The instantiation below puts its prefix before this suite name, so the plain TEST cases sharing
// the name run as a separate suite without a parameter.
class HeaderCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(HeaderCommandTest, ComposedLine) {
    const CommandCase& c = GetParam();
    auto l = HeaderLister();
    l->listing.page.pageNumber = c.pageNumber;
    for (const char* text : c.lines) HeaderCommands(Headers(*l), base::ShortString(text));
    l->listing.page.pageNumber = c.printedPage;
    // The table's 0 and 1 are cast straight to HeaderVariant, so the rows depend on the order of
    // its values.
    EXPECT_EQ(Composed(*l, static_cast<HeaderVariant>(c.variant), c.line).Std(), c.expected);
    EXPECT_EQ(LastUsedHeaderLine(l->listing.page, static_cast<HeaderVariant>(c.variant)), c.lastUsed);
}

// On page 1 the first definition of a part serves both variants and a second replaces it on later
// pages only; from page 2 on, definitions leave the first page alone. Parts overlap by a fixed
// rule: XY, centred in 30 columns, starts at column 15 and covers the o of the left text. A right
// text that is too long loses its beginning: of its 36 characters the last 26 remain beside LEFT.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderCommandTest,
    ::testing::Values(
        CommandCase{"LeftAndRight", {"{.H1L left}{.H1R Page #}"}, 1, 7, 1, 1, "left                    Page 7", 1},
        CommandCase{"CentreOverParts", {"{.H1L abcdefghijklmno}", "{.H1C XY}"}, 1, 1, 0, 1,
                    "abcdefghijklmnXY              ", 1},
        CommandCase{"Macros", {"{.H1L .Fn .Fd}{.H2R .Pt .Id!}"}, 1, 1, 0, 2, "                  9:30 am Ann!", 2},
        CommandCase{"MoreMacros", {"{.H1L .Ft/.Pd}"}, 1, 1, 0, 1, "2:05 pm/22 Dec 2026           ", 1},
        CommandCase{"SecondDefinitionLaterOnly", {"{.H1L one}", "{.H1L two}"}, 1, 1, 0, 1,
                    "one                           ", 1},
        CommandCase{"SecondDefinitionOnLater", {"{.H1L one}", "{.H1L two}"}, 1, 2, 1, 1,
                    "two                           ", 1},
        CommandCase{"DuringListingLaterOnly", {"{.H2L new}"}, 2, 1, 0, 2, "                              ", 0},
        CommandCase{"LineThreeAlone", {"{.H3C mid}"}, 1, 1, 0, 1, "                              ", 3},
        CommandCase{"DigitAboveFiveIsFive", {"{.H7R end}"}, 1, 1, 0, 5, "                           end", 5},
        CommandCase{"Ignored", {"{.H0L a}{.H1X b}{.h1L c}{.HZ}{.H1}"}, 1, 1, 0, 1, "                              ", 0},
        CommandCase{"NoClosingBrace", {"{.H1L open to the end"}, 1, 1, 0, 1, "open to the end               ", 1},
        CommandCase{"EmptyTextUnused", {"{.H1L x}{.H1L }"}, 1, 2, 1, 1, "                              ", 0},
        CommandCase{"NoHeader", {"{.H1L x}{.HN}"}, 1, 1, 0, 1, "                              ", 0},
        CommandCase{"LineNotUsed", {"{.H1L x}{.H2L y}{.H2N}"}, 1, 2, 1, 2, "                              ", 1},
        CommandCase{"PageNumberInEveryPart", {"{.H1L #}{.H1C -#-}{.H1R ##}"}, 1, 12, 1, 1,
                    "12           -12-         1212", 1},
        CommandCase{"AlternateEvenPage", {"{.HA}{.H1L left}{.H1R right}"}, 1, 2, 1, 1,
                    "right                     left", 1},
        CommandCase{"AlternateOddPage", {"{.HA}{.H1L left}{.H1R right}"}, 1, 3, 1, 1,
                    "left                     right", 1},
        CommandCase{"RightTooLong", {"{.H1L LEFT}{.H1R 0123456789abcdefghijklmnopqrstuvwxyz}"}, 1, 1, 0, 1,
                    "LEFTabcdefghijklmnopqrstuvwxyz", 1}),
    [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

TEST(HeaderCommandTest, LeftCutFromItsEndWithoutRight) {
    // Ten columns are left for a centre text of 18 characters, so it starts four columns before
    // the line: 0123 and efgh fall off, and the rest hides the left text completely.
    auto l = HeaderLister(11);
    HeaderCommands(Headers(*l), "{.H1L 0123456789abc}{.H1C 0123456789abcdefgh}");
    // The centre is wider than the line: only what falls on columns 1..10 is kept.
    EXPECT_EQ(Composed(*l, HeaderVariant::FirstPage, 1).Std(), "456789abcd");
}

// A printer of no pica columns gives the widest header line the text holds: 255 columns.
TEST(HeaderCommandTest, WidestLineHoldsEveryPart) {
    auto l = HeaderLister(0);
    HeaderCommands(Headers(*l), "{.H1L left}{.H1C [#]}{.H1R right}");
    // Set after the commands, which shows that # is replaced when the line is composed and not
    // when it is defined.
    l->listing.page.pageNumber = 7;
    std::string expected = "left" + std::string(255 - 9, ' ') + "right";
    // The centre text is three characters once # has become 7, so (255 - 3) / 2 = 126 columns
    // stand before it.
    expected.replace(126, 3, "[7]");
    EXPECT_EQ(Composed(*l, HeaderVariant::FirstPage, 1).Std(), expected);
}

// The file to list is named as it was found (with its directories); the headers show its
// bare name, in the default header and in the .Fn macro alike.
TEST(HeaderCommandTest, FileNamedByItsBareName) {
    TestMachine tm;
    tm.WriteFile("A.PAS", "x\r\n");
    auto l = HeaderLister(61);
    // Only the name shown in headers has directories; the file opened below is still A.PAS.
    l->texts.fileToList = "C:\\SRC\\A.PAS";
    tm.Run([&] {
        platform::TextFile source;
        source.OpenRead("A.PAS");
        SetUpHeaders(Headers(*l), false, false, source);
        source.Close();
    });
    EXPECT_EQ(Composed(*l, HeaderVariant::FirstPage, 1).Std().substr(0, 18), "File: A.PAS  [Ann]");
    HeaderCommands(Headers(*l), "{.H2L (.Fn)}");
    EXPECT_EQ(Composed(*l, HeaderVariant::FirstPage, 2).Std().substr(0, 7), "(A.PAS)");
}

struct SetUpCase {
    const char* name;
    // A null pointer and an empty string are different cases: without the file the default header
    // is set up, while an empty file replaces it with no header at all.
    const char* headerFile; // TAV.HDR, or nullptr for none
    const char* source;
    bool plainText, crossReferenceOnly;
    std::string firstPageLine1, laterPageLine1; // 60 columns
    int lastUsedFirst, lastUsedLater;
};

// The two texts together must not exceed 60 characters, or the unsigned subtraction wraps to a
// huge count. The longest pair in the table is 32 and 20, leaving 8 blanks.
std::string Spread(const std::string& left, const std::string& right) {
    return left + std::string(60 - left.size() - right.size(), ' ') + right;
}

class SetUpHeadersTest : public ::testing::TestWithParam<SetUpCase> {};

// SetUpHeaders reads commands from the head of the open source, so the test reads a line
// afterwards to prove that the file is back at its start.
TEST_P(SetUpHeadersTest, TemplateThenHeadOfTheSource) {
    const SetUpCase& c = GetParam();
    TestMachine tm;
    if (c.headerFile) tm.WriteFile("TAV.HDR", c.headerFile);
    tm.WriteFile("A.PAS", c.source);
    auto l = HeaderLister(61);
    base::ShortString first;
    tm.Run([&] {
        platform::TextFile source;
        source.OpenRead("A.PAS");
        SetUpHeaders(Headers(*l), c.plainText, c.crossReferenceOnly, source);
        source.ReadLine(first); // the listing starts again at line 1
        source.Close();
    });
    EXPECT_EQ(first.Std(), std::string(c.source).substr(0, std::string(c.source).find('\r')));
    EXPECT_EQ(Composed(*l, HeaderVariant::FirstPage, 1).Std(), c.firstPageLine1);
    // Needed before the later line is composed, since the default header prints the page number
    // there, where the first page has date and time.
    l->listing.page.pageNumber = 2;
    EXPECT_EQ(Composed(*l, HeaderVariant::LaterPages, 1).Std(), c.laterPageLine1);
    EXPECT_EQ(LastUsedHeaderLine(l->listing.page, HeaderVariant::FirstPage), c.lastUsedFirst);
    EXPECT_EQ(LastUsedHeaderLine(l->listing.page, HeaderVariant::LaterPages), c.lastUsedLater);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetUpHeadersTest,
    ::testing::Values(
        SetUpCase{"DefaultWithoutTemplate", nullptr, "x\r\n", false, false,
                  Spread("File: A.PAS  [Ann]", "2:05 pm, 21 Dec 2026"), Spread("File: A.PAS  [Ann]", "Page 2"), 1, 1},
        SetUpCase{"DefaultForTheReportAlone", nullptr, "x\r\n", false, true,
                  Spread("Cross-Reference of: A.PAS  [Ann]", "2:05 pm, 21 Dec 2026"),
                  Spread("Cross-Reference of: A.PAS  [Ann]", "Page 2"), 1, 1},
        SetUpCase{"TemplateWithoutCommands", "just a note\r\n", "x\r\n", false, false, Spread("", ""),
                  Spread("", ""), 0, 0},
        SetUpCase{"EmptyTemplate", "", "x\r\n", false, false, Spread("", ""), Spread("", ""), 0, 0},
        // The head of the source counts up to its first line without a command.
        SetUpCase{"SourceHeadAfterTemplate", "{.H1L hdr}\r\n", "{.H1R src}\r\n{.H2L two}\r\nplain\r\n{.H3L no}\r\n",
                  false, false, Spread("hdr", "src"), Spread("hdr", "src"), 2, 2},
        SetUpCase{"PlainTextIgnoresTheSource", "{.H1L hdr}\r\n", "{.H1R src}\r\n{.H2L two}\r\n", true, false,
                  Spread("hdr", ""), Spread("hdr", ""), 1, 1}),
    [](const ::testing::TestParamInfo<SetUpCase>& p) { return std::string(p.param.name); });

struct NumberCase {
    const char* command;
    int bodyLines, tabSize;
};

class PageSettingCommandTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PageSettingCommandTest, PageLengthAndTabSize) {
    const NumberCase& c = GetParam();
    auto l = HeaderLister();
    HeaderCommands(Headers(*l), base::ShortString(c.command));
    EXPECT_EQ(l->printer.bodyLines, c.bodyLines);
    EXPECT_EQ(l->tabSize, c.tabSize);
}

// The rows with 62 and 8 show the values standing before the command, which a missing, non-numeric
// or far too long number leaves alone. Smaller excesses are reduced modulo 256: 300 gives 44, and
// a tab size of 256 gives 0.
INSTANTIATE_TEST_SUITE_P(Table, PageSettingCommandTest,
                         ::testing::Values(NumberCase{"{.HPL40}", 40, 8}, NumberCase{"{.HPL300}", 44, 8},
                                           NumberCase{"{.HPL}", 62, 8}, NumberCase{"{.HPL0}", 62, 8},
                                           NumberCase{"{.HPLx}", 62, 8}, NumberCase{"{.HP40}", 62, 8},
                                           NumberCase{"{.HPL99999999999999999999999}", 62, 8},
                                           NumberCase{"{.HT4}", 62, 4}, NumberCase{"{.HT}", 62, 8},
                                           NumberCase{"{.HT256}", 62, 0},
                                           NumberCase{"{.HT999999999999999999999999999}", 62, 8},
                                           NumberCase{"{.HPL20}{.HT3}", 20, 3}));

} // namespace
