// Page starts and ends, and the two paging commands a source may hold: "{.PA}" (a new page
// here) and "{.CP" n "}" (a new page unless n more lines fit).
#include "lister/page/paging.h"

#include "common/files/file_names.h"
#include "lister/page/page_headers.h"

namespace lister {

int32_t DigitsValue(const base::ShortString& line, int from, int maxDigits) {
    int32_t value = 0;
    int count = 0;
    bool tooBig = false;
    while (from <= line.Length() && count < maxDigits && line[from] >= '0' && line[from] <= '9') {
        value = value * 10 + (line[from] - '0');
        if (value > 32767) {
            tooBig = true;
            value = 32767;
        }
        ++from;
        ++count;
    }
    if (count == 0 || tooBig) return -1;
    return value;
}

void StartPage(const PageFrame& frame) {
    PageState& page = frame.page;
    platform::TextFile& out = frame.end.listingOutput;
    const common::LoadedSettings& printer = frame.printer;

    out.WriteLineEnd();
    if (out.TryCheck() != 0) FatalError(frame.end, "", "Printer's out");
    if (printer.settingsLoaded) out.Write(common::CodeText(printer.settings.picaStart));

    const HeaderVariant variant = page.pageNumber < 2 ? HeaderVariant::FirstPage : HeaderVariant::LaterPages;
    const int n = LastUsedHeaderLine(page, variant);
    for (int i = 1; i <= n; ++i) {
        out.Write(ComposeHeaderLine(page, printer.settings.picaColumns, variant, i));
        out.WriteLineEnd();
    }
    if (printer.settingsLoaded && frame.end.options.numberLines)
        out.Write(common::CodeText(printer.settings.eliteStart));
    out.WriteLineEnd();
    // Header lines and codes are not allowed to fail unseen.
    out.Check();

    ++page.pageNumber;
    page.linesOnPage = n + 2;
}

void EndPage(const PageFrame& frame, int32_t linesWritten) {
    platform::TextFile& out = frame.end.listingOutput;
    const uint8_t pageControl = frame.printer.settings.pageControl;
    // A page never started (-1) is ended as an empty one.
    if (linesWritten < 0) linesWritten = 0;
    if (pageControl == common::FormFeed) {
        out.Write(std::string_view("\f"));
        if (out.TryCheck() != 0) FatalError(frame.end, "", "Printer's out.");
        return;
    }
    out.WriteLineEnd();
    if (out.TryCheck() != 0) FatalError(frame.end, "", "Printer's out.");
    // The page ends after exactly L lines; a page already past L gets the one line end.
    const int32_t pageLength = common::PageLength(pageControl);
    for (int32_t written = 1; written < pageLength - linesWritten; ++written) out.WriteLineEnd();
}

bool PagingCommands(const PageState& page, uint8_t bodyLines, const base::ShortString& line) {
    if (Contains(line, "{.PA}")) return true;
    const int at = Pos("{.CP", line);
    if (at == 0) return false;
    int32_t n = DigitsValue(line, at + 4, 8);
    if (n < 0) n = 0;
    return page.linesOnPage + n > bodyLines;
}

} // namespace lister
