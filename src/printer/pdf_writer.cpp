// The PDF writer: cairo's PDF surface, fonts found through fontconfig.
#include "printer/pdf_writer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"

namespace printer {

namespace {

constexpr const char* kFamily = "DejaVu Sans Mono";
// PDF lengths are in points, 72 to the inch; cell positions and widths are converted with this.
constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;
constexpr double kLineHeight = 72.0 / kLinesPerInch;

// The face of the family itself, never a stand-in: another font may lack the PC's characters.
FcPattern* FindFace(bool bold, std::string& file) {
    FcPattern* wanted = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, kFamily, FC_WEIGHT, FcTypeInteger,
                                       bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, FC_SLANT, FcTypeInteger,
                                       FC_SLANT_ROMAN, nullptr);
    if (!wanted) return nullptr;
    // These two fill in the configuration's rules and defaults, which fontconfig wants done before
    // a match.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    if (!found) return nullptr;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    int weight = 0;
    // FcFontMatch gives the nearest font rather than failing, so the answer is checked for name,
    // readable file and weight. A bold request answered with a regular face is refused, as is the
    // reverse.
    if (FcPatternGetString(found, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(family), kFamily) != 0 ||
        FcPatternGetString(found, FC_FILE, 0, &path) != FcResultMatch ||
        ::access(reinterpret_cast<const char*>(path), R_OK) != 0 ||
        (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch && bold != (weight >= FC_WEIGHT_BOLD))) {
        FcPatternDestroy(found);
        return nullptr;
    }
    // path points into the pattern, so it is copied here; the caller owns the returned pattern and
    // destroys it.
    file = reinterpret_cast<const char*>(path);
    return found;
}

// Shared by the cairo callback and the writer. Cairo passes on only a general write error, so the
// errno is kept here for Finish's message.
struct Sink {
    int fd = -1;
    int error = 0; // errno of the first failed write
};

// Cairo calls this with each piece of the PDF. Success must mean the whole piece was taken, so
// short writes are continued and interrupted ones repeated.
cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
    Sink& sink = *static_cast<Sink*>(closure);
    while (length > 0) {
        ssize_t written = ::write(sink.fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (!sink.error) sink.error = written < 0 ? errno : EIO;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return CAIRO_STATUS_SUCCESS;
}

// The folder part of a path: "a.pdf" gives ".", "/a.pdf" gives "/", "/x/a.pdf" gives "/x".
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

struct PdfWriter::Impl {
    std::string path, temporary;
    Sink sink;
    // Another name for sink.fd, so the callback sees the descriptor as soon as it is opened and
    // the -1 once it is closed.
    int& fd = sink.fd;
    PdfLayout layout;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
    double advancePerSize = 0.6; // a character's advance for a font size of 1
    bool finished = false;

    // Cleans up after any stage, as Create and Finish simply return on failure. The surface goes
    // before the descriptor is closed, because destroying an unfinished surface can still write
    // through it. The temporary file is removed unless Finish completed.
    ~Impl() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        if (regular) cairo_font_face_destroy(regular);
        if (bold) cairo_font_face_destroy(bold);
        if (fd >= 0) ::close(fd);
        if (!finished && !temporary.empty()) ::unlink(temporary.c_str());
    }

    // Picks the size at which one character advances exactly one cell: a cell 6 points wide with
    // an advance of 0.6 gives size 10. Without a bold face, bold text is drawn in the regular one.
    void SetFont(bool boldFace, int width) {
        cairo_set_font_face(cr, boldFace && bold ? bold : regular);
        cairo_set_font_size(cr, width * kPointsPerUnit / advancePerSize);
    }
};

PdfWriter::PdfWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfWriter::~PdfWriter() = default;

std::unique_ptr<PdfWriter> PdfWriter::Create(const std::string& path, const PdfLayout& layout, std::string& error,
                                             int* systemError) {
    int unused = 0;
    int& cause = systemError ? *systemError : unused;
    // Stays 0 unless making the temporary file fails, so a null result with 0 tells of a font or
    // cairo problem.
    cause = 0;
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->layout = layout;

    std::string regularFile, boldFile;
    FcPattern* regular = FcInit() ? FindFace(false, regularFile) : nullptr;
    if (!regular) {
        error = std::string("the font ") + kFamily + " is not installed (Debian package fonts-dejavu-core)";
        return nullptr;
    }
    // The face keeps what it needs of the pattern, so ours can be destroyed at once.
    impl->regular = cairo_ft_font_face_create_for_pattern(regular);
    FcPatternDestroy(regular);
    // Bold is optional: when it is not found, impl->bold stays null and SetFont falls back.
    if (FcPattern* bold = FindFace(true, boldFile)) {
        impl->bold = cairo_ft_font_face_create_for_pattern(bold);
        FcPatternDestroy(bold);
    }

    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // Made beside the target, so the final rename stays within one file system: "/x/list.pdf" is
    // written as "/x/.list.pdf.XXXXXX".
    impl->temporary = DirectoryOf(path) + "/." + name + ".XXXXXX";
    std::vector<char> pattern(impl->temporary.begin(), impl->temporary.end());
    pattern.push_back('\0');
    impl->fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (impl->fd < 0) {
        cause = errno;
        error = "cannot write " + path + ": " + std::strerror(errno);
        // No file was made, so the destructor must have no name to unlink.
        impl->temporary.clear();
        return nullptr;
    }
    impl->temporary = pattern.data();
    // As a newly created file would be: readable by others unless the umask says no.
    mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(impl->fd, 0666 & ~mask);

    // Cairo keeps the address of the sink, so the Impl must stay where it is; handing on its
    // unique_ptr does not move it.
    impl->surface = cairo_pdf_surface_create_for_stream(WriteToFd, &impl->sink, layout.paper.width, layout.paper.height);
    impl->cr = cairo_create(impl->surface);
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS || cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make a PDF: ") + cairo_status_to_string(cairo_surface_status(impl->surface));
        return nullptr;
    }
    if (!layout.title.empty()) cairo_pdf_surface_set_metadata(impl->surface, CAIRO_PDF_METADATA_TITLE, layout.title.c_str());
    cairo_pdf_surface_set_metadata(impl->surface, CAIRO_PDF_METADATA_CREATOR, "tav");

    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting, advances grow evenly with the font size, so the one measurement below holds
    // for every cell width.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(impl->cr, options);
    cairo_font_options_destroy(options);

