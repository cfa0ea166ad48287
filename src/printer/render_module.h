// The rendering module as the lister uses it: found beside the program (installed, in the
// library directory the build names; in a build tree, next to the binary), loaded the first
// time a PDF or a print job needs it, and kept for the rest of the run. Its libraries (cairo,
// fontconfig, libpaper, libcups) are loaded with it, so a run that renders nothing never
// pays for them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "printer/printed_page.h"
#include "printer/render_api.h"

namespace printer {

// The module's file name, and where the running program looks for it, in order.
inline constexpr const char* kRenderModuleName = "tavrender.so";
std::vector<std::string> RenderModuleCandidates();

// Opens the module at path: its functions, or null with failure saying why.
const TavRenderApi* LoadRenderModule(const std::string& path, std::string& failure);

// The program's module, loaded on first use from the first candidate that exists; null when
// it cannot be had (the same every later call).
const TavRenderApi* RenderModule();
// Why RenderModule gave null, or "" when it did not (or was never asked).
const std::string& RenderModuleFailure();

// A PDF written through the module, page by page.
class ModulePdf {
public:
    // Null when the module is missing, or when the font or the file cannot be had:
    // systemError is then errno, or 0 (for the missing module or font).
    static std::unique_ptr<ModulePdf> Create(const TavRenderApi* module, const std::string& path, int lineWidth,
                                             int pageLength, const std::string& title, int& systemError);
    ~ModulePdf(); // not finished: no file is left
    ModulePdf(const ModulePdf&) = delete;
    ModulePdf& operator=(const ModulePdf&) = delete;

    void AddPage(const PrintedPage& page);
    bool Finish(); // completes the PDF under its name; false when that fails

private:
    ModulePdf(const TavRenderApi* module, TavRenderPdf* pdf) : module_(module), pdf_(pdf) {}
    const TavRenderApi* module_;
    TavRenderPdf* pdf_;
    std::vector<TavRenderLine> lines_; // the page handed over, reused
};

} // namespace printer
