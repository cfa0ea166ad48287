// Printed pages as a PDF through cairo: real text in DejaVu Sans Mono (embedded, every code
// page 437 character), underline drawn under the characters, bold in the bold face. The
// page's lines and columns are centred on the paper and scaled down only when they do not
// fit. Pages are written as they come, so memory stays flat however long the listing is.
//
// The PDF is written to a temporary file beside its name and renamed to it when complete:
// a failure never leaves half a PDF under the name.
#pragma once

#include <memory>
#include <string>

#include "render/paper_size.h"
#include "printer/printed_page.h"

namespace render {

struct PdfLayout {
    PaperSize paper;
    int lineWidth = 79 * printer::kPicaWidth; // a full line, in sixtieths of an inch
    int pageLength = 66;             // lines
    std::string title;               // the document's title (the listed file)
};

class PdfWriter {
public:
    // Empty with error set (a sentence, errno's text included) when the font or the file
    // cannot be had; systemError then holds errno, or 0 when the font is missing.
    static std::unique_ptr<PdfWriter> Create(const std::string& path, const PdfLayout& layout, std::string& error,
                                             int* systemError = nullptr);
    ~PdfWriter(); // not finished: the temporary file is removed
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void AddPage(const printer::PrintedPage& page);
    // Completes the PDF and gives it its name; false with error set when that fails.
    bool Finish(std::string& error);
    int Pages() const { return pages_; }

    struct Impl;

private:
    explicit PdfWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    int pages_ = 0;
};

} // namespace render
