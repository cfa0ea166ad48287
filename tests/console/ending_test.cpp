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
#include "support/test_support.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;


// A run as far as the end: the banner up, a file named, the output line on row 8, a counter
// on row 14 and an old message on row 10.
void StartRun(Lister& lister, bool batch) {
    // ConsoleStart has to come first: it notes the attribute of the row above the cursor, the
    // colour that the bottom row gets back at the end. Once SetUpScreen has painted the screen,
    // that row would only give the program's own colour.
    ConsoleStart(lister.screen);
    HideCursor();
    SetUpScreen(lister.screen);
    lister.options.batchRun = batch;
    lister.texts.fileToList = "DEMO.PAS";
    // The endings treat these rows differently, so each row needs a text beforehand: row 8 is
    // blanked by FinishRun and AbortRun, row 10 is left alone by AbortRun, and the counter on row
    // 14 is blanked by FatalError but outlives the other two.
    ShowCentred("Output will go to PRN", 8, lister.screen.messageAttr, MessageWidth);
    ShowCentred("Sending DEMO.PAS", 10, lister.screen.messageAttr, MessageWidth);
    ShowCentred("Lines    12", 14, lister.screen.messageAttr, MessageWidth);
}

// AbortedListing differs from Abort in its way in: it sets the aborted flag and goes through
// FinishRun, which must then give the closing rows and exit code of a direct AbortRun.
enum class End { Finish, Abort, AbortedListing, Fatal, FatalNoFile };

// Only the rows listed are compared. A case that leaves a row out says nothing about it:
// CompletedBatch, for instance, does not look at row 8.
struct EndCase {
    const char* name;
    End end;
    bool batch;
    int exitCode;
    std::vector<std::pair<int, std::string>> rows; // row and the text inside the frame
};

// gtest lists the parametrised cases under Ends/EndingTest; the plain TEST blocks below share the
// suite name but do not use this class.
class EndingTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndingTest, RowsAndExitCode) {
    const EndCase& c = GetParam();
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    int code = tm.Run([&] {
        StartRun(*lister, c.batch);
        // The cases have no break because the ending calls leave the run instead of returning; Run
        // hands their exit code back. If one did return, control would drop into the next ending
        // and overwrite the rows under test.
        switch (c.end) {
        case End::Finish:
            FinishRun(lister->End());
        case End::Abort:
            AbortRun(lister->End());
        case End::AbortedListing:
            lister->progress.aborted = true; // Esc during the listing
            FinishRun(lister->End());
        case End::Fatal:
            FatalError(lister->End(), "TAV.PRN", "Can't find it on path");
        case End::FatalNoFile:
            FatalError(lister->End(), "", "Printer's out");
        }
    });
    EXPECT_EQ(code, c.exitCode);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(test_support::InsideFrame(tm, row), text) << "row " << row;
    // 0x17 is foreground 7 on background 1, the message colour. Row 10 must have it whether the
    // ending wrote a new text there or left the old one.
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

// Batch mode changes the exit code of a failed or stopped run only: Completed gives 0 either way,
// while Aborted and Fatal give 0 interactively and 1 in batch. It also adds the "Can't find" line
// on row 11 of an aborted run, which stays blank interactively.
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
        FatalError(lister->End(), "TAV.WDS", "Can't find it on path.");
    });
    const auto& tones = tm.Recorded().tones;
    ASSERT_EQ(tones.size(), 2u);
    // The first tone ends at 100 ms and the second starts at 250, so 150 ms of silence lie between
    // them; the whole alarm is over after 650 ms.
    EXPECT_EQ(tones[0].frequency, 456);
    EXPECT_EQ(tones[0].durationMs, 100u);
    EXPECT_EQ(tones[1].frequency, 362);
    EXPECT_EQ(tones[1].startMs - tones[0].startMs, 250u);
    EXPECT_EQ(tones[1].durationMs, 400u);
    EXPECT_EQ(tm.Last().pc.soundingHz, 0);
}

// The text must fit the codes array, and its length must fit one byte. A literal passed here ends
// at its first zero byte, so a code containing one would need a string_view with an explicit
// length.
void SetCode(common::PrinterCode& code, std::string_view text) {
    code.length = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) code.codes[i] = static_cast<uint8_t>(text[i]);
}

