// The PDF writer: cairo's PDF surface, fonts found through fontconfig.
#include "render/pdf_writer.h"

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
#include "platform/write_all.h"

namespace render {

namespace {

constexpr const char* kFamily = "DejaVu Sans Mono";
constexpr double kPointsPerUnit = 72.0 / printer::kUnitsPerInch;
constexpr double kLineHeight = 72.0 / printer::kLinesPerInch;

// The face of the family itself, never a stand-in: another font may lack the PC's characters.
FcPattern* FindFace(bool bold, std::string& file) {
    FcPattern* wanted = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, kFamily, FC_WEIGHT, FcTypeInteger,
                                       bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, FC_SLANT, FcTypeInteger,
                                       FC_SLANT_ROMAN, nullptr);
    if (!wanted) return nullptr;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    if (!found) return nullptr;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    int weight = 0;
    if (FcPatternGetString(found, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(family), kFamily) != 0 ||
        FcPatternGetString(found, FC_FILE, 0, &path) != FcResultMatch ||
        ::access(reinterpret_cast<const char*>(path), R_OK) != 0 ||
        (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch && bold != (weight >= FC_WEIGHT_BOLD))) {
        FcPatternDestroy(found);
        return nullptr;
    }
    file = reinterpret_cast<const char*>(path);
    return found;
}

// cairo writes in small pieces: they are gathered and written in large ones.
struct Sink {
    int fd = -1;
    int error = 0; // errno of the first failed write
    std::string buffer;

    bool Flush() {
        if (!error) error = platform::WriteAll(fd, buffer);
        buffer.clear();
        return error == 0;
    }
};

constexpr size_t kSinkBuffer = 256 * 1024;

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
    Sink& sink = *static_cast<Sink*>(closure);
    sink.buffer.append(reinterpret_cast<const char*>(data), length);
    if (sink.buffer.size() >= kSinkBuffer && !sink.Flush()) return CAIRO_STATUS_WRITE_ERROR;
    return sink.error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

struct PdfWriter::Impl {
    std::string path, temporary;
    Sink sink;
    int& fd = sink.fd;
    PdfLayout layout;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
    double advancePerSize = 0.6; // a character's advance for a font size of 1
    bool finished = false;

    ~Impl() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        if (regular) cairo_font_face_destroy(regular);
        if (bold) cairo_font_face_destroy(bold);
        if (fd >= 0) ::close(fd);
        if (!finished && !temporary.empty()) ::unlink(temporary.c_str());
    }

    unsigned long glyphs[2][256]{}; // the glyph of each code page 437 byte, regular and bold
    std::vector<cairo_glyph_t> runs[6]; // a page's glyphs by face and pitch (pica, elite, other)
    struct RunEnd {
        size_t row = ~size_t{0};
        int x = 0;
    } runEnds[6];
    int otherWidth = printer::kPicaWidth;
    struct Stroke {
        size_t row = ~size_t{0};
        int width = 0, left = 0, right = 0; // sixtieths of an inch
        double baseline = 0;
    } stroke;

    void DrawStroke() {
        const double baseline = stroke.baseline;
        if (stroke.right <= stroke.left) return;
        const double size = stroke.width * kPointsPerUnit / advancePerSize;
        const double y = baseline + size * 0.15;
        cairo_move_to(cr, stroke.left * kPointsPerUnit, y);
        cairo_line_to(cr, stroke.right * kPointsPerUnit, y);
        stroke = {};
    }

    void SetFont(int face, int width) {
        cairo_set_font_face(cr, face == 1 && bold ? bold : regular);
        cairo_set_font_size(cr, width * kPointsPerUnit / advancePerSize);
    }
    void ShowRun(int face, int width, const std::vector<cairo_glyph_t>& run) {
        if (run.empty()) return;
        SetFont(face, width);
        cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
    }
    // Looks the characters up once, in the face's own character map.
    void MapGlyphs(int face) {
        SetFont(face, printer::kPicaWidth);
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
        for (int byte = 0; byte < 256; ++byte) {
            std::string utf8(platform::Cp437Utf8(static_cast<uint8_t>(byte < 32 ? ' ' : byte)));
            cairo_glyph_t* found = nullptr;
            int count = 0;
            if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &found, &count,
                                                 nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                count > 0)
                glyphs[face][byte] = found[0].index;
            cairo_glyph_free(found);
        }
    }
};

