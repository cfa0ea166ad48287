// The three ends of a run: closing rows, exit codes interactive and batch, the end-of-run
// codes in the output, and a printer that stopped answering.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/test_machine.h"

namespace {

using platform::testing::TestMachine;

// The text inside the frame on a row, without the blanks around it.
std::string Inside(const TestMachine& tm, int row) {
    std::string text = tm.Row(row);
    text = text.size() > 10 ? text.substr(10, 59) : "";
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A run as far as the end: the banner up, a file named, the output line on row 8, a counter
// on row 14 and an old message on row 10.
void StartRun(Lister& lister, bool batch) {
    ConsoleStart(lister);
    HideCursor();
    SetUpScreen(lister);
    lister.options.batchRun = batch;
    lister.texts.fileToList = "DEMO.PAS";
    ShowCentred("Output will go to PRN", 8, lister.screen.messageAttr, MessageWidth);
    ShowCentred("Sending DEMO.PAS", 10, lister.screen.messageAttr, MessageWidth);
    ShowCentred("Lines    12", 14, lister.screen.messageAttr, MessageWidth);
}

enum class End { Finish, Abort, AbortedListing, Fatal, FatalNoFile };

struct EndCase {
    const char* name;
    End end;
    bool batch;
    int exitCode;
    std::vector<std::pair<int, std::string>> rows; // row and the text inside the frame
};

class EndingTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndingTest, RowsAndExitCode) {
    const EndCase& c = GetParam();
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    int code = tm.Run([&] {
        StartRun(*lister, c.batch);
        switch (c.end) {
        case End::Finish:
            FinishRun(*lister);
        case End::Abort:
            AbortRun(*lister);
        case End::AbortedListing:
            lister->aborted = true; // Esc during the listing
            FinishRun(*lister);
        case End::Fatal:
            FatalError(*lister, "TAV.PRN", "Can't find it on path");
        case End::FatalNoFile:
            FatalError(*lister, "", "Printer's out");
        }
    });
    EXPECT_EQ(code, c.exitCode);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(Inside(tm, row), text) << "row " << row;
    EXPECT_EQ(tm.Attr(10, 40), 0x17);
    // The screen is handed back: cursor visible at the start of row 24, row 25 blank.
    platform::Machine& m = tm.Last();
    EXPECT_FALSE(m.CursorHidden());
    EXPECT_EQ(m.pc.cursorRow, 24);
    EXPECT_EQ(m.pc.cursorColumn, 1);
    EXPECT_EQ(tm.Row(25), "");
    EXPECT_EQ(m.AttrAt(25, 1), 0x07);
}

const std::pair<int, std::string> Done{10, "Done.  DEMO.PAS sent to PRN."};
const std::pair<int, std::string> SigningOff{19, "Signing Off."};
const std::pair<int, std::string> Stopped{18, "That's it, then."};
const std::pair<int, std::string> Counter{14, "Lines    12"};
// FinishRun blanks rows 8 and 9; FatalError leaves them.
const std::pair<int, std::string> OutputCleared{8, ""};
const std::pair<int, std::string> OutputKept{8, "Output will go to PRN"};

INSTANTIATE_TEST_SUITE_P(
    Ends, EndingTest,
    ::testing::Values(
        EndCase{"Completed", End::Finish, false, 0, {OutputCleared, Done, {11, ""}, {18, ""}, SigningOff, Counter}},
        EndCase{"CompletedBatch", End::Finish, true, 0, {Done, {11, ""}, SigningOff, Counter}},
        EndCase{"Aborted", End::Abort, false, 0,
                {OutputCleared, {10, "Sending DEMO.PAS"}, {11, ""}, Stopped, SigningOff, Counter}},
        EndCase{"AbortedBatch", End::Abort, true, 1, {OutputCleared, {11, "Can't find DEMO.PAS"}, Stopped, SigningOff}},
        EndCase{"EscDuringListingBatch", End::AbortedListing, true, 1,
                {{11, "Can't find DEMO.PAS"}, Stopped, SigningOff, Counter}},
        EndCase{"Fatal", End::Fatal, false, 0,
                {OutputKept, {10, "Can't continue"}, {11, ""}, {12, "Error reading TAV.PRN"}, {13, "Can't find it on path"},
                 {14, ""}, {18, ""}, {19, "To stop, press <Esc>"}}},
        EndCase{"FatalBatch", End::Fatal, true, 1, {{10, "Can't continue"}, {12, "Error reading TAV.PRN"}}},
        EndCase{"FatalWithoutFile", End::FatalNoFile, false, 0,
                {{10, "Can't continue"}, {12, ""}, {13, "Printer's out"}}}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

TEST(EndingTest, FatalErrorSoundsTheAlarmAroundItsMessages) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    tm.Run([&] {
        StartRun(*lister, false);
        FatalError(*lister, "TAV.WDS", "Can't find it on path.");
    });
    const auto& tones = tm.Recorded().tones;
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].frequency, 456);
    EXPECT_EQ(tones[0].durationMs, 100u);
    EXPECT_EQ(tones[1].frequency, 362);
    EXPECT_EQ(tones[1].startMs - tones[0].startMs, 250u);
    EXPECT_EQ(tones[1].durationMs, 400u);
    EXPECT_EQ(tm.Last().pc.soundingHz, 0);
}

