// The rendering module's functions: the PDF writer, the paper size and CUPS behind the plain
// interface the lister loads. Nothing may throw past them.
#include "printer/render_api.h"

#include <cerrno>
#include <memory>
#include <string>

#include "render/cups_printer.h"
#include "render/paper_size.h"
#include "render/pdf_writer.h"

// The handle that crosses the plain interface: PdfCreate makes it, PdfAddPage and PdfFinish work
// on it, and PdfClose frees it, which also removes the temporary file of a PDF that was not
// finished.
struct TavRenderPdf {
    std::unique_ptr<render::PdfWriter> writer;
    printer::PrintedPage page; // each page is rebuilt here from the cells handed over
    // Set by a caught exception; later pages are then dropped.
    bool failed = false;
};

namespace {

// Neither string may be null, since both become std::string. Anything thrown is reported as
// ENOMEM.
TavRenderPdf* PdfCreate(const char* path, int lineWidth, int pageLength, const char* title, int* systemError) {
    *systemError = 0;
    try {
        render::PdfLayout layout;
        layout.paper = render::SystemPaperSize();
        layout.lineWidth = lineWidth;
        layout.pageLength = pageLength;
        layout.title = title;
        std::string reason;
        auto pdf = std::make_unique<TavRenderPdf>();
        pdf->writer = render::PdfWriter::Create(path, layout, reason, systemError);
        return pdf->writer ? pdf.release() : nullptr;
    } catch (...) {
        *systemError = ENOMEM;
        return nullptr;
    }
}

void PdfAddPage(TavRenderPdf* pdf, const TavRenderPage* page) {
    if (pdf->failed) return;
    try {
        pdf->page.number = page->number;
        // Cells are copied, so the caller's arrays need to live only for this call. Reusing the
        // page keeps the storage of earlier lines.
        pdf->page.lines.resize(page->lineCount);
        for (size_t i = 0; i < page->lineCount; ++i) {
            const TavRenderLine& line = page->lines[i];
            pdf->page.lines[i].cells.assign(line.cells, line.cells + line.count);
        }
        pdf->writer->AddPage(pdf->page);
    } catch (...) {
        pdf->failed = true;
    }
}

int PdfFinish(TavRenderPdf* pdf) {
    // A PDF that lost a page must not be completed: without the writer's Finish the file never
    // gets its name.
    if (pdf->failed) return 0;
    try {
        std::string reason;
        return pdf->writer->Finish(reason) ? 1 : 0;
    } catch (...) {
        pdf->failed = true;
        return 0;
    }
}

void PdfClose(TavRenderPdf* pdf) { delete pdf; }

int PrinterAvailable() {
    try {
        return render::CupsPrinterAvailable() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int SendPdf(const char* path, const char* title) {
    try {
        std::string reason;
        return render::SendPdfToCups(path, title, "", reason) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

const TavRenderApi api{PdfCreate, PdfAddPage, PdfFinish, PdfClose, PrinterAvailable, SendPdf};

} // namespace

// A caller built for another version gets null instead of a table it might misread.
extern "C" const TavRenderApi* tav_render_api(uint32_t version) {
    return version == kTavRenderVersion ? &api : nullptr;
}
