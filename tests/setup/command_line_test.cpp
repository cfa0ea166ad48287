// The command-line grammar, the quoted output name and the interplay of the option letters.
#include <cctype>
#include <string>
#include <vector>

#include "lister/setup/command_line.h"
#include "support/test_support.h"

using namespace lister;

namespace {

// The flags that are on, as letters: L M X O(cross-reference only) V P F B(batch) S(settled).
std::string FlagLetters(const Lister& lister) {
    // The letters are added in a fixed order, not as typed, so expected strings must follow it: L,
    // M, X, O, V, P, F, B, S.
    const ListOptions& o = lister.options;
    std::string letters;
    if (o.numberLines) letters += 'L';
    if (o.markKeyWords) letters += 'M';
    if (o.crossReference) letters += 'X';
    if (o.crossReferenceOnly) letters += 'O';
    if (o.plainText) letters += 'V';
    if (o.plainKeyWords) letters += 'P';
    if (o.feedBlankPage) letters += 'F';
    if (o.batchRun) letters += 'B';
    if (lister.flags.optionsSettled) letters += 'S';
    return letters;
}

// pageControl is input, not a result: it is set before the command line is read. The last three
// fields are what the run must leave, with flags in the form FlagLetters gives.
struct CommandLineCase {
    const char* what;
    std::vector<std::string> arguments;
    uint8_t pageControl;
    const char* fileToList;
    const char* outputName;
    const char* flags;
};


// X without L or M means cross-reference only. P switches off L and M but keeps X, V brings P and
// switches off X. So LPT1 without quotes gives L, then P clears it, and T and 1 are ignored: "PS".
// F counts only with page control 12 and does not settle the options by itself. Without its
// closing quote, "OUT.LST takes in the next parameter and becomes OUT.LSTL.
const CommandLineCase kCommandLines[] = {
    {"letters together", {"PROG", "LMX"}, 12, "C:PROG.PAS", "PRN", "LMXS"},
    {"letters apart", {"PROG", "L", "M", "X"}, 12, "C:PROG.PAS", "PRN", "LMXS"},
    {"letters behind slashes", {"PROG", "/L/M/X"}, 12, "C:PROG.PAS", "PRN", "LMXS"},
    {"lower case", {"prog", "lmx"}, 12, "C:PROG.PAS", "PRN", "LMXS"},
    {"quoted device then X", {"PROG", "\"LPT2\"", "X"}, 12, "C:PROG.PAS", "LPT2", "XOS"},
    {"file alone", {"PROG.PAS"}, 12, "C:PROG.PAS", "PRN", ""},
    {"P hides M", {"PROG", "PM"}, 12, "C:PROG.PAS", "PRN", "PS"},
    {"P keeps X", {"PROG", "XP"}, 12, "C:PROG.PAS", "PRN", "XPS"},
    {"V turns X off", {"PROG", "V", "X"}, 12, "C:PROG.PAS", "PRN", "VPS"},
    {"V keeps F", {"PROG", "VF"}, 12, "C:PROG.PAS", "PRN", "VPFS"},
    {"batch lists plain", {"PROG", "BAT"}, 12, "C:PROG.PAS", "PRN", "PBS"},
    {"batch with letters", {"PROG", "LM", "bat"}, 12, "C:PROG.PAS", "PRN", "LMBS"},
    {"quoted name alone", {"\"OUT.TXT\""}, 12, "", "OUT.TXT", ""},
    {"quoted name inside the file", {"PROG\"OUT\""}, 12, "C:PROG.PAS", "OUT", ""},
    {"unquoted device is letters", {"PROG", "LPT1"}, 12, "C:PROG.PAS", "PRN", "PS"},
    {"quoted name of 40 characters", {"PROG", "\"" + std::string(40, 'N') + "\"", "L"}, 12, "C:PROG.PAS",
     "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", "LS"},
    {"empty quotes", {"PROG", "\"\"", "L"}, 12, "C:PROG.PAS", "PRN", "LS"},
    {"F alone with form feed", {"PROG", "F"}, 12, "C:PROG.PAS", "PRN", "F"},
    {"F with line count", {"PROG", "F"}, 66, "C:PROG.PAS", "PRN", ""},
    {"F and L with line count", {"PROG", "FL"}, 66, "C:PROG.PAS", "PRN", "LS"},
    {"missing closing quote", {"PROG", "\"OUT.LST", "L"}, 12, "C:PROG.PAS", "OUT.LSTL", ""},
    {"other letters ignored", {"PROG", "QZ"}, 12, "C:PROG.PAS", "PRN", ""},
    {"option text cut at 128", {"PROG", std::string(128, 'Q'), "L"}, 12, "C:PROG.PAS", "PRN", ""},
    {"no parameters", {}, 12, "", "PRN", ""},
};

// The form Run takes directly, for tests that do not choose a page control of their own.
void ReadTheCommandLine(Lister& l) {
    ReadCommandLine(l.options, l.texts, l.flags, l.printer.settings.pageControl, l.End());
}

class CommandLine : public SetUpTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, SetsFileOutputAndOptions) {
    const CommandLineCase& c = GetParam();
    tm.setup.arguments = c.arguments;
    int code = Run([&](Lister& l) {
        // Must come before the read, because whether F is kept depends on it: 12 keeps it, 66
        // drops it.
        l.printer.settings.pageControl = c.pageControl;
        ReadCommandLine(l.options, l.texts, l.flags, l.printer.settings.pageControl, l.End());
    });
    // The exit code alone would not do, since a run aborted with Esc also ends with 0. Nothing
    // below is worth checking unless the read came back.
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(lister->texts.fileToList.Std(), c.fileToList);
    EXPECT_EQ(lister->texts.outputName.Std(), c.outputName);
    EXPECT_EQ(FlagLetters(*lister), c.flags);
}

