// Page starts and ends, and the two paging commands a source may hold: "{.PA}" (a new page
// here) and "{.CP" n "}" (a new page unless n more lines fit).
#include "lister/engine/paging.h"

#include "common/files/file_names.h"
#include "lister/console/ending.h"
#include "lister/engine/page_headers.h"
#include "lister/lister.h"

int32_t DigitsValue(const ShortString& line, int from, int maxDigits) {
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

void StartPage(Lister& lister) {
    ListingState& state = lister.listing;
    platform::TextFile& out = lister.listingOutput;
    const LoadedSettings& printer = lister.printer;

    out.WriteLineEnd();
    if (out.TryCheck() != 0) FatalError(lister, "", "Printer's out");
    if (printer.settingsLoaded) out.Write(CodeText(printer.settings.picaStart));

    const HeaderVariant variant = state.pageNumber < 2 ? HeaderVariant::FirstPage : HeaderVariant::LaterPages;
    const int n = LastUsedHeaderLine(lister, variant);
    for (int i = 1; i <= n; ++i) {
        out.Write(ComposeHeaderLine(lister, variant, i));
        out.WriteLineEnd();
    }
    if (printer.settingsLoaded && lister.options.numberLines) out.Write(CodeText(printer.settings.eliteStart));
    out.WriteLineEnd();
    // Header lines and codes are not allowed to fail unseen.
    out.Check();

    ++state.pageNumber;
    state.linesOnPage = n + 2;
}

void EndPage(Lister& lister, int32_t linesWritten) {
    platform::TextFile& out = lister.listingOutput;
    const uint8_t pageControl = lister.printer.settings.pageControl;
    // A page never started (-1) is ended as an empty one.
    if (linesWritten < 0) linesWritten = 0;
    if (pageControl == FormFeed) {
        out.Write(std::string_view("\f"));
        if (out.TryCheck() != 0) FatalError(lister, "", "Printer's out.");
        return;
    }
    out.WriteLineEnd();
    if (out.TryCheck() != 0) FatalError(lister, "", "Printer's out.");
    // The page ends after exactly L lines; a page already past L gets the one line end.
    const int32_t pageLength = PageLength(pageControl);
    for (int32_t written = 1; written < pageLength - linesWritten; ++written) out.WriteLineEnd();
}

bool PagingCommands(Lister& lister, const ShortString& line) {
    if (Contains(line, "{.PA}")) return true;
    const int at = Pos("{.CP", line);
    if (at == 0) return false;
    int32_t n = DigitsValue(line, at + 4, 8);
    if (n < 0) n = 0;
    return lister.listing.linesOnPage + n > lister.printer.bodyLines;
}
