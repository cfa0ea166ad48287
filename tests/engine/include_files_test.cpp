// Include directives in whole listings: where files are found, what is refused, the notes,
// and bad directives that must neither loop nor stop the listing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

using namespace engine_test;

// One row of the table: the files to lay out on the test machine, the texts the listing must and
// must not hold, and the message left on the screen.
struct IncludeCase {
    // It becomes the end of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    // There must be at least one entry, because the test takes the first as the source. Paths use
    // forward slashes. The text "<dir>" makes a directory of that name instead of a file.
    std::vector<std::pair<std::string, std::string>> files; // relative path, text; the first is listed
    // Each text is looked for by itself, so their order is not checked. A leading line number or a
    // closing "\r\n" is what ties a text to its place, as in "    3  after\r\n".
    std::vector<const char*> present;                       // in the listing
    std::vector<const char*> absent;
    // Each message on this row replaces the one before, so this is the last message of the run. In
    // PasThenIncThenPp that is the failure for D.INC, not the three files included before it.
    const char* row12; // screen row 12 contains this (nullptr: not checked)
    // When set, "{$IPART}" counts as a directive; NotDirectives has the same text listed as a
    // plain line without it. It stands last with a default so that the other rows can leave it
    // out.
    bool olderDialect = false;
};

class IncludeTest : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeTest, Listing) {
    const IncludeCase& c = GetParam();
    TestMachine tm;
    // The search path is a host directory and is set before the run starts. Only
    // OnThePathWithPasAdded has a file there, which lies neither beside the source nor in the
    // current directory.
    tm.setup.environment = {"PATH=" + tm.Directory() + "/lib"};
    tm.MakeDirectory("lib");
    for (const auto& [path, text] : c.files) {
        if (std::string(text) == "<dir>")
            tm.MakeDirectory(path);
        else
            tm.WriteFile(path, text);
    }
    auto l = std::make_unique<Lister>();
    int code = RunEngine(tm, *l, [&](Lister& lister) {
        std::string name = c.files.front().first;
        // The table's host path becomes the form the lister is given: "SRC/MAIN.PAS" turns into
        // "SRC\MAIN.PAS".
        for (char& ch : name)
            if (ch == '/') ch = '\\';
        SourceTexts(lister, name.c_str());
        // This must follow SourceTexts, which sets the directory to "C:\". Without it PART.INC,
        // which lies only in SRC, would not be found in the case InSourceDirectory.
        lister.texts.sourceDirectory = "C:\\SRC\\";
        lister.olderDialect = c.olderDialect;
        PlainPrinter(lister);
        lister.options.numberLines = true;
    });
    // A missing file or a refused include still ends the run with 0; such cases are told apart
    // only by the notes and the screen.
    EXPECT_EQ(code, 0);
    const std::string out = tm.ReadFile("out.lst");
    for (const char* text : c.present) EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    // The whole listing is searched, source lines and notes alike, so an absent text must not
    // occur in a directive that is itself listed.
    for (const char* text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << text << "\n" << out;
    if (c.row12) {
        EXPECT_NE(tm.Row(12).find(c.row12), std::string::npos) << tm.Row(12);
    }
}

// Line i of a chain file Ln includes L(n+1); the files are L1.PAS .. L8.PAS.
std::vector<std::pair<std::string, std::string>> ChainFiles() {
    // Entry i of both vectors describes the same file, so they must be added to in pairs. Entry 0
    // is the main source, which has to come first in the result.
    static std::vector<std::string> texts;
    static std::vector<std::string> names;
    // The vectors outlive the call, so without this check a second call would add every file
    // again.
    if (texts.empty()) {
        texts.push_back("{$I L1}\r\nmain end\r\n");
        names.push_back("SRC/MAIN.PAS");
        for (int i = 1; i <= 8; ++i) {
            texts.push_back("{$I L" + std::to_string(i + 1) + "}\r\nlevel " + std::to_string(i) + "\r\n");
            names.push_back("L" + std::to_string(i) + ".PAS");
        }
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t i = 0; i < texts.size(); ++i) files.emplace_back(names[i], texts[i]);
    return files;
}

// The expected line numbers count each directive as a line of its own, so after an empty include
// the next line is 2. Files that include themselves or each other are stopped by the depth limit
// alone. An extension is added only to a name without one: B falls back to B.INC, but D.INC is not
// tried as D.PP.
INSTANTIATE_TEST_SUITE_P(
    Table, IncludeTest,
    ::testing::Values(
        IncludeCase{"InSourceDirectory",
                    {{"SRC/MAIN.PAS", "{$I NOWHERE\\PART.INC}\r\nafter\r\n"}, {"SRC/PART.INC", "in part\r\n"}},
                    {"<=== Including PART.INC *", "    2  in part", "<=== Finished PART.INC *", "    3  after\r\n"},
                    {},
                    "Including C:\\SRC\\PART.INC"},
        IncludeCase{"OnThePathWithPasAdded",
                    {{"SRC/MAIN.PAS", "{$I LIBPART}\r\n"}, {"lib/LIBPART.PAS", "from the library\r\n"}},
                    {"<=== Including LIBPART *", "from the library"},
                    {},
                    "Including"},
        IncludeCase{"NotFound",
                    {{"SRC/MAIN.PAS", "{$I GHOST}\r\nnext\r\n"}},
                    {"<=== Couldn't find it.", "    2  next\r\n"},
                    {"*\r\n"},
                    "Can't find C:GHOST.PAS"},
        IncludeCase{"SevenDeepRefused", ChainFiles(),
                    {"<=== Including L6 ******", "<=== Too many includes.  Can't include it.******", "level 6",
                     "<=== Finished L1 *\r\n   14  main end"},
                    {"level 7", "Including L7"},
                    "Too many Include files"},
        IncludeCase{"ItselfEndsAtTheLimit",
                    {{"SRC/SELF.PAS", "{$I SRC\\SELF}\r\nline\r\n"}},
                    {"<=== Too many includes.  Can't include it.******"},
                    {},
                    nullptr},
        IncludeCase{"EachOtherEndsAtTheLimit",
                    {{"SRC/A.PAS", "{$I B}\r\n"}, {"SRC/B.PAS", "{$I A}\r\n"}},
                    {"<=== Too many includes."},
                    {},
                    nullptr},
        IncludeCase{"LastLineSwitchIsFinished",
                    {{"SRC/MAIN.PAS", "{$I PART}\r\nnext\r\n"}, {"PART.PAS", "x\r\n{$I+}\r\n"}},
                    {"{$I+}", "<=== Finished PART *\r\n", "    4  next\r\n"},
                    {},
                    nullptr},
        IncludeCase{"LastLineDirectiveNotFound",
                    {{"SRC/MAIN.PAS", "{$I PART}\r\nnext\r\n"}, {"PART.PAS", "{$I GHOST}\r\n"}},
                    {"<=== Couldn't find it.\r\n", "    3  next\r\n"},
                    {"Finished"},
                    nullptr},
        IncludeCase{"DirectoryIsNotAFile",
                    {{"SRC/MAIN.PAS", "{$I DIRX.PAS}\r\nnext\r\n"}, {"SRC/DIRX.PAS", "<dir>"}, {"DIRX.PAS", "<dir>"}},
                    {"<=== Couldn't find it.", "next"},
                    {},
                    "Can't find"},
        IncludeCase{"EmptyFileNoNote",
                    {{"SRC/MAIN.PAS", "{$I EMPTY}\r\nnext\r\n"}, {"EMPTY.PAS", ""}},
                    {"<=== Including EMPTY *\r\n", "    2  next\r\n"},
                    {"Finished"},
                    nullptr},
        IncludeCase{"NotDirectives",
                    {{"SRC/MAIN.PAS", " {$I PART}\r\n{$I+}\r\n{$I-}\r\n{$IPART}\r\n{$I PART\r\n"}, {"PART.PAS", "part\r\n"}},
                    {" {$I PART}\r\n", "{$IPART}\r\n", "{$I PART\r\n"},
                    {"<==="},
                    nullptr},
        IncludeCase{"EitherCaseAndTheLongForm",
                    {{"SRC/MAIN.PAS", "{$i part.inc}\r\n{$INCLUDE more.inc}\r\n{$Include   third.inc}\r\n{$INCLUDEX}\r\n{$i+}\r\n"},
                     {"PART.INC", "one\r\n"}, {"MORE.INC", "two\r\n"}, {"THIRD.INC", "three\r\n"}},
                    {"<=== Including PART.INC *", "<=== Including MORE.INC *", "<=== Including THIRD.INC *", "one", "two",
                     "three", "    7  {$INCLUDEX}\r\n", "    8  {$i+}\r\n"},
                    {},
                    nullptr},
        IncludeCase{"PasThenIncThenPp",
                    {{"SRC/MAIN.PAS", "{$I A}\r\n{$I B}\r\n{$I C}\r\n{$I D.INC}\r\n"}, {"A.PAS", "a pas\r\n"},
                     {"A.INC", "a inc\r\n"}, {"B.INC", "b inc\r\n"}, {"B.PP", "b pp\r\n"}, {"C.PP", "c pp\r\n"},
                     {"D.PP", "d pp\r\n"}},
                    {"a pas", "b inc", "c pp", "<=== Couldn't find it."},
                    {"a inc", "b pp", "d pp"},
                    "Can't find C:D.INC"},
        IncludeCase{"LongLastLineFinishesTheFile",
                    {{"SRC/MAIN.PAS", "{$I PART}\r\nnext\r\n"},
                     {"PART.PAS", "x\r\n" + std::string(400, 'w') + " LASTWORD\r\n"}},
                    // The note stands on the piece in which the end of the file was read.
                    {"www <=== Finished PART *\r\n", " LASTWORD\r\n    4  next\r\n"},
                    {},
                    nullptr},
        IncludeCase{"LongDirectiveLineLastOfTheFile",
                    {{"SRC/MAIN.PAS", "{$I PART}\r\nnext\r\n"}, {"INNER.PAS", "inner\r\n"},
                     {"PART.PAS", "{$I INNER}" + std::string(300, ' ') + "TAIL\r\n"}},
                    {"<=== Including INNER **", "TAIL", "inner", "<=== Finished INNER **", "    4  next\r\n"},
                    {},
                    nullptr},
        IncludeCase{"WithoutBlankInOlderDialect",
                    {{"SRC/MAIN.PAS", "{$IPART}\r\n"}, {"PART.PAS", "part\r\n"}},
                    {"<=== Including PART *", "part"},
                    {},
                    nullptr,
                    true}),
    [](const ::testing::TestParamInfo<IncludeCase>& p) { return std::string(p.param.name); });

// A longer message followed by a shorter one, since only that order can leave remains of the first
// on the row.
TEST(IncludeTest, EachRow12MessageReplacesTheLastCentred) {
    TestMachine tm;
    // PART.INC is found in the source directory and gives the longer message. X exists under no
    // extension, and the message for it names X.PAS.
    tm.WriteFile("SRC/MAIN.PAS", "{$I PART.INC}\r\n{$I X}\r\n");
    tm.WriteFile("SRC/PART.INC", "in part\r\n");
    auto l = std::make_unique<Lister>();
    RunEngine(tm, *l, [](Lister& lister) {
        SourceTexts(lister, "SRC\\MAIN.PAS");
        lister.texts.sourceDirectory = "C:\\SRC\\";
        PlainPrinter(lister);
    });
    // "Including C:\SRC\PART.INC" (25 characters) came first and reached further on both
    // sides; "Can't find C:X.PAS" (18) starts at column 41 - 9, the rest of 12..69 is blank.
    const std::string row = tm.Row(12) + std::string(80, ' ');
    // The 20 blanks, 18 characters and 20 blanks make up the 58 columns from 12 to 69, so anything
    // left of the longer message breaks the match. The 80 blanks added to the row keep the cut at
    // its full length even if the row comes back short.
    EXPECT_EQ(row.substr(11, 58), std::string(20, ' ') + "Can't find C:X.PAS" + std::string(20, ' ')) << tm.Row(12);
}

TEST(IncludeTest, UnreadableFileIsNotFound) {
    // Root can open a file whatever its mode, so the include would succeed and the test would
    // fail.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    TestMachine tm;
    tm.WriteFile("SRC/MAIN.PAS", "{$I SECRET}\r\n");
    tm.WriteFile("SECRET.PAS", "hidden\r\n");
    // The mode is taken away only after the file is written. The file still exists, so the test
    // covers a failure to open it, not a missing name.
    chmod((tm.Directory() + "/SECRET.PAS").c_str(), 0);
    auto l = std::make_unique<Lister>();
    RunEngine(tm, *l, [](Lister& lister) {
        // The source directory stays "C:\", where SECRET.PAS lies, so the search does come upon
        // the file and its mode is what stops it.
        SourceTexts(lister, "SRC\\MAIN.PAS");
        PlainPrinter(lister);
    });
    // The note is the same as for a file that does not exist.
    EXPECT_NE(tm.ReadFile("out.lst").find("<=== Couldn't find it."), std::string::npos);
}

} // namespace