std::string CaseName(const ::testing::TestParamInfo<CommandLineCase>& param) {
    std::string name;
    // Test names may not hold blanks, so only letters and digits are kept: "P hides M" becomes
    // PhidesM. Two cases must therefore differ in more than blanks or punctuation.
    for (char ch : std::string(param.param.what))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Grammar, CommandLine, ::testing::ValuesIn(kCommandLines), CaseName);

TEST_F(SetUpTest, OptionTextIsJoinedAndCut) {
    // The parameters are joined without a blank and put in upper case: 1 + 200 characters, of
    // which the first 128 stay, the L and 127 Qs.
    tm.setup.arguments = {"PROG", "l", std::string(200, 'q')};
    Run(ReadTheCommandLine);
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(lister->texts.optionText.Std(), "L" + std::string(127, 'Q'));
}

TEST_F(SetUpTest, EscTypedAheadAbortsBeforeAnythingIsAsked) {
    tm.setup.arguments = {"PROG", "L"};
    // The file to list exists, so the run cannot end for want of it; only the waiting key can stop
    // it.
    tm.WriteFile("prog.pas", "begin end.\r\n");
    tm.Type("\x1b");
    int code = Run(ReadTheCommandLine);
    EXPECT_FALSE(reachedEnd);
    EXPECT_EQ(code, 0);
    ExpectCentred(18, "That's it, then.");
}

TEST_F(SetUpTest, EscTypedAheadInBatchEndsWithOne) {
    tm.setup.arguments = {"PROG", "BAT"};
    // Ctrl-C, code 3, aborts like Esc, even with another key waiting in front of it. In a batch
    // run the exit code is 1 where an ordinary run gives 0.
    tm.Type("x\x03");
    EXPECT_EQ(Run(ReadTheCommandLine), 1);
    EXPECT_FALSE(reachedEnd);
}

// Each answer to the menu sets every flag afresh; only the command line makes a batch run.
TEST_F(SetUpTest, ParseOptionLettersStartsAfresh) {
    Run([](Lister& l) {
        // Set by hand, because the letters neither set nor clear it; it has to outlast every parse
        // below.
        l.options.batchRun = true;
        auto parse = [&l](const char* letters) {
            ParseOptionLetters(l.options, l.flags.optionsSettled, l.printer.settings.pageControl, letters);
        };
        parse("lmx");
        // Nothing of "lmx" may remain: V brings P, B is the batch run and S says the options are
        // settled.
        parse("v");
        EXPECT_EQ(FlagLetters(l), "VPBS");
        // No letter here is an option, so a batch run falls back on the plain listing and counts
        // as settled.
        parse("q");
        EXPECT_EQ(FlagLetters(l), "PBS"); // batch default
        l.options.batchRun = false;
        // Outside a batch run there is no such default, and F does not settle anything, so the S
        // of the parse before must be gone.
        parse("f");
        EXPECT_EQ(FlagLetters(l), "F");
    });
    EXPECT_TRUE(reachedEnd);
}

} // namespace