PdfWriter::PdfWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfWriter::~PdfWriter() = default;

std::unique_ptr<PdfWriter> PdfWriter::Create(const std::string& path, const PdfLayout& layout, std::string& error,
                                             int* systemError) {
    int unused = 0;
    int& cause = systemError ? *systemError : unused;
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
    impl->regular = cairo_ft_font_face_create_for_pattern(regular);
    FcPatternDestroy(regular);
    if (FcPattern* bold = FindFace(true, boldFile)) {
        impl->bold = cairo_ft_font_face_create_for_pattern(bold);
        FcPatternDestroy(bold);
    }

    // A file that may not be written is not replaced either.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
        cause = errno;
        error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    impl->temporary = DirectoryOf(path) + "/." + name + ".XXXXXX";
    std::vector<char> pattern(impl->temporary.begin(), impl->temporary.end());
    pattern.push_back('\0');
    impl->fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (impl->fd < 0) {
        cause = errno;
        error = "cannot write " + path + ": " + std::strerror(errno);
        impl->temporary.clear();
        return nullptr;
    }
    impl->temporary = pattern.data();
    // As a newly created file would be: readable by others unless the umask says no.
    mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(impl->fd, 0666 & ~mask);

    impl->surface = cairo_pdf_surface_create_for_stream(WriteToFd, &impl->sink, layout.paper.width, layout.paper.height);
    impl->cr = cairo_create(impl->surface);
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS || cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make a PDF: ") + cairo_status_to_string(cairo_surface_status(impl->surface));
        return nullptr;
    }
    if (!layout.title.empty()) cairo_pdf_surface_set_metadata(impl->surface, CAIRO_PDF_METADATA_TITLE, layout.title.c_str());
    cairo_pdf_surface_set_metadata(impl->surface, CAIRO_PDF_METADATA_CREATOR, "tav");

    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(impl->cr, options);
    cairo_font_options_destroy(options);

    cairo_set_font_face(impl->cr, impl->regular);
    cairo_set_font_size(impl->cr, 1000);
    cairo_text_extents_t extents;
    cairo_text_extents(impl->cr, "M", &extents);
    if (cairo_status(impl->cr) != CAIRO_STATUS_SUCCESS || extents.x_advance <= 0) {
        error = std::string("the font ") + kFamily + " cannot be read (" + regularFile + ")";
        return nullptr;
    }
    impl->advancePerSize = extents.x_advance / 1000;
    impl->MapGlyphs(0);
    if (impl->bold) impl->MapGlyphs(1);
    return std::unique_ptr<PdfWriter>(new PdfWriter(std::move(impl)));
}

