// The dialogue: the file question, the confirmations, the option menu and the summary.
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "lister/setup/dialogue.h"
#include "support/test_support.h"

using namespace lister;

namespace {

// Looked for on row 10 as the sign that the dialogue has gone back to asking for a file, whether
// after a missing file, a directory or an N.
const char* const kFileQuestion = "What File do you want to list?";

// Runs the real RunSetUp with a chosen command line and scripted keys, then leaves the outcome to
// be read from the lister, the recorded screen, the tones and the console log. Each test starts
// with one known file, and the other fixtures here build on this one. When the scripted keys run
// out the next prompt gets Esc, so a script that stops short shows the screen at the prompt it
// reached.
class Dialogue : public SetUpTest {
protected:
    void SetUp() override {
        // The name on disk is lower case while the tests ask for PROG, so every run that finds
        // this file also depends on the lookup ignoring case.
        tm.WriteFile("prog.pas", "program p;\r\nbegin\r\nend.\r\n");
        // 21:05 is an evening time, so the 12-hour form has to turn it into "9:05 pm"; a morning
        // hour would not show the conversion.
        SetStamp("prog.pas", 2026, 12, 21, 21, 5, 0);
    }
    // Returns the exit code, which is 0 both for a finished dialogue and for one stopped at a
    // prompt. Only reachedEnd tells these two apart, so tests check it as well.
    int RunSetUpWith(std::vector<std::string> arguments, const std::string& keys) {
        tm.setup.arguments = std::move(arguments);
        answers = keys;
        return Run([](Lister& l) { RunSetUp(l.printer, l.reservedLines, l.options, l.texts, l.flags, l.End()); });
    }
};

TEST_F(Dialogue, NoParametersAsksForTheFileThenTheOptions) {
    // The keys in order: "prog" and Enter name the file, Y confirms it, "lm" and Enter answer the
    // menu, Y accepts the summary. The extension .PAS is added to the typed name.
    EXPECT_EQ(RunSetUpWith({}, "prog\rYlm\rY"), 0);
    ASSERT_TRUE(reachedEnd);
    const Lister& l = *lister;
    EXPECT_EQ(l.texts.fileToList.Std(), "C:PROG.PAS");
    EXPECT_EQ(l.texts.sourceDirectory.Std(), "C:");
    EXPECT_EQ(l.texts.fileTime.Std(), "9:05 pm");
    EXPECT_EQ(l.texts.fileDate.Std(), "Dec. 21, 2026");
    EXPECT_TRUE(l.options.numberLines);
    EXPECT_TRUE(l.options.markKeyWords);
    EXPECT_FALSE(l.options.crossReference);
    EXPECT_TRUE(l.flags.fileConfirmed);
    EXPECT_FALSE(l.flags.fileFromCommandLine);
    EXPECT_TRUE(l.flags.optionsSettled);
    // The print time keeps the 24-hour form and the print date is all digits, unlike the file's
    // stamp above.
    EXPECT_EQ(l.texts.printTime.Std(), "14:05");
    EXPECT_EQ(l.texts.printDate.Std(), "12/21/26");
    ExpectCentred(7, "C:PROG.PAS, Created 9:05 pm, Dec. 21, 2026");
    ExpectCentred(8, "Output will go to PRN");
    // The typed name, the Y of the file question, the letters, the Y of the summary.
    EXPECT_EQ(tm.Recorded().consoleLog, "progYlmY");
}

TEST_F(Dialogue, MissingFileSoundsTheAlarmAndAsksAgain) {
    EXPECT_EQ(RunSetUpWith({"NOPE"}, ""), 0);
    EXPECT_FALSE(reachedEnd);
    ExpectCentred(7, "Can't find NOPE.PAS");
    ExpectCentred(10, kFileQuestion);
    ExpectCentred(18, "That's it, then.");
    // ASSERT, not EXPECT, because the next line indexes the second tone and must not run when
    // fewer were sounded.
    ASSERT_EQ(ToneFrequencies(), (std::vector<uint16_t>{456, 362}));
    EXPECT_EQ(tm.Recorded().tones[1].durationMs, 400u);
}

TEST_F(Dialogue, AnswerNoToTheFileQuestionAsksForTheFileAgain) {
    RunSetUpWith({}, "prog\rN");
    EXPECT_FALSE(reachedEnd);
    ExpectCentred(10, kFileQuestion);
    ExpectBlank(11); // the "Listing: " question is gone
    EXPECT_EQ(tm.Recorded().consoleLog, "progN");
}

TEST_F(Dialogue, EnterConfirmsTheFileAndIsEchoedAsY) {
    RunSetUpWith({}, "prog\r\r");
    EXPECT_FALSE(reachedEnd); // ended by Esc at the menu
    EXPECT_TRUE(lister->flags.fileConfirmed);
    // Enter leaves no trace after the typed name, but as the answer to the confirmation it is
    // logged as the Y it stands for.
    EXPECT_EQ(tm.Recorded().consoleLog, "progY");
    ExpectAt(10, 23, "Options: L for Line Numbering");
}

TEST_F(Dialogue, LongNameShownInFullWhenConfirmed) {
    std::string deep = "abcdefgh/ijklmnop/qrstuvwx";
    tm.MakeDirectory(deep);
    tm.WriteFile(deep + "/prog.pas", "begin end.\r\n");
    RunSetUpWith({}, "abcdefgh\\ijklmnop\\qrstuvwx\\prog\r"); // then Esc
    // The whole message is 52 characters long, which still fits between the sides of the frame, so
    // the path is not shortened here.
    ExpectCentred(11, "Listing: C:ABCDEFGH\\IJKLMNOP\\QRSTUVWX\\PROG.PAS, OK? ");
}

// One printer setting and the rows it leads to. The F line takes row 13 when present and pushes
// the V line and the cursor down by one: V on 14 and cursor on 16 with it, 13 and 15 without.
struct MenuCase {
    uint8_t pageControl;
    int vanillaRow;
    int cursorRow;
};

class Menu : public Dialogue, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(Menu, ShowsTheFLineOnlyForFormFeeds) {
    const MenuCase& c = GetParam();
    WriteSettings(c.pageControl);
    RunSetUpWith({"PROG"}, "L"); // then Esc
    EXPECT_FALSE(reachedEnd);
    ExpectAt(10, 23, "Options: L for Line Numbering              ");
    ExpectAt(11, 29, "   M for Mark KeyWords               ");
    ExpectAt(12, 29, "   X for X-Ref (Cross-reference)     ");
    // The other case needs no check of its own: with 66 the V line is expected on row 13, where F
    // would have stood.
    if (c.pageControl == 12) ExpectAt(13, 29, "   F for Feed out a blank page       ");
    ExpectAt(c.vanillaRow, 29, "   V for Vanilla (plain text)        ");
    EXPECT_EQ(tm.Last().CharAt(c.cursorRow, 37), 'L'); // the typed letter stands at the cursor
    ExpectBlank(c.vanillaRow + 1);
}

INSTANTIATE_TEST_SUITE_P(PageControl, Menu, ::testing::Values(MenuCase{12, 14, 16}, MenuCase{66, 13, 15}));

TEST_F(Dialogue, FifthLetterEndsTheMenuAnswer) {
    // Five letters end the answer without Enter, and letters that mean nothing still use up
    // places: Q, Q, Q, L, M fill the five, so the Y already goes to the summary.
    RunSetUpWith({"PROG"}, "QQQLMY");
    ASSERT_TRUE(reachedEnd);
    EXPECT_TRUE(lister->options.numberLines);
    EXPECT_TRUE(lister->options.markKeyWords);
}

TEST_F(Dialogue, MenuWaitsAfterTheAnswer) {
    RunSetUpWith({"PROG"}, "L\rY");
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(tm.Last().pc.clockMs, 200u); // on the virtual clock: nothing else waits on this path
}

// One line of the summary: row, column and text.
using SummaryLine = std::tuple<int, int, std::string>;

// The letters typed at the menu and what the summary must then show. Only the rows listed are
// compared, so a case may leave out lines that another case covers. The question stands two rows
// below the last line of text: with LM that line is on row 13 and the question on row 15.
struct SummaryCase {
    const char* letters;
    std::vector<SummaryLine> lines;
    int questionRow;
};

// X alone gives a cross-reference without a listing, while X beside P or LM only adds a line to
// the description of the listing. F adds a line in each form, which moves the question down.
const SummaryCase kSummaries[] = {
    {"", // Enter alone: plain key words
     {{10, 24, "You want to list PROG.PAS and"},
      {11, 27, "P  Leave the key words plain"},
      {12, 27, "   NOT numbering the lines"}},
     14},
    {"V",
     {{10, 20, "You want to print PROG.PAS as plain text,"},
      {11, 20, "with no inclusions or cross-ref, & nothing"},
      {12, 20, "marked, numbered or counted."}},
     14},
    {"VF",
     {{10, 20, "You want to print PROG.PAS as plain text,"},
      {12, 20, "numbered or counted, but"},
      {14, 27, "F  Feed out a blank page first      "}},
     16},
    {"X",
     {{10, 23, "You want to cross-reference PROG.PAS"}, {11, 25, "without printing the source code"}},
     13},
    {"XF",
     {{10, 23, "You want to cross-reference PROG.PAS"},
      {11, 23, "without printing the source code and"},
      {12, 27, "F  Feed out a blank page first      "}},
     14},
    {"LM",
     {{11, 27, "M  Mark the key words"}, {12, 27, "L  Number the lines"}, {13, 27, "   & count B/E pairs"}},
     15},
    {"LMXF",
     {{11, 27, "M  Mark the key words"},
      {12, 27, "L  Number the lines"},
      {13, 27, "   & count B/E pairs"},
      {14, 27, "X  Cross-Reference the Identifiers  "},
      {15, 27, "F  Feed out a blank page first      "}},
     17},
    {"PX",
     {{11, 27, "P  Leave the key words plain"},
      {12, 27, "   NOT numbering the lines"},
      {13, 27, "X  Cross-Reference the Identifiers  "}},
     15},
};

class Summary : public Dialogue, public ::testing::WithParamInterface<SummaryCase> {
protected:
    void SetUp() override {
        // Writes PROG.PAS, which the test names on the command line; without it the run would stop
        // at the file question and never show a summary.
        Dialogue::SetUp();
        WriteSettings(12); // F needs a printer that feeds pages with form feeds
    }
};

TEST_P(Summary, DescribesTheRunInWords) {
    const SummaryCase& c = GetParam();
    RunSetUpWith({"PROG"}, std::string(c.letters) + "\r"); // then Esc at the question
    EXPECT_FALSE(reachedEnd);
    for (const auto& [row, column, text] : c.lines) ExpectAt(row, column, text);
    ExpectAt(c.questionRow, 24, "Is that correct? ");
}

INSTANTIATE_TEST_SUITE_P(Options, Summary, ::testing::ValuesIn(kSummaries));

TEST_F(Dialogue, SummaryShowsTheBareNameCut) {
    tm.MakeDirectory("sub");
    tm.WriteFile("sub/abcdefghijklmnopqrstuvwxyz.pas", "");
    // An option letter on the command line settles the options, so the run skips the menu and
    // stands at the summary when Esc comes.
    RunSetUpWith({"SUB\\abcdefghijklmnopqrstuvwxyz.pas", "L"}, "");
    // The confirmation keeps to the frame: the name gives way, the stamp stays whole.
    std::string stamp = ", Created " + lister->texts.fileTime.Std() + ", " + lister->texts.fileDate.Std();
    std::string name = "C:SUB\\ABCDEFGHIJKLMNOPQRSTUVWXYZ.PAS";
    // The message is held to 58 characters. With a 32-character stamp such as ", Created 9:05 pm,
    // Dec. 21, 2026", and 5 for "C:...", 21 remain for the end of the name:
    // "JKLMNOPQRSTUVWXYZ.PAS".
    ExpectCentred(7, "C:..." + name.substr(name.size() - (58 - stamp.size() - 5)) + stamp);
    // The summary cuts the bare name after 20 characters, here at the T, so the extension is lost
    // too.
    ExpectAt(10, 24, "You want to list ABCDEFGHIJKLMNOPQRST and");
}

// Names that do not fit are shortened in the middle, keeping the drive and the bare name;
// whatever the names, no message crosses the frame or leaves another's text beside it.
TEST_F(Dialogue, LongNamesStayInsideTheFrame) {
    std::string deep = "usr/share/fpcsrc/3.2.2/packages/fcl-base/src";
    tm.MakeDirectory(deep);
    tm.WriteFile(deep + "/inifiles.pp", "");
    // A parameter in quotes is taken as the output name, not as a file to list.
    std::string output = "\"" + std::string(38, 'o') + "\"";
    RunSetUpWith({"C:\\" + deep + "\\inifiles.pp", output}, "Y");
    std::string row7 = tm.Last().RowText(7);
    // Columns 9 and 69 hold the sides of the frame; a message that ran too wide would overwrite
    // one of them.
    EXPECT_EQ(row7.substr(9, 1), "\xBA");
    EXPECT_EQ(row7.substr(69, 1), "\xBA");
    EXPECT_NE(row7.find("C:\\USR\\...\\INIFILES.PP, Created "), std::string::npos) << row7;
    EXPECT_EQ(row7.substr(10, 1), " ");
}

TEST_F(Dialogue, NoToASettledSummaryConfirmsTheFileThenAsksTheOptions) {
    // N refuses the summary, Y confirms the file, "m" and Enter answer the menu, and the last Y
    // accepts the new summary.
    EXPECT_EQ(RunSetUpWith({"PROG", "L"}, "NYm\rY"), 0);
    ASSERT_TRUE(reachedEnd);
    EXPECT_FALSE(lister->flags.fileConfirmed); // only the file question's own answer counts
    EXPECT_TRUE(lister->options.markKeyWords);
    EXPECT_FALSE(lister->options.numberLines); // the menu's answer replaces the command line's
    EXPECT_EQ(tm.Recorded().consoleLog, "NYmY");
}

// A file asked for is confirmed already: a no to the summary goes straight to the menu.
TEST_F(Dialogue, NoToASettledSummaryAfterTheFileQuestionAsksOnlyTheOptions) {
    EXPECT_EQ(RunSetUpWith({"\"OUT\"", "L"}, "prog\rYNm\rY"), 0);
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(lister->texts.outputName.Std(), "OUT");
    EXPECT_TRUE(lister->options.markKeyWords);
    EXPECT_EQ(tm.Recorded().consoleLog, "progYNmY");
}

// With the file alone on the command line nothing looks at the keyboard before the menu, so
// letters typed ahead answer it.
TEST_F(Dialogue, KeysTypedAheadOfASingleParameterAnswerTheMenu) {
    // These keys are waiting before the run starts, and the script itself is empty, so anything
    // that read or dropped a key before the menu would make the answer go wrong.
    tm.Type("lm\rY");
    EXPECT_EQ(RunSetUpWith({"PROG"}, ""), 0);
    ASSERT_TRUE(reachedEnd);
    EXPECT_TRUE(lister->options.numberLines);
    EXPECT_TRUE(lister->options.markKeyWords);
}

// The file is confirmed only after the first no; the second goes straight back to the menu. Each
// menu answer replaces the one before, so of l, x and p only p is left at the end.
TEST_F(Dialogue, NoToTheSummaryConfirmsTheFileOnceThenLoops) {
    // Menu, no, the file question, menu, no, menu, yes.
    EXPECT_EQ(RunSetUpWith({"PROG"}, "l\rnYx\rnp\ry"), 0);
    ASSERT_TRUE(reachedEnd);
    EXPECT_TRUE(lister->options.plainKeyWords);
    EXPECT_FALSE(lister->options.crossReference);
    EXPECT_EQ(tm.Recorded().consoleLog, "lnYxnpy");
}

TEST_F(Dialogue, BatchRunAsksNothing) {
    EXPECT_EQ(RunSetUpWith({"PROG", "BAT"}, ""), 0);
    ASSERT_TRUE(reachedEnd);
    // BAT names no listing option, so the run falls back to plain key words, as Enter alone does
    // at the menu.
    EXPECT_TRUE(lister->options.plainKeyWords);
    ExpectCentred(7, "C:PROG.PAS, Created 9:05 pm, Dec. 21, 2026");
    ExpectBlank(8); // no output line in a batch run
    EXPECT_EQ(tm.Recorded().consoleLog, "");
}

TEST_F(Dialogue, BatchRunWithAMissingFileEndsWithoutTheQuestion) {
    // Nobody is there to give another name, so the run ends with exit code 1, where the same
    // mistake outside a batch run leads to the file question and code 0.
    EXPECT_EQ(RunSetUpWith({"NOPE", "BAT"}, ""), 1);
    EXPECT_FALSE(reachedEnd);
    ExpectCentred(11, "Can't find NOPE.PAS");
    ExpectBlank(10);
}

TEST_F(Dialogue, LongFileParameterIsClippedOnTheScreen) {
    std::string name = "SUB\\" + std::string(230, 'q') + ".PAS"; // the tail holds 255 at most
    EXPECT_EQ(RunSetUpWith({name, "BAT"}, ""), 1);
    EXPECT_FALSE(reachedEnd);
    EXPECT_EQ(lister->texts.fileToList.Std(), std::string(230, 'Q') + ".PAS"); // the bare name
    // Clipped to the same 58 characters: 11 for "Can't find ", 3 for the dots, 40 letters and 4
    // for the extension. The stored name above keeps its full length.
    ExpectCentred(11, "Can't find ..." + std::string(40, 'Q') + ".PAS");
}

struct AbortCase {
    const char* where;
    std::vector<std::string> arguments;
    const char* keys;
};

// Each script goes just far enough to stand at one prompt, then sends Esc or Ctrl-C. PROG with L
// starts at the summary, and an N there leads on to the file check.
const AbortCase kAborts[] = {
    {"file question", {}, "\x1b"},
    {"file question after letters", {}, "pro\x03"},
    {"file confirmation", {}, "prog\r\x1b"},
    {"option menu", {"PROG"}, "lm\x1b"},
    {"summary", {"PROG", "L"}, "\x1b"},
    {"summary by Ctrl-C", {"PROG", "L"}, "\x03"},
    {"file check after no", {"PROG", "L"}, "N\x1b"},
};

class Abort : public Dialogue, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(Abort, StopKeyEndsTheRun) {
    const AbortCase& c = GetParam();
    EXPECT_EQ(RunSetUpWith(c.arguments, c.keys), 0);
    EXPECT_FALSE(reachedEnd);
    ExpectCentred(18, "That's it, then.");
    ExpectCentred(19, "Signing Off.");
}

INSTANTIATE_TEST_SUITE_P(Prompts, Abort, ::testing::ValuesIn(kAborts));

// A name that is not a readable file is "not found", whatever it is.
TEST_F(Dialogue, DirectoryIsNotAFile) {
    // The directory carries the extension, so the lookup for SRC.PAS does meet an entry of that
    // name and has to refuse it for its kind.
    tm.MakeDirectory("src.pas");
    RunSetUpWith({"SRC"}, "");
    ExpectCentred(7, "Can't find SRC.PAS");
    ExpectCentred(10, kFileQuestion);
}

TEST_F(Dialogue, UnreadableFileIsNotFound) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    tm.WriteFile("secret.pas", "begin end.\r\n");
    chmod((tm.Directory() + "/secret.pas").c_str(), 0);
    RunSetUpWith({"SECRET", "BAT"}, "");
    ExpectCentred(11, "Can't find SECRET.PAS");
}