TEST(EndingTest, EndOfRunCodesOnlyAfterTheSetUpCodes) {
    struct Case {
        bool setupSent;
        bool fatal;
        std::string output;
    };
    const Case cases[] = {
        {true, false, "line\r\n\x1B@E"},
        {true, true, "line\r\n\x1B@E"},
        {false, false, "line\r\n"},
        {false, true, "line\r\n"},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        auto lister = std::make_unique<Lister>();
        int code = tm.Run([&] {
            StartRun(*lister, false);
            lister->listingOutput.Create("OUT.LST");
            lister->listingOutput.Write(std::string_view("line"));
            lister->listingOutput.WriteLineEnd();
            lister->setupSent = c.setupSent;
            lister->endOfRunCodes = "\x1B@E";
            if (c.fatal) FatalError(*lister, "", "Printer's out");
            FinishRun(*lister);
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(tm.ReadFile("out.lst"), c.output) << c.setupSent << c.fatal;
        EXPECT_FALSE(lister->listingOutput.IsOpen()) << "the output is closed";
    }
}

// A printer that does not answer: every write to it fails. Nothing to test where a real
// printer is attached.
bool OpenDeadPrinter(platform::TextFile& output) {
    output.Create("PRN");
    output.Write(std::string_view("x"));
    return output.TryCheck() != 0;
}

TEST(EndingTest, APrinterThatStoppedStillGetsItsMessage) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    bool dead = false;
    int code = tm.Run([&] {
        StartRun(*lister, true);
        dead = OpenDeadPrinter(lister->listingOutput);
        if (!dead) return;
        lister->setupSent = true;
        lister->endOfRunCodes = "\x1B@";
        FatalError(*lister, "", "Printer's out.");
    });
    if (!dead) GTEST_SKIP() << "a printer answers on this machine";
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Inside(tm, 10), "Can't continue");
    EXPECT_EQ(Inside(tm, 13), "Printer's out.");
}

TEST(EndingTest, AFailedWriteOfTheEndCodesIsNotReportedAsDone) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    bool dead = false;
    int code = tm.Run([&] {
        StartRun(*lister, false);
        dead = OpenDeadPrinter(lister->listingOutput);
        if (!dead) return;
        lister->setupSent = true;
        lister->endOfRunCodes = "\x1B@";
        FinishRun(*lister);
    });
    if (!dead) GTEST_SKIP() << "a printer answers on this machine";
    EXPECT_NE(code, 0) << "the standard input/output error stop gives the error number";
    EXPECT_EQ(Inside(tm, 10), "Sending DEMO.PAS") << "no closing messages";
    EXPECT_EQ(Inside(tm, 19), "To stop, press <Esc>");
}

} // namespace