void PdfWriter::AddPage(const printer::PrintedPage& page) {
    Impl& p = *impl_;
    cairo_t* cr = p.cr;
    const double paperWidth = p.layout.paper.width, paperHeight = p.layout.paper.height;
    // The block of the page: a full line of the settings (or the page's longest, if longer)
    // by the page length.
    const double blockWidth = std::max(p.layout.lineWidth, page.Right()) * kPointsPerUnit;
    const double blockHeight = std::max<double>(p.layout.pageLength, static_cast<double>(page.lines.size())) * kLineHeight;
    const double scale = std::min({1.0, paperWidth / blockWidth, paperHeight / blockHeight});

    cairo_save(cr);
    cairo_translate(cr, (paperWidth - blockWidth * scale) / 2, (paperHeight - blockHeight * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0, 0, 0);

    // The page's glyphs are gathered by face and pitch and shown in one call each: most of the
    // cost of a PDF is per call, not per glyph.
    for (auto& run : p.runs) run.clear();
    for (auto& end : p.runEnds) end = {};
    bool underlined = false;
    p.stroke = {};
    for (size_t row = 0; row < page.lines.size(); ++row) {
        const double baseline = static_cast<double>(row) * kLineHeight + kLineHeight * 0.78;
        for (const printer::PrintedCell& c : page.lines[row].cells) {
            const int face = c.bold && p.bold ? 1 : 0;
            const int pitch = c.width == printer::kEliteWidth ? 1 : c.width == printer::kPicaWidth ? 0 : 2;
            std::vector<cairo_glyph_t>& run = p.runs[face * 3 + pitch];
            if (pitch == 2 && !run.empty() && p.otherWidth != c.width) {
                // A pitch of neither kind (never written by the emulation): shown on its own.
                p.ShowRun(face, p.otherWidth, run);
                run.clear();
            }
            if (pitch == 2) p.otherWidth = c.width;
            const double x = c.x * kPointsPerUnit;
            // Blanks between the characters of a line are shown too: glyphs that follow one
            // another at their own advance are one string in the PDF, with no position each.
            Impl::RunEnd& end = p.runEnds[face * 3 + pitch];
            if (end.row == row && c.x > end.x && (c.x - end.x) % c.width == 0 && c.x - end.x <= 16 * c.width)
                for (int gapX = end.x; gapX < c.x; gapX += c.width)
                    run.push_back({p.glyphs[face][uint8_t{' '}], gapX * kPointsPerUnit, baseline});
            end.row = row;
            end.x = c.x + c.width;
            run.push_back({p.glyphs[face][c.character], x, baseline});
            if (c.over) run.push_back({p.glyphs[face][c.over], x, baseline});
            if (c.underline) {
                // One stroke under a whole underlined word.
                Impl::Stroke& stroke = p.stroke;
                if (stroke.row == row && stroke.width == c.width && stroke.right == c.x) {
                    stroke.right = c.x + c.width;
                } else {
                    p.DrawStroke();
                    stroke = {row, c.width, c.x, c.x + c.width, baseline};
                }
                underlined = true;
            }
        }
    }
    p.DrawStroke();
    if (underlined) {
        // One line width for the page: the underline of elite print, a little heavier in pica
        // would not be seen.
        cairo_set_line_width(cr, 0.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
    }
    for (int face = 0; face < 2; ++face) {
        p.ShowRun(face, printer::kPicaWidth, p.runs[face * 3]);
        p.ShowRun(face, printer::kEliteWidth, p.runs[face * 3 + 1]);
        p.ShowRun(face, p.otherWidth, p.runs[face * 3 + 2]);
    }
    cairo_restore(cr);
    cairo_show_page(cr);
    ++pages_;
}

bool PdfWriter::Finish(std::string& error) {
    Impl& p = *impl_;
    if (pages_ == 0) {
        // An empty listing is one blank sheet: a PDF holds at least one page.
        cairo_show_page(p.cr);
    }
    cairo_destroy(p.cr);
    p.cr = nullptr;
    cairo_surface_finish(p.surface);
    cairo_status_t status = cairo_surface_status(p.surface);
    if (status == CAIRO_STATUS_SUCCESS && !p.sink.Flush()) status = CAIRO_STATUS_WRITE_ERROR;
    cairo_surface_destroy(p.surface);
    p.surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + p.path + ": " +
                (p.sink.error ? std::string(std::strerror(p.sink.error)) : cairo_status_to_string(status));
        return false;
    }
    if (::fsync(p.fd) != 0 && errno != EINVAL) {
        error = "cannot write " + p.path + ": " + std::strerror(errno);
        return false;
    }
    int closed = ::close(p.fd);
    p.fd = -1;
    if (closed != 0 || ::rename(p.temporary.c_str(), p.path.c_str()) != 0) {
        error = "cannot write " + p.path + ": " + std::strerror(errno);
        return false;
    }
    p.finished = true;
    return true;
}

} // namespace render
