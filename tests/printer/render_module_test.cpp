// The rendering module as tav loads it: the module of the build makes the same PDF as the
// writer linked in directly, page for page; a PDF not finished leaves nothing; and a file that
// is missing, no module or a module of another version is refused with a reason.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "printer/printed_page.h"
#include "printer/render_module.h"
#include "render/pdf_writer.h"

namespace {

namespace fs = std::filesystem;
using printer::ModulePdf;
using printer::PrintedCell;
using printer::PrintedPage;

// Both the real module and the one of another version are looked for below this directory; without
// the variable the tests must be started in the build directory.
std::string BuildDir() {
    const char* dir = std::getenv("TAV_BUILD_DIR");
    return dir ? dir : ".";
}

// An EXPECT, since an ASSERT cannot be used in a function that returns a value. The test goes on
// after a failure here, so each caller asserts that the result is not null before using it.
const TavRenderApi* BuiltModule() {
    std::string failure;
    const TavRenderApi* api = printer::LoadRenderModule(BuildDir() + "/tavrender.so", failure);
    EXPECT_NE(api, nullptr) << failure;
    return api;
}

// Pages with plain, underlined, bold, elite and overprinted cells, and blank lines between.
std::vector<PrintedPage> Pages() {
    std::vector<PrintedPage> pages;
    for (int number = 1; number <= 3; ++number) {
        PrintedPage page;
        page.number = number;
        for (int row = 0; row < 12; ++row) {
            printer::PrintedLine line;
            // Rows 1, 4, 7 and 10 stay empty but are still added below, so the rows after them
            // keep their height on the page.
            if (row % 3 != 1) {
                int x = 0;
                for (char c : "program Demo; { page " + std::to_string(number) + " }") {
                    PrintedCell cell;
                    cell.x = static_cast<uint16_t>(x);
                    // Of the rows with text, 0, 2, 3, 5 and 6 are pica and 8, 9 and 11 elite.
                    cell.width = row > 6 ? printer::kEliteWidth : printer::kPicaWidth;
                    cell.character = static_cast<uint8_t>(c);
                    // The first seven cells, the word "program", are underlined at either pitch,
                    // because the limit grows with the width.
                    cell.underline = x < 7 * cell.width;
                    cell.bold = row == 0;
                    cell.over = c == 'D' ? '_' : 0;
                    x += cell.width;
                    line.cells.push_back(cell);
                }
            }
            page.lines.push_back(line);
        }
        pages.push_back(page);
    }
    return pages;
}

// The process id keeps test programs running at the same time apart. Tests within one process use
// the same name in turn, which works because the destructor removes the directory, also when an
// ASSERT leaves the test early.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("render-module-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

// The file without its creation date, the one part that differs from run to run.
std::string Undated(const fs::path& path) {
    // Binary mode keeps the bytes as they are. A missing file gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("/CreationDate") == std::string::npos) kept += line + "\n";
    return kept;
}

TEST(RenderModuleTest, MakesTheSamePdfAsTheWriterLinkedIn) {
    const TavRenderApi* module = BuiltModule();
    ASSERT_NE(module, nullptr);
    Scratch scratch;
    const int lineWidth = 96 * printer::kEliteWidth;

    int error = -1;
    auto loaded = ModulePdf::Create(module, (scratch.dir / "module.pdf").string(), lineWidth, 12, "DEMO.PAS", error);
    ASSERT_NE(loaded, nullptr) << "error " << error;
    for (const PrintedPage& page : Pages()) loaded->AddPage(page);
    ASSERT_TRUE(loaded->Finish());
    // The object goes away before the file is read: once Finish has succeeded, its end must leave
    // the PDF in place, unlike in the unfinished case below.
    loaded.reset();

    render::PdfLayout layout;
    // ModulePdf::Create takes no paper size, so the direct writer is given the system's; the two
    // files can only match if the module uses the same one.
    layout.paper = render::SystemPaperSize();
    layout.lineWidth = lineWidth;
    layout.pageLength = 12;
    layout.title = "DEMO.PAS";
    std::string reason;
    auto direct = render::PdfWriter::Create((scratch.dir / "direct.pdf").string(), layout, reason);
    ASSERT_NE(direct, nullptr) << reason;
    for (const PrintedPage& page : Pages()) direct->AddPage(page);
    ASSERT_TRUE(direct->Finish(reason)) << reason;

    const std::string made = Undated(scratch.dir / "module.pdf");
    // Looks at the start of the file only. It also rules out that two missing files pass as equal
    // below.
    EXPECT_EQ(made.rfind("%PDF-", 0), 0u);
    EXPECT_NE(made.find("/Title (DEMO.PAS)"), std::string::npos);
    EXPECT_EQ(made, Undated(scratch.dir / "direct.pdf"));
}

// Giving up the object without Finish is what abandons the PDF. The whole directory is checked, so
// a temporary file under another name would be noticed too.
TEST(RenderModuleTest, AnUnfinishedPdfLeavesNoFile) {
    const TavRenderApi* module = BuiltModule();
    ASSERT_NE(module, nullptr);
    Scratch scratch;
    int error = -1;
    auto pdf = ModulePdf::Create(module, (scratch.dir / "cut.pdf").string(), 80 * printer::kPicaWidth, 66, "", error);
    ASSERT_NE(pdf, nullptr);
    pdf->AddPage(Pages().front());
    pdf.reset();
    EXPECT_TRUE(fs::is_empty(scratch.dir));
}

TEST(RenderModuleTest, APdfThatCannotBeWrittenGivesTheSystemsError) {
    const TavRenderApi* module = BuiltModule();
    ASSERT_NE(module, nullptr);
    Scratch scratch;
    // Starts at a value other than the one expected, here and before the second call, so the
    // checks pass only if Create sets the error itself.
    int error = 0;
    EXPECT_EQ(ModulePdf::Create(module, (scratch.dir / "missing/x.pdf").string(), 480, 66, "", error), nullptr);
    EXPECT_EQ(error, ENOENT);
    error = -1;
    EXPECT_EQ(ModulePdf::Create(nullptr, (scratch.dir / "x.pdf").string(), 480, 66, "", error), nullptr)
        << "no module: no PDF";
    EXPECT_EQ(error, 0) << "no module counts as no font";
}

// Asks the dynamic linker which loaded file contains the address; an empty string means that none
// was found.
std::string LibraryOf(const void* symbol) {
    Dl_info info{};
    return ::dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

// Each case fails at a later step: no file, a file that is no library, a real library without the
// module's interface, and a module whose version differs. The reason needs only to be part of the
// message; for the first two it is the file's name, so the user learns which file was meant.
TEST(RenderModuleTest, WhatIsNoModuleOfThisVersionIsRefused) {
    Scratch scratch;
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(scratch.dir / "text.so") << "not a library\n";
    // The C library is certain to be loadable, as this process already runs with it, so its
    // refusal must come from the check of its contents.
    const std::string libc = LibraryOf(reinterpret_cast<const void*>(&::getpid));
    ASSERT_FALSE(libc.empty());
    const struct {
        std::string path, reason;
    } cases[] = {
        {(scratch.dir / "nothing.so").string(), "nothing.so"},
        {(scratch.dir / "text.so").string(), "text.so"},
        {libc, "not a tav rendering module"},
        {BuildDir() + "/tests/other_version_module.so", "built for another version of tav"},
    };
    for (const auto& refused : cases) {
        std::string failure;
        EXPECT_EQ(printer::LoadRenderModule(refused.path, failure), nullptr) << refused.path;
        EXPECT_NE(failure.find(refused.reason), std::string::npos) << refused.path << ": " << failure;
    }
}

} // namespace
