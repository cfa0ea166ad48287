/*
 * Finds the PDF module on disk, loads it and wraps its function table. RenderModule tries the
 * candidate paths once and keeps the outcome, table or failure text, in one static record that
 * RenderModuleFailure reads. ModulePdf then drives a single PDF through the table: Create, AddPage
 * for each page, Finish, and the destructor gives the handle back.
 */
#include "printer/render_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

namespace printer {

std::vector<std::string> RenderModuleCandidates() {
    // Only places fixed relative to the program itself: what gets loaded is never chosen by
    // the environment the program runs in.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path directory = exe.parent_path();
    // lexically_normal folds ".." as text only: from /usr/bin, a relative part of ../lib/x gives
    // /usr/lib/x.
    return {(directory / TAV_MODULE_FROM_BIN / kRenderModuleName).lexically_normal().string(),
            (directory / kRenderModuleName).string()};
}

const TavRenderApi* LoadRenderModule(const std::string& path, std::string& failure) {
    // Never closed: cairo and fontconfig keep state (and the PDF writer may keep a thread)
    // until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        failure = why ? why : path + ": cannot be loaded";
        return nullptr;
    }
    auto entry = reinterpret_cast<TavRenderApiEntry>(::dlsym(handle, "tav_render_api"));
    // The two failures stay apart: no entry symbol means a foreign library, a null table means the
    // version numbers differ.
    const TavRenderApi* api = entry ? entry(kTavRenderVersion) : nullptr;
    if (!api) {
        failure = path + (entry ? ": built for another version of tav" : ": not a tav rendering module");
        ::dlclose(handle);
    }
    return api;
}

namespace {

struct LoadedModule {
    bool tried = false;
    const TavRenderApi* api = nullptr;
    std::string failure;
};

LoadedModule& Loaded() {
    static LoadedModule loaded;
    return loaded;
}

} // namespace

const TavRenderApi* RenderModule() {
    LoadedModule& loaded = Loaded();
    if (loaded.tried) return loaded.api;
    // Set before the attempt, so a failure is remembered too and later calls return the same null.
    loaded.tried = true;
    const std::vector<std::string> candidates = RenderModuleCandidates();
    for (const std::string& candidate : candidates) {
        // Only absence moves on to the next candidate; a file that exists but fails to load ends
        // the search with its own reason.
        if (::access(candidate.c_str(), F_OK) != 0) continue;
        loaded.api = LoadRenderModule(candidate, loaded.failure);
        return loaded.api;
    }
    loaded.failure = std::string(kRenderModuleName) + " is not installed";
    for (size_t i = 0; i < candidates.size(); ++i) loaded.failure += (i == 0 ? " (looked for " : " and ") + candidates[i];
    if (!candidates.empty()) loaded.failure += ")";
    return nullptr;
}

const std::string& RenderModuleFailure() { return Loaded().failure; }

std::unique_ptr<ModulePdf> ModulePdf::Create(const TavRenderApi* module, const std::string& path, int lineWidth,
                                             int pageLength, const std::string& title, int& systemError) {
    systemError = 0;
    if (!module) return nullptr;
    TavRenderPdf* pdf = module->pdfCreate(path.c_str(), lineWidth, pageLength, title.c_str(), &systemError);
    if (!pdf) return nullptr;
    // The constructor is private, so make_unique cannot reach it. The handle is never null here,
    // which the destructor relies on.
    return std::unique_ptr<ModulePdf>(new ModulePdf(module, pdf));
}

ModulePdf::~ModulePdf() { module_->pdfClose(pdf_); }

void ModulePdf::AddPage(const PrintedPage& page) {
    lines_.resize(page.lines.size());
    // Borrows the page's cells without copying, so the pointers hold only during this call; a
    // blank line has count 0.
    for (size_t i = 0; i < page.lines.size(); ++i) lines_[i] = {page.lines[i].cells.data(), page.lines[i].cells.size()};
    const TavRenderPage handed{page.number, lines_.data(), lines_.size()};
    module_->pdfAddPage(pdf_, &handed);
}

bool ModulePdf::Finish() { return module_->pdfFinish(pdf_) != 0; }

} // namespace printer
