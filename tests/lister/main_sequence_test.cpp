// The lister's main sequence as a whole program: the stop for missing printer settings
// before any output exists, a numbered listing without settings, Esc typed ahead, the end
// of the run with the printer's codes, and the exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lister/lister.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/test_machine.h"
#include "support/test_support.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;

const char* const Source = "program Demo;\r\nbegin\r\n  writeln('hi')\r\nend.\r\n";



struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    bool withSettings;
    int exitCode;
    bool outputWritten;
    std::vector<std::pair<int, std::string>> rows;
};

class MainSequenceTest : public ::testing::TestWithParam<RunCase> {};

const std::pair<int, std::string> NoSettings1{10, "Can't continue"};
const std::pair<int, std::string> NoSettings2{12, "Error reading TAV.PRN"};
const std::pair<int, std::string> NoSettings3{13, "Can't find it on path"};
const std::pair<int, std::string> Done{10, "Done.  DEMO.PAS sent to OUT.LST."};
const std::pair<int, std::string> Stopped{18, "That's it, then."};
const std::pair<int, std::string> SigningOff{19, "Signing Off."};

TEST_P(MainSequenceTest, Run) {
    const RunCase& c = GetParam();
    TestMachine tm;
    tm.setup.arguments = c.arguments;
    tm.WriteFile("demo.pas", Source);
    if (c.withSettings) tm.WriteFile("TAV.PRN", test_support::SettingsRecord({"\x1B-1", "\x1B-0", "\x1BP", "\x1BM", "\x1B@", "\x1B" "E"}, 12, 79, 95));
    else tm.WithoutShippedSettings();
    tm.Type(c.keys);

    int code = tm.Run(ListerMain);

    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(tm.FileExists("out.lst"), c.outputWritten);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(test_support::InsideFrame(tm, row), text) << "row " << row;
    EXPECT_FALSE(tm.Last().CursorHidden()) << "the screen is handed back";
    EXPECT_EQ(tm.Row(25), "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MainSequenceTest,
    ::testing::Values(
        // Marking and the cross-reference need TAV.PRN: the run stops before the output exists.
        RunCase{"MarkWithoutSettingsBatch", {"demo", "M", "\"out.lst\"", "BAT"}, "", false, 1, false,
                {NoSettings1, NoSettings2, NoSettings3}},
        RunCase{"CrossReferenceWithoutSettingsBatch", {"demo", "X\"out.lst\"BAT"}, "", false, 1, false,
                {NoSettings1, NoSettings2, NoSettings3}},
        // One parameter leaves the options to the menu: the letters, then yes to the summary.
        RunCase{"MarkWithoutSettings", {"demo\"out.lst\""}, "LM\rY", false, 0, false,
                {NoSettings1, NoSettings2, NoSettings3}},
        // Line numbers alone need no settings.
        RunCase{"NumbersWithoutSettingsBatch", {"demo", "L", "\"out.lst\"", "BAT"}, "", false, 0, true,
                {Done, SigningOff}},
        RunCase{"NumbersWithoutSettings", {"demo\"out.lst\""}, "L\rY", false, 0, true, {Done, SigningOff}},
        RunCase{"MarkWithSettingsBatch", {"demo", "MX", "\"out.lst\"", "BAT"}, "", true, 0, true,
                {Done, SigningOff}},
        // Esc waiting while the command line is read stops the run before anything is asked.
        RunCase{"EscTypedAheadBatch", {"demo", "L", "\"out.lst\"", "BAT"}, "\x1B", false, 1, false,
                {Stopped, SigningOff}},
        RunCase{"EscTypedAhead", {"demo", "L", "\"out.lst\""}, "\x1B", false, 0, false, {Stopped, SigningOff}}),
    [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

TEST(MainSequenceTest, ListingWithSettingsEndsWithTheEndOfRunCodes) {
    TestMachine tm;
    tm.setup.arguments = {"demo", "M", "\"out.lst\"", "BAT"};
    tm.WriteFile("demo.pas", Source);
    tm.WriteFile("TAV.PRN", test_support::SettingsRecord({"\x1B-1", "\x1B-0", "\x1BP", "\x1BM", "\x1B@", "\x1B" "E"}, 12, 79, 95));
    ASSERT_EQ(tm.Run(ListerMain), 0);
    std::string output = tm.ReadFile("out.lst");
    EXPECT_EQ(output.substr(0, 2), "\x1B@") << "the set-up codes open the output";
    // The pica codes, then the codes after printing, close it.
    ASSERT_GE(output.size(), 4u);
    EXPECT_EQ(output.substr(output.size() - 4), "\x1BP\x1B" "E");
}

// What the dialogue left inside the frame is gone once the run is over: the summary and its
// question (row 17 with four option lines) and the output line; the file line and the
// run's counters stay.
TEST(MainSequenceTest, DialogueRowsAreClearedByTheEnd) {
    TestMachine tm;
    tm.setup.arguments = {"demo\"out.lst\""};
    tm.WriteFile("demo.pas", Source);
    tm.WriteFile("TAV.PRN", test_support::SettingsRecord({"\x1B-1", "\x1B-0", "\x1BP", "\x1BM", "\x1B@", "\x1B" "E"}, 12, 79, 95));
    tm.Type("LMXF\rY");

    ASSERT_EQ(tm.Run(ListerMain), 0);

    EXPECT_EQ(test_support::InsideFrame(tm, 7).substr(0, 12), "C:DEMO.PAS, ");
    EXPECT_EQ(test_support::InsideFrame(tm, 10), "Done.  DEMO.PAS sent to OUT.LST.");
    EXPECT_NE(test_support::InsideFrame(tm, 14), "") << "the counters stay";
    for (int row : {8, 9, 11, 12, 13, 17, 18}) EXPECT_EQ(test_support::InsideFrame(tm, row), "") << "row " << row;
    EXPECT_EQ(test_support::InsideFrame(tm, 19), "Signing Off.");
}

TEST(MainSequenceTest, NumbersAloneListWithoutAnyCodes) {
    TestMachine tm;
    tm.WithoutShippedSettings();
    tm.setup.arguments = {"demo", "L", "\"out.lst\"", "BAT"};
    tm.WriteFile("demo.pas", Source);
    ASSERT_EQ(tm.Run(ListerMain), 0);
    std::string output = tm.ReadFile("out.lst");
    EXPECT_NE(output.find("writeln('hi')"), std::string::npos);
    EXPECT_EQ(output.find('\x1B'), std::string::npos);
}

// The settings shipped with the programs are found last on the path: marking and the
// cross-reference work with no TAV.PRN of the user's own, exactly as with a copy of it.
TEST(MainSequenceTest, ShippedSettingsAreFoundWhenTheUserHasNone) {
    std::string listings[2];
    for (int copy = 0; copy < 2; ++copy) {
        TestMachine tm;
        tm.setup.arguments = {"demo", "MX", "\"out.lst\"", "BAT"};
        tm.WriteFile("demo.pas", Source);
        if (copy) {
            std::ifstream shipped(platform::ShippedDataDirectory() + "/TAV.PRN", std::ios::binary);
            tm.WriteFile("TAV.PRN", std::string(std::istreambuf_iterator<char>(shipped), {}));
        }
        ASSERT_EQ(tm.Run(ListerMain), 0);
        listings[copy] = tm.ReadFile("out.lst");
    }
    EXPECT_NE(listings[0].find("\x1B-\x01"), std::string::npos); // key words underlined
    EXPECT_EQ(listings[0], listings[1]);
}

} // namespace
