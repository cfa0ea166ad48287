// Listing outputs that are not written as the byte stream but rendered from it: a name
// ending in .PDF, a printer port with no port but a system printer behind it, and the
// console when it is a terminal. The rendering lives outside the
// platform (it needs cairo and libcups); a program that has it hands it to the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class RenderTarget {
    PdfFile,   // the host path gets a PDF
    PrintJob,  // a PDF sent as one job to the system's printer at the end of the run
    Terminal,  // text for the terminal that is standard output
};

// What the renderer needs to know of the listing: the 51 bytes of the printer settings the
// run loaded (or the plain values) and the name of the file listed, for a title.
struct ListingDescription {
    uint8_t settings[51]{};
    bool settingsLoaded = false;
    std::string title;
};

class RenderedOutput {
public:
    virtual ~RenderedOutput() = default; // not finished: a print job is not sent
    virtual int Write(const char* data, size_t size) = 0; // 0 or a DOS error number
    // The run did not end as planned (stopped, failed): a print job is not sent.
    virtual void Cancel() = 0;
    // The end of the output: the PDF completed, the job sent (unless cancelled). 0 or a DOS
    // error number.
    virtual int Finish() = 0;
};

struct OutputRenderers {
    // Creates the output, or sets error to a DOS error number.
    std::unique_ptr<RenderedOutput> (*create)(RenderTarget target, const std::string& hostPath,
                                              const ListingDescription& listing, int& error);
    // Whether the system has a printer a print job can go to.
    bool (*printerAvailable)();
};

// Tells the machine the settings and the file of the listing about to be opened.
void DescribeListing(const ListingDescription& listing);

} // namespace platform
