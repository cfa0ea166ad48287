// tav with renderers on the machine: a printer port without a port becomes one print job
// that gets the whole byte stream and the run's settings; Esc cancels it; a job the system
// refuses ends the run with "Printer's out"; a .PDF name is rendered instead of written.
#include <gtest/gtest.h>

#include <cstring>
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

std::string SettingsFile() {
    return test_support::SettingsRecord({"\x1B-1", "\x1B-0", "\x1BP", "\x1BM", "\x1B@", "\x1B@"}, 12, 79, 95,
                                        static_cast<char>(255));
}

// What the fake renderer saw of the one output of a run.
struct Seen {
    int created = 0;
    platform::RenderTarget target = platform::RenderTarget::Terminal;
    std::string hostPath, bytes;
    platform::ListingDescription listing;
    bool cancelled = false, finished = false;
    bool available = true;
    int finishError = 0;
    bool escOnFirstWrite = false; // Esc pressed once the printer got the first page
    int writeError = 0;
};
Seen seen;

class FakeOutput : public platform::RenderedOutput {
public:
    int Write(const char* data, size_t size) override {
        if (seen.escOnFirstWrite && seen.bytes.empty()) platform::CurrentMachine().pc.keyboard.push_back(27);
        seen.bytes.append(data, size);
        return seen.writeError;
    }
    void Cancel() override { seen.cancelled = true; }
    int Finish() override {
        seen.finished = true;
        return seen.cancelled ? 0 : seen.finishError;
    }
};

std::unique_ptr<platform::RenderedOutput> Create(platform::RenderTarget target, const std::string& hostPath,
                                                 const platform::ListingDescription& listing, int& error) {
    error = 0;
    ++seen.created;
    seen.target = target;
    seen.hostPath = hostPath;
    seen.listing = listing;
    return std::make_unique<FakeOutput>();
}
bool Available() { return seen.available; }
const platform::OutputRenderers fake{Create, Available};

struct PrintFixture : ::testing::Test {
    TestMachine tm;
    void SetUp() override {
        seen = Seen{};
        tm.setup.outputRenderers = &fake;
        tm.WriteFile("demo.pas", Source);
        tm.WriteFile("TAV.PRN", SettingsFile());
    }
    std::string Inside(int row) { return test_support::InsideFrame(tm, row); }
    // The same run written to a file: the byte stream the job must have had.
    std::string ByteStream(std::vector<std::string> arguments) {
        TestMachine plain;
        plain.WriteFile("demo.pas", Source);
        plain.WriteFile("TAV.PRN", SettingsFile());
        arguments.push_back("\"plain.lst\"");
        plain.setup.arguments = arguments;
        EXPECT_EQ(plain.Run(ListerMain), 0);
        return plain.ReadFile("plain.lst");
    }
};

// A printer without a port and a .PDF name: one rendered output gets the byte stream a file
// would have had, and the run's settings.
struct RenderedCase {
    const char* name;
    const char* output;  // the quoted output name, or none: PRN
    platform::RenderTarget target;
    const char* hostFile; // the file the renderer writes, or none
    const char* done;
};

class RenderedRun : public PrintFixture, public ::testing::WithParamInterface<RenderedCase> {};

TEST_P(RenderedRun, GetsTheWholeStreamAsOneOutput) {
    const RenderedCase& c = GetParam();
    tm.setup.arguments = {"demo", "LMX", "BAT"};
    if (c.output) tm.setup.arguments.insert(tm.setup.arguments.begin() + 2, c.output);
    ASSERT_EQ(tm.Run(ListerMain), 0);
    ASSERT_EQ(seen.created, 1);
    EXPECT_EQ(seen.target, c.target);
    EXPECT_TRUE(seen.finished);
    EXPECT_FALSE(seen.cancelled);
    EXPECT_EQ(seen.bytes, ByteStream({"demo", "LMX", "BAT"}));
    EXPECT_EQ(seen.listing.title, "DEMO.PAS");
    EXPECT_TRUE(seen.listing.settingsLoaded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(seen.listing.settings), 51), SettingsFile());
    if (c.hostFile) {
        EXPECT_EQ(seen.hostPath, tm.Directory() + "/" + c.hostFile);
        EXPECT_FALSE(tm.FileExists(c.hostFile)) << "the renderer writes the file, not the machine";
    }
    EXPECT_EQ(Inside(10), c.done);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RenderedRun,
    ::testing::Values(RenderedCase{"PrinterWithoutPort", nullptr, platform::RenderTarget::PrintJob, nullptr,
                                   "Done.  DEMO.PAS sent to PRN."},
                      RenderedCase{"PdfName", "\"out.Pdf\"", platform::RenderTarget::PdfFile, "out.pdf",
                                   "Done.  DEMO.PAS sent to OUT.PDF."}),
    [](const ::testing::TestParamInfo<RenderedCase>& p) { return std::string(p.param.name); });

TEST_F(PrintFixture, EscDuringTheListingSendsNoJob) {
    seen.escOnFirstWrite = true;
    tm.setup.arguments = {"demo", "LM", "BAT"};
    tm.Run(ListerMain);
    ASSERT_EQ(seen.created, 1);
    EXPECT_FALSE(seen.bytes.empty());
    EXPECT_TRUE(seen.cancelled);
    EXPECT_EQ(Inside(18), "That's it, then.");
}

// A printer that fails, one the system refuses, and no printer at all: a batch run ends with
// 1 and "Printer's out", and no job is printed.
struct PrinterOutCase {
    const char* name;
    int writeError, finishError;
    bool available;
    int created;
    bool cancelled, finished;
    bool cannotContinue; // "Can't continue" above it: the failure came at the end of the run
};

class PrinterOut : public PrintFixture, public ::testing::WithParamInterface<PrinterOutCase> {};

TEST_P(PrinterOut, EndsTheBatchRunWithPrintersOut) {
    const PrinterOutCase& c = GetParam();
    seen.writeError = c.writeError;
    seen.finishError = c.finishError;
    seen.available = c.available;
    tm.setup.arguments = {"demo", "LM", "BAT"};
    EXPECT_EQ(tm.Run(ListerMain), 1);
    EXPECT_EQ(seen.created, c.created);
    if (c.created) {
        EXPECT_EQ(seen.cancelled, c.cancelled);
        EXPECT_EQ(seen.finished, c.finished);
    }
    if (c.cannotContinue) {
        EXPECT_EQ(Inside(10), "Can't continue");
    }
    EXPECT_EQ(Inside(13), "Printer's out");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PrinterOut,
    ::testing::Values(
        PrinterOutCase{"FailingDuringTheRun", platform::kDeviceWriteFault, 0, true, 1, true, true, false},
        PrinterOutCase{"RefusedJob", 0, platform::kDeviceWriteFault, true, 1, false, true, true},
        PrinterOutCase{"NoSystemPrinter", 0, 0, false, 0, false, false, false}),
    [](const ::testing::TestParamInfo<PrinterOutCase>& p) { return std::string(p.param.name); });

} // namespace