    cairo_set_font_face(impl->cr, impl->regular);
    // Measured large and divided back: an advance of 600 at size 1000 gives 0.6. One letter is
    // enough because the font is monospaced.
    cairo_set_font_size(impl->cr, 1000);
    cairo_text_extents_t extents;
    cairo_text_extents(impl->cr, "M", &extents);
    if (cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS || extents.x_advance <= 0) {
        error = std::string("the font ") + kFamily + " cannot be read (" + regularFile + ")";
        return nullptr;
    }
    impl->advancePerSize = extents.x_advance / 1000;
    return std::unique_ptr<PdfWriter>(new PdfWriter(std::move(impl)));
}

void PdfWriter::AddPage(const PrintedPage& page) {
    Impl& p = *impl_;
    cairo_t* cr = p.cr;
    const double paperWidth = p.layout.paper.width, paperHeight = p.layout.paper.height;
    // The block of the page: a full line of the settings (or the page's longest, if longer)
    // by the page length.
    const double blockWidth = std::max(p.layout.lineWidth, page.Right()) * kPointsPerUnit;
    const double blockHeight = std::max<double>(p.layout.pageLength, static_cast<double>(page.lines.size())) * kLineHeight;
    // Shrinks to fit but never enlarges. A block of 700 by 600 points on paper of 595 by 842 gets
    // min(1, 0.85, 1.40) = 0.85, and the translation below centres it.
    const double scale = std::min({1.0, paperWidth / blockWidth, paperHeight / blockHeight});

    cairo_save(cr);
    cairo_translate(cr, (paperWidth - blockWidth * scale) / 2, (paperHeight - blockHeight * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0, 0, 0);

    std::string text;
    for (size_t row = 0; row < page.lines.size(); ++row) {
        const std::vector<PrintedCell>& cells = page.lines[row].cells;
        // The baseline lies 0.78 of a line below the row's top, leaving the rest for descenders.
        const double baseline = static_cast<double>(row) * kLineHeight + kLineHeight * 0.78;
        // Runs of neighbouring characters of one face and pitch are one piece of text, so a
        // reader gets words back, not letters.
        for (size_t i = 0; i < cells.size();) {
            size_t j = i;
            text.clear();
            for (; j < cells.size(); ++j) {
                const PrintedCell& c = cells[j];
                // A gap also ends a run: cells of width 10 at 0 and 10 join, one at 30 starts
                // anew. The test j > i lets the first cell in always, so the outer loop advances.
                if (j > i && (c.bold != cells[i].bold || c.width != cells[i].width ||
                              c.x != cells[j - 1].x + cells[j - 1].width))
                    break;
                // Control codes become blanks rather than being dropped, so the characters after
                // them keep their places in the run.
                text.append(platform::Cp437Utf8(c.character < 32 ? uint8_t{' '} : c.character));
            }
            p.SetFont(cells[i].bold, cells[i].width);
            cairo_move_to(cr, cells[i].x * kPointsPerUnit, baseline);
            cairo_show_text(cr, text.c_str());
            // Overstrikes and underlines are placed by each cell's own x, on top of the run
            // already drawn.
            for (size_t k = i; k < j; ++k) {
                const PrintedCell& c = cells[k];
                if (c.over) {
                    cairo_move_to(cr, c.x * kPointsPerUnit, baseline);
                    cairo_show_text(cr, std::string(platform::Cp437Utf8(c.over)).c_str());
                }
                if (c.underline) {
                    const double size = c.width * kPointsPerUnit / p.advancePerSize;
                    cairo_rectangle(cr, c.x * kPointsPerUnit, baseline + size * 0.12, c.width * kPointsPerUnit,
                                    std::max(0.5, size * 0.06));
                }
            }
            // Fills the underlines gathered in the path and clears it for the next run.
            cairo_fill(cr);
            i = j;
        }
    }
    cairo_restore(cr);
    cairo_show_page(cr);
    ++pages_;
}

// To be called once, after the last page: it gives up the context and the surface. On failure the
// temporary file is left to the destructor, and whatever stood at the path before is untouched.
bool PdfWriter::Finish(std::string& error) {
    Impl& p = *impl_;
    if (pages_ == 0) {
        // An empty listing is one blank sheet: a PDF holds at least one page.
        cairo_show_page(p.cr);
    }
    cairo_destroy(p.cr);
    p.cr = nullptr;
    // Finishing writes out what cairo still holds, so the status is read after it and before the
    // surface is destroyed.
    cairo_surface_finish(p.surface);
    cairo_status_t status = cairo_surface_status(p.surface);
    cairo_surface_destroy(p.surface);
    p.surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + p.path + ": " +
                (p.sink.error ? std::string(std::strerror(p.sink.error)) : cairo_status_to_string(status));
        return false;
    }
    // The data reaches the disk before the file takes its final name. EINVAL means the descriptor
    // cannot be synced at all, which is no failed write.
    if (::fsync(p.fd) != 0 && errno != EINVAL) {
        error = "cannot write " + p.path + ": " + std::strerror(errno);
        return false;
    }
    int closed = ::close(p.fd);
    // Cleared even if close failed, so that the destructor does not close the same number again.
    p.fd = -1;
    if (closed != 0 || ::rename(p.temporary.c_str(), p.path.c_str()) != 0) {
        error = "cannot write " + p.path + ": " + std::strerror(errno);
        return false;
    }
    // From here on the temporary name is gone and the destructor has nothing to unlink.
    p.finished = true;
    return true;
}

} // namespace printer
