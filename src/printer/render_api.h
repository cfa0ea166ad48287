// What the rendering module (tavrender.so: the PDF writer, the paper size and CUPS jobs)
// offers the lister, which loads it only when a listing is rendered to a PDF or a print job.
// It sits with the printer's loader; the module in render/ implements it.
//
// The lister carries a C++ runtime of its own and the module uses the system's, so the two
// meet only through plain functions, plain data and opaque handles: the module frees what it
// allocates, strings and pages are only read during the call that gets them, and no
// exception crosses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "printer/printed_page.h"

// Raised whenever a function, a parameter or the page data below changes.
inline constexpr uint32_t kTavRenderVersion = 1;

extern "C" {

struct TavRenderLine {
    const printer::PrintedCell* cells;
    size_t count;
};

struct TavRenderPage {
    int number; // from 1
    const TavRenderLine* lines;
    size_t lineCount;
};

struct TavRenderPdf; // a PDF being written

struct TavRenderApi {
    // Starts a PDF at path on the system's paper, for lines lineWidth sixtieths of an inch
    // wide and pages of pageLength lines, titled title. Null when the font or the file cannot
    // be had: *systemError is then errno, or 0 when the font is missing.
    TavRenderPdf* (*pdfCreate)(const char* path, int lineWidth, int pageLength, const char* title,
                               int* systemError);
    void (*pdfAddPage)(TavRenderPdf* pdf, const TavRenderPage* page);
    // Completes the PDF and gives it its name: 1, or 0 when that (or an earlier page) failed.
    int (*pdfFinish)(TavRenderPdf* pdf);
    // Frees the handle; a PDF not finished leaves no file behind.
    void (*pdfClose)(TavRenderPdf* pdf);
    // 1 when the destination PRINTER or LPDEST names (else CUPS's default) is there.
    int (*printerAvailable)();
    // Sends the PDF at path as one job titled title to that destination: 1 when accepted.
    int (*sendPdf)(const char* path, const char* title);
};

// The module's one exported symbol: its functions, or null when they are not those of version.
const TavRenderApi* tav_render_api(uint32_t version);

} // extern "C"

using TavRenderApiEntry = decltype(&tav_render_api);
