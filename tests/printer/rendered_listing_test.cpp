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

namespace {

using platform::testing::TestMachine;

const char* const Source = "program Demo;\r\nbegin\r\n  writeln('hi')\r\nend.\r\n";

std::string SettingsFile() {
    const std::vector<std::string> codes = {"\x1B-1", "\x1B-0", "\x1BP", "\x1BM", "\x1B@", "\x1B@"};
    std::string file;
    for (const std::string& code : codes) {
        file += static_cast<char>(code.size());
        file += code;
        file += std::string(7 - code.size(), '\xFF');
    }
    return file + "\x0C\x4F\x5F";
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
    std::string Inside(int row) {
        std::string text = tm.Row(row);
        text = text.size() > 10 ? text.substr(10, 59) : "";
        size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
    }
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

TEST_F(PrintFixture, PrinterWithoutPortSendsTheWholeStreamAsOneJob) {
    tm.setup.arguments = {"demo", "LMX", "BAT"};
    ASSERT_EQ(tm.Run(ListerMain), 0);
    ASSERT_EQ(seen.created, 1);
    EXPECT_EQ(seen.target, platform::RenderTarget::PrintJob);
    EXPECT_TRUE(seen.finished);
    EXPECT_FALSE(seen.cancelled);
    EXPECT_EQ(seen.bytes, ByteStream({"demo", "LMX", "BAT"}));
    EXPECT_EQ(seen.listing.title, "DEMO.PAS");
    EXPECT_TRUE(seen.listing.settingsLoaded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(seen.listing.settings), 51), SettingsFile());
    EXPECT_EQ(Inside(10), "Done.  DEMO.PAS sent to PRN.");
}

TEST_F(PrintFixture, EscDuringTheListingSendsNoJob) {
    seen.escOnFirstWrite = true;
    tm.setup.arguments = {"demo", "LM", "BAT"};
    tm.Run(ListerMain);
    ASSERT_EQ(seen.created, 1);
    EXPECT_FALSE(seen.bytes.empty());
    EXPECT_TRUE(seen.cancelled);
    EXPECT_EQ(Inside(18), "That's it, then.");
}

TEST_F(PrintFixture, PrinterFailingDuringTheRunSendsNoJob) {
    seen.writeError = platform::kDeviceWriteFault;
    tm.setup.arguments = {"demo", "LM", "BAT"};
    EXPECT_EQ(tm.Run(ListerMain), 1);
    EXPECT_TRUE(seen.cancelled);
    EXPECT_EQ(Inside(13), "Printer's out");
}

TEST_F(PrintFixture, RefusedJobIsPrintersOut) {
    seen.finishError = platform::kDeviceWriteFault;
    tm.setup.arguments = {"demo", "LM", "BAT"};
    EXPECT_EQ(tm.Run(ListerMain), 1);
    EXPECT_TRUE(seen.finished);
    EXPECT_EQ(Inside(10), "Can't continue");
    EXPECT_EQ(Inside(13), "Printer's out");
}

TEST_F(PrintFixture, NoSystemPrinterIsOffLine) {
    seen.available = false;
    tm.setup.arguments = {"demo", "LM", "BAT"};
    EXPECT_EQ(tm.Run(ListerMain), 1);
    EXPECT_EQ(seen.created, 0);
    EXPECT_EQ(Inside(13), "Printer's out");
}

TEST_F(PrintFixture, PdfNameIsRenderedAndNothingElseChanges) {
    tm.setup.arguments = {"demo", "LMX", "\"out.Pdf\"", "BAT"};
    ASSERT_EQ(tm.Run(ListerMain), 0);
    ASSERT_EQ(seen.created, 1);
    EXPECT_EQ(seen.target, platform::RenderTarget::PdfFile);
    EXPECT_EQ(seen.hostPath, tm.Directory() + "/out.pdf");
    EXPECT_EQ(seen.bytes, ByteStream({"demo", "LMX", "BAT"}));
    EXPECT_FALSE(tm.FileExists("out.pdf")) << "the renderer writes the file, not the machine";
    EXPECT_EQ(Inside(10), "Done.  DEMO.PAS sent to OUT.PDF.");
}

} // namespace
