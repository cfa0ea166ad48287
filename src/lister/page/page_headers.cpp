// Page headers: two variants (first page, later pages) of five lines of three parts each,
// defined by header commands "{.H...}" from TAV.HDR, from the first lines of the source and
// from anywhere later in the source; and the composition of one printed header line.
#include "lister/page/page_headers.h"

#include <algorithm>
#include <cstring>

#include "common/files/file_names.h"
#include "lister/page/paging.h"

namespace lister {

namespace {

constexpr int FirstPage = static_cast<int>(HeaderVariant::FirstPage);
constexpr int LaterPages = static_cast<int>(HeaderVariant::LaterPages);

// An empty part has not been defined yet, while a lone character 255 stands for one that was
// deliberately left blank. Both count as unused here, but HeaderCommand tells them apart: only an
// empty first-page part still takes a text.
bool IsUsed(const base::ShortString& part) { return !part.Empty() && !(part.Length() == 1 && part[1] == 255); }

// The line counts from 1 to 5, the slots from 0; one used part of the three is enough.
bool LineUsed(const PageState& page, int variant, int line) {
    const base::ShortString* parts = page.headerSlots[variant][line - 1];
    return IsUsed(parts[0]) || IsUsed(parts[1]) || IsUsed(parts[2]);
}

// Marks the parts instead of clearing them, so the first page's slots count as taken: texts
// defined after this command reach the later pages only.
void MarkAllUnused(PageState& page) {
    for (auto& variant : page.headerSlots)
        for (auto& line : variant)
            for (auto& part : line) part = base::ShortString(std::string_view(&UnusedMark, 1));
}

// Without the L, or with a value of zero or less, the page length stays as it is.
void PageLengthCommand(uint8_t& bodyLines, const base::ShortString& command) {
    if (command.Length() < 1 || command[1] != 'L') return;
    const int32_t n = DigitsValue(command, 2, 20);
    if (n > 0) bodyLines = static_cast<uint8_t>(n & 0xFF);
}

void TabSizeCommand(uint8_t& tabSize, const base::ShortString& command) {
    const int32_t n = DigitsValue(command, 1, 255);
    if (n >= 0) tabSize = static_cast<uint8_t>(n & 0xFF);
}

void DefaultHeader(const PageHeaders& headers, bool crossReferenceOnly) {
    const SetupTexts& texts = headers.texts;
    base::ShortString left(crossReferenceOnly ? "Cross-Reference of: " : "File: ");
    left += common::BareFileName(texts.fileToList);
    if (!texts.identification.Empty()) {
        left += "  [";
        left += texts.identification;
        left += "]";
    }
    auto& slots = headers.page.headerSlots;
    slots[FirstPage][0][0] = left;
    slots[FirstPage][0][2] = texts.fileTime + ", " + texts.fileDate;
    slots[LaterPages][0][0] = left;
    slots[LaterPages][0][2] = "Page #";
}

void ReadHeaderFile(const PageHeaders& headers, bool crossReferenceOnly) {
    base::ShortString name("TAV.HDR");
    // The default header stands in only for a file that isn't found; a file without header
    // commands leaves every part empty.
    if (!common::FindDataFileOnPath(name)) {
        DefaultHeader(headers, crossReferenceOnly);
        return;
    }
    platform::TextFile file;
    file.OpenDataFile(name.View());
    base::ShortString line;
    while (!file.AtEnd()) {
        file.ReadLine(line);
        if (Contains(line, HeaderKey)) HeaderCommands(headers, line);
    }
    file.TryClose();
}

} // namespace

void SetUpHeaders(const PageHeaders& headers, bool plainText, bool crossReferenceOnly, platform::TextFile& source) {
    // Cleared, not marked: an empty first-page part is what lets the first command for it set both
    // variants.
    for (auto& variant : headers.page.headerSlots)
        for (auto& line : variant)
            for (auto& part : line) part.Clear();
    ReadHeaderFile(headers, crossReferenceOnly);

    // Header commands at the head of the source count before the first page; with plain text
    // no command in the source is obeyed.
    if (!plainText) {
        base::ShortString line;
        while (!source.AtEnd()) {
            source.ReadLine(line);
            if (!Contains(line, HeaderKey)) break;
            HeaderCommands(headers, line);
        }
    }
    // The lines read ahead here are also to be listed, so the source goes back to its start;
    // ObeyLine then passes their header commands on a second time.
    source.Rewind();
}

void HeaderCommands(const PageHeaders& headers, const base::ShortString& line) {
    std::string_view rest = line.View();
    for (;;) {
        size_t at = rest.find(HeaderKey);
        if (at == std::string_view::npos) return;
        rest.remove_prefix(at + HeaderKey.size());
        size_t close = rest.find('}');
        // With no closing brace the command runs to the end of the line, and the search ends after
        // it.
        base::ShortString command(rest.substr(0, close));
        rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
        HeaderCommand(headers, command);
    }
}

void HeaderCommand(const PageHeaders& headers, const base::ShortString& command) {
    if (command.Empty()) return;
    const uint8_t k = command[1];
    base::ShortString c = Copy(command, 2, 255);
    PageState& page = headers.page;
    if (k == 'N') {
        MarkAllUnused(page);
    } else if (k == 'P') {
        PageLengthCommand(headers.bodyLines, c);
    } else if (k == 'T') {
        TabSizeCommand(headers.tabSize, c);
    } else if (k == 'A') {
        page.alternateSides = true;
    } else if (k >= '1' && k <= '9') {
        // The digits 6 to 9 all mean the fifth line.
        const int line = k > '5' ? 5 : k - '0';
        if (c.Empty()) return;
        const uint8_t m = c[1];
        // Drops the part's letter and the one character after it, whatever that is: "1L:Draft"
        // leaves "Draft".
        Delete(c, 1, 2);
        if (m == 'N') {
            int variant = (page.pageNumber < 2 && !LineUsed(page, LaterPages, line)) ? FirstPage : LaterPages;
            for (auto& part : page.headerSlots[variant][line - 1])
                part = base::ShortString(std::string_view(&UnusedMark, 1));
            return;
        }
        int part;
        if (m == 'L') part = 0;
        else if (m == 'C') part = 1;
        else if (m == 'R') part = 2;
        else return;
        const SetupTexts& texts = headers.texts;
        common::ReplaceMacro(".Fn", common::BareFileName(texts.fileToList), c);
        common::ReplaceMacro(".Fd", texts.fileDate, c);
        common::ReplaceMacro(".Pd", texts.printDate, c);
        common::ReplaceMacro(".Ft", texts.fileTime, c);
        common::ReplaceMacro(".Pt", texts.printTime, c);
        common::ReplaceMacro(".Id", texts.identification, c);
        // An empty text is stored as the mark, so the part counts as defined and the next command
        // for it leaves the first page alone.
        if (c.Empty()) c = base::ShortString(std::string_view(&UnusedMark, 1));
        base::ShortString& first = page.headerSlots[FirstPage][line - 1][part];
        // The first text for a part goes to both variants; a second one, or any given after page
        // 1, replaces only that of the later pages.
        if (page.pageNumber > 1 || !first.Empty()) {
            page.headerSlots[LaterPages][line - 1][part] = c;
        } else {
            first = c;
            page.headerSlots[LaterPages][line - 1][part] = c;
        }
    }
}

base::ShortString ComposeHeaderLine(const PageState& page, uint8_t picaColumns, HeaderVariant variant, int line) {
    const int width = static_cast<uint8_t>(picaColumns - 1);
    const base::ShortString* parts = page.headerSlots[static_cast<int>(variant)][line - 1];
    base::ShortString left = parts[0];
    base::ShortString centre = parts[1];
    base::ShortString right = parts[2];
    // Swapped before the search for #, so that each flag belongs to the text in its final place.
    if (page.alternateSides && page.pageNumber % 2 == 0) std::swap(left, right);

    // A header is composed for every page: the page number is made only for a part that
    // shows it.
    const bool numbered[] = {Contains(left, '#'), Contains(centre, '#'), Contains(right, '#')};
    const base::ShortString pageText =
        numbered[0] || numbered[1] || numbered[2] ? common::NumberToText(page.pageNumber, 1) : base::ShortString();
    int part = 0;
    for (base::ShortString* text : {&left, &centre, &right}) {
        if (numbered[part++]) common::ReplaceMacro("#", pageText, *text);
        if (text->Length() == 1 && (*text)[1] == 255) text->Clear();
    }
    // The right part gives way first, losing characters from its front; the left is cut at its end
    // only once the right is gone. With width 79, left 70 and right 12, the right keeps its last
    // 9.
    while (left.Length() + right.Length() > width) {
        if (!right.Empty())
            Delete(right, 1, 1);
        else
            left.SetLength(left.Length() - 1);
    }
    // The blanks between the left and the right part, in one fill: the three make width, at
    // most 255 characters, which the storage holds (and the length is cut at its maximum).
    base::ShortString result = left;
    const int gap = std::max(width - left.Length() - right.Length(), 0);
    std::memset(result.MutableData() + left.Length(), ' ', static_cast<size_t>(gap));
    result.SetLength(left.Length() + gap);
    result += right;
    if (!centre.Empty()) {
        // The centre overwrites whatever lies beneath it, its blanks included. With width 79, 9
        // characters take columns 36 to 44; a text of 89 starts at -5 and loses 5 characters at
        // either end to the range check.
        const int start = (width - centre.Length()) / 2;
        for (int i = 1; i <= centre.Length(); ++i) {
            const int at = start + i;
            if (at >= 1 && at <= width) result.Set(at, centre[i]);
        }
    }
    return result;
}

int LastUsedHeaderLine(const PageState& page, HeaderVariant variant) {
    for (int line = 5; line >= 1; --line)
        if (LineUsed(page, static_cast<int>(variant), line)) return line;
    return 0;
}

} // namespace lister
