// The machine's listing outputs: byte stream in, printer emulation, PDF / print job / text out.
#include "printer/listing_renderers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/cp437.h"
#include "platform/write_all.h"
#include "platform/dos.h"
#include "printer/printer_emulation.h"
#include "printer/render_module.h"
#include "printer/terminal_text.h"

namespace printer {

namespace {

PrinterModel ModelOf(const platform::ListingDescription& listing) {
    PrinterModel model;
    static_assert(sizeof(model.settings) == sizeof(listing.settings));
    std::memcpy(&model.settings, listing.settings, sizeof(model.settings));
    model.settingsLoaded = listing.settingsLoaded;
    return model;
}

int DosErrorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return platform::kPathNotFound;
    case ENOSPC:
    case EDQUOT: return platform::kWriteError;
    default: return platform::kAccessDenied;
    }
}

// A PDF file, or the PDF of a print job: the emulation feeds the writer of the rendering
// module page by page.
class PdfOutput : public platform::RenderedOutput {
public:
    PdfOutput(const platform::ListingDescription& listing)
        : emulation_(ModelOf(listing), [this](const PrintedPage& page) {
              if (writer_) writer_->AddPage(page);
          }), title_(listing.title) {}

    bool Open(const std::string& path, int& error) {
        int cause = 0;
        writer_ = ModulePdf::Create(RenderModule(), path, emulation_.LineWidth(), emulation_.PageLength(), title_,
                                    cause);
        // No font or no module: as a DOS program without its font file would say it.
        if (!writer_) error = cause ? DosErrorOf(cause) : platform::kFileNotFound;
        return writer_ != nullptr;
    }

    int Write(const char* data, size_t size) override {
        emulation_.Feed(std::string_view(data, size));
        return 0;
    }
    void Cancel() override { cancelled_ = true; }
    int Finish() override {
        if (!writer_) return 0;
        emulation_.Finish();
        bool done = writer_->Finish();
        writer_.reset();
        return done ? 0 : platform::kWriteError;
    }
    // Ended without a close (a Ctrl-Break, an error report): the pages so far are the PDF,
    // as they would be the listing file.
    ~PdfOutput() override {
        if (writer_) (void)Finish();
    }

protected:
    PrinterEmulation emulation_;
    std::unique_ptr<ModulePdf> writer_;
    std::string title_;
    bool cancelled_ = false;
};

class PrintJobOutput : public PdfOutput {
public:
    using PdfOutput::PdfOutput;
    bool Open(int& error) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tav-print.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) {
            error = platform::kDeviceWriteFault;
            return false;
        }
        directory_ = name.data();
        if (!PdfOutput::Open(directory_ + "/listing.pdf", error)) {
            error = platform::kDeviceWriteFault;
            return false;
        }
        return true;
    }
    int Finish() override {
        if (!writer_) return 0;
        if (cancelled_) {
            writer_.reset(); // the temporary file goes with it
            return 0;
        }
        if (PdfOutput::Finish() != 0) return platform::kDeviceWriteFault;
        // The module is loaded: the PDF was written through it.
        bool sent = RenderModule()->sendPdf((directory_ + "/listing.pdf").c_str(),
                                            title_.empty() ? "listing" : title_.c_str()) != 0;
        ::unlink((directory_ + "/listing.pdf").c_str());
        return sent ? 0 : platform::kDeviceWriteFault;
    }
    // A run that ends without closing its output sends no job.
    ~PrintJobOutput() override {
        writer_.reset();
        if (!directory_.empty()) {
            ::unlink((directory_ + "/listing.pdf").c_str());
            ::rmdir(directory_.c_str());
        }
    }

private:
    std::string directory_;
};

// Text for the terminal on standard output, page by page.
class TerminalOutput : public platform::RenderedOutput {
public:
    explicit TerminalOutput(const platform::ListingDescription& listing)
        : emulation_(ModelOf(listing), [this](const PrintedPage& page) { Page(page); }) {
        style_.utf8 = platform::LocaleIsUtf8();
        style_.crlf = true; // the screen's terminal is in raw mode while the program runs (and a
                            // terminal in its usual mode takes CR LF as well)
    }
    int Write(const char* data, size_t size) override {
        emulation_.Feed(std::string_view(data, size));
        return error_;
    }
    void Cancel() override {}
    int Finish() override {
        emulation_.Finish();
        return error_;
    }

private:
    void Page(const PrintedPage& page) {
        text_.clear();
        AppendTerminalPage(text_, page, style_);
        if (!error_ && platform::WriteAll(STDOUT_FILENO, text_) != 0) error_ = platform::kWriteError;
    }
    PrinterEmulation emulation_;
    TerminalStyle style_;
    std::string text_;
    int error_ = 0;
};

std::unique_ptr<platform::RenderedOutput> Create(platform::RenderTarget target, const std::string& hostPath,
                                                 const platform::ListingDescription& listing, int& error) {
    error = 0;
    switch (target) {
    case platform::RenderTarget::PdfFile: {
        auto output = std::make_unique<PdfOutput>(listing);
        if (!output->Open(hostPath, error)) return nullptr;
        return output;
    }
    case platform::RenderTarget::PrintJob: {
        auto output = std::make_unique<PrintJobOutput>(listing);
        if (!output->Open(error)) return nullptr;
        return output;
    }
    case platform::RenderTarget::Terminal: return std::make_unique<TerminalOutput>(listing);
    }
    return nullptr;
}

// Without the module there is no way to reach a printer: as if the system had none.
bool PrinterAvailable() {
    const TavRenderApi* module = RenderModule();
    return module && module->printerAvailable() != 0;
}

const platform::OutputRenderers renderers{Create, PrinterAvailable};

} // namespace

const platform::OutputRenderers& ListingRenderers() { return renderers; }

} // namespace printer