// The closing codes follow from how far the run got: none unless the set-up codes went out;
// while the source is still being opened only the reset, and only when L, M or X asked for
// the list options; once the listing is set up, the page font and then the reset.
TEST(EndingTest, EndOfRunCodesFollowTheStageReached) {
    struct Case {
        bool setupSent;
        OutputStage stage;
        bool numberLines;
        bool fatal;
        std::string output;
    };
    // The first row goes through every step: "line" and its line end, then \x12 from picaStart,
    // then \x1B@ from afterPrinting. At stage Opened the \x12 drops out, and without numberLines
    // the \x1B@ goes too.
    const Case cases[] = {
        {true, OutputStage::Listing, false, false, "line\r\n\x12\x1B@"},
        {true, OutputStage::Listing, true, true, "line\r\n\x12\x1B@"},
        {true, OutputStage::Opened, true, false, "line\r\n\x1B@"},
        {true, OutputStage::SourceOpened, true, true, "line\r\n\x1B@"},
        {true, OutputStage::Opened, false, false, "line\r\n"},
        {false, OutputStage::Listing, true, false, "line\r\n"},
        {false, OutputStage::Listing, true, true, "line\r\n"},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        auto lister = std::make_unique<Lister>();
        int code = tm.Run([&] {
            StartRun(*lister, false);
            SetCode(lister->printer.settings.picaStart, "\x12");
            SetCode(lister->printer.settings.afterPrinting, "\x1B@");
            lister->options.numberLines = c.numberLines;
            lister->listingOutput.Create("OUT.LST");
            lister->listingOutput.Write(std::string_view("line"));
            lister->listingOutput.WriteLineEnd();
            // No listing is made here. The two progress fields are set by hand, since the ending
            // decides from them, not from what was written to the file, which codes are due.
            lister->progress.setupSent = c.setupSent;
            lister->progress.stage = c.stage;
            // FatalError does not come back, so FinishRun below is reached only by the cases that
            // are not fatal.
            if (c.fatal) FatalError(lister->End(), "", "Printer's out");
            FinishRun(lister->End());
        });
        const std::string what = "sent " + std::to_string(c.setupSent) + " stage " +
                                 std::to_string(static_cast<int>(c.stage)) + " fatal " + std::to_string(c.fatal);
        EXPECT_EQ(code, 0) << what;
        EXPECT_EQ(tm.ReadFile("out.lst"), c.output) << what;
        EXPECT_FALSE(lister->listingOutput.IsOpen()) << "the output is closed";
    }
}

// The file is named as it was found until its source is open, by its bare name from then on.
TEST(EndingTest, TheLastMessagesNameTheFileAsTheStageHasIt) {
    struct Case {
        OutputStage stage;
        bool aborted;
        int row;
        std::string text;
    };
    const Case cases[] = {
        {OutputStage::NotOpened, true, 11, "Can't find C:\\SRC\\DEMO.PAS"},
        {OutputStage::Opened, true, 11, "Can't find C:\\SRC\\DEMO.PAS"},
        {OutputStage::SourceOpened, true, 11, "Can't find DEMO.PAS"},
        {OutputStage::Listing, false, 10, "Done.  DEMO.PAS sent to PRN."},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        auto lister = std::make_unique<Lister>();
        tm.Run([&] {
            // The run has to be a batch one, because the "Can't find" line on row 11 is shown only
            // then.
            StartRun(*lister, true);
            lister->texts.fileToList = "C:\\SRC\\DEMO.PAS";
            lister->progress.stage = c.stage;
            lister->progress.aborted = c.aborted;
            FinishRun(lister->End());
        });
        EXPECT_EQ(test_support::InsideFrame(tm, c.row), c.text) << static_cast<int>(c.stage);
    }
}

// A printer that does not answer: every write to it fails. Nothing to test where a real
// printer is attached.
bool OpenDeadPrinter(platform::TextFile& output) {
    // The single byte is there to provoke the error, and TryCheck hands the error number back
    // instead of stopping the run. Where a printer does answer, that byte really goes out to it.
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
        // With these two fields set, closing codes are due, so FatalError has to try a write that
        // fails. Without them it would write nothing and the test would prove nothing.
        lister->progress.setupSent = true;
        lister->progress.stage = OutputStage::Listing;
        SetCode(lister->printer.settings.afterPrinting, "\x1B@");
        FatalError(lister->End(), "", "Printer's out.");
    });
    // The skip stands outside the lambda because GTEST_SKIP returns only from the function it is
    // in; inside, the checks below would still run.
    if (!dead) GTEST_SKIP() << "a printer answers on this machine";
    EXPECT_EQ(code, 1);
    EXPECT_EQ(test_support::InsideFrame(tm, 10), "Can't continue");
    EXPECT_EQ(test_support::InsideFrame(tm, 13), "Printer's out.");
}

TEST(EndingTest, AFailedWriteOfTheEndCodesIsNotReportedAsDone) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    bool dead = false;
    int code = tm.Run([&] {
        StartRun(*lister, false);
        dead = OpenDeadPrinter(lister->listingOutput);
        if (!dead) return;
        lister->progress.setupSent = true;
        lister->progress.stage = OutputStage::Listing;
        SetCode(lister->printer.settings.afterPrinting, "\x1B@");
        FinishRun(lister->End());
    });
    if (!dead) GTEST_SKIP() << "a printer answers on this machine";
    // The exact number depends on the error the device reports, so any value but 0 passes. Unlike
    // FatalError, FinishRun lets the failed write stop the run, before "Done." can be shown on row
    // 10.
    EXPECT_NE(code, 0) << "the standard input/output error stop gives the error number";
    EXPECT_EQ(test_support::InsideFrame(tm, 10), "Sending DEMO.PAS") << "no closing messages";
    EXPECT_EQ(test_support::InsideFrame(tm, 19), "To stop, press <Esc>");
}

} // namespace