TEST_F(Dialogue, EmptyAndBinaryFilesAreListed) {
    tm.WriteFile("empty.pas", "");
    // The length is given because the data starts with a zero byte: built from the literal alone,
    // the string would end there and the file would be empty.
    tm.WriteFile("bin.pas", std::string("\x00\x01\xff\x1a\r\n\x7f", 7));
    for (const char* name : {"EMPTY", "BIN"}) {
        RunSetUpWith({name, "BAT"}, "");
        EXPECT_TRUE(reachedEnd) << name;
        EXPECT_TRUE(lister->flags.fileToListFound) << name;
    }
}

TEST_F(Dialogue, FileFoundOnThePath) {
    tm.MakeDirectory("bin");
    tm.WriteFile("bin/tool.pas", "begin end.\r\n");
    // The test directory plays the root of drive C:, so its bin is reported as C:\BIN\. A file
    // from the current directory gets the bare "C:" instead.
    tm.setup.environment = {"PATH=" + tm.Directory() + "/bin"};
    RunSetUpWith({"TOOL", "BAT"}, "");
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(lister->texts.fileToList.Std(), "C:\\BIN\\TOOL.PAS");
    EXPECT_EQ(lister->texts.sourceDirectory.Std(), "C:\\BIN\\");
}

} // namespace
