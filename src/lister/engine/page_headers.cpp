// Page headers: two variants (first page, later pages) of five lines of three parts each,
// defined by header commands "{.H...}" from TAV.HDR, from the first lines of the source and
// from anywhere later in the source; and the composition of one printed header line.
#include "lister/engine/page_headers.h"

#include "common/files/file_names.h"
#include "lister/engine/paging.h"
#include "lister/lister.h"

namespace {

constexpr int FirstPage = static_cast<int>(HeaderVariant::FirstPage);
constexpr int LaterPages = static_cast<int>(HeaderVariant::LaterPages);

// A slot is unused when it is empty or holds just character 255; both print nothing, but only the
// empty one is still open to a first-page definition in HeaderCommand.
bool IsUsed(const ShortString& part) { return !part.Empty() && !(part.Length() == 1 && part[1] == 255); }

bool LineUsed(const Lister& lister, int variant, int line) {
    const ShortString* parts = lister.listing.headerSlots[variant][line - 1];
    return IsUsed(parts[0]) || IsUsed(parts[1]) || IsUsed(parts[2]);
}

// Fills the slots with the mark instead of clearing them. A marked slot is not empty, so header
// texts set afterwards reach the later pages only.
void MarkAllUnused(Lister& lister) {
    for (auto& variant : lister.listing.headerSlots)
        for (auto& line : variant)
            for (auto& part : line) part = ShortString(std::string_view(&UnusedMark, 1));
}

void PageLengthCommand(Lister& lister, const ShortString& command) {
    if (command.Length() < 1 || command[1] != 'L') return;
    const int32_t n = DigitsValue(command, 2, 20);
    if (n > 0) lister.printer.bodyLines = static_cast<uint8_t>(n & 0xFF);
}

// Zero is accepted here, unlike for the page length; ExpandTabs works a tab size of 0 as 1.
void TabSizeCommand(Lister& lister, const ShortString& command) {
    const int32_t n = DigitsValue(command, 1, 255);
    if (n >= 0) lister.tabSize = static_cast<uint8_t>(n & 0xFF);
}

void DefaultHeader(Lister& lister) {
    const SetupTexts& texts = lister.texts;
    ShortString left(lister.options.crossReferenceOnly ? "Cross-Reference of: " : "File: ");
    left += texts.fileToList;
    if (!texts.identification.Empty()) {
        left += "  [";
        left += texts.identification;
        left += "]";
    }
    auto& slots = lister.listing.headerSlots;
    slots[FirstPage][0][0] = left;
    slots[FirstPage][0][2] = texts.fileTime + ", " + texts.fileDate;
    slots[LaterPages][0][0] = left;
    // The # stays in the slot until ComposeHeaderLine puts in the number of the page being
    // printed.
    slots[LaterPages][0][2] = "Page #";
}

// The default header is used only when the file is not found. A file that is found but holds no
// header commands leaves the slots empty.
void ReadHeaderFile(Lister& lister) {
    ShortString name("TAV.HDR");
    if (!FindDataFileOnPath(name)) {
        DefaultHeader(lister);
        return;
    }
    platform::TextFile file;
    file.OpenDataFile(name.View());
    ShortString line;
    while (!file.AtEnd()) {
        file.ReadLine(line);
        if (Contains(line, lister.listing.headerKey.View())) HeaderCommands(lister, line);
    }
    file.TryClose();
}

} // namespace

// The slots must be empty before the first command, since emptiness tells HeaderCommand that a
// part is undefined. The header file goes first, so its parts hold the first page and the source's
// commands for the same parts change the later pages.
void SetUpHeaders(Lister& lister, platform::TextFile& source) {
    for (auto& variant : lister.listing.headerSlots)
        for (auto& line : variant)
            for (auto& part : line) part.Clear();
    ReadHeaderFile(lister);

    // Header commands at the head of the source count before the first page; with plain text
    // no command in the source is obeyed.
    if (!lister.options.plainText) {
        ShortString line;
        while (!source.AtEnd()) {
            source.ReadLine(line);
            // The first line without the key ends the head of the source.
            if (!Contains(line, lister.listing.headerKey.View())) break;
            HeaderCommands(lister, line);
        }
    }
    // The lines read ahead are listed too, so reading starts over.
    source.Rewind();
}

void HeaderCommands(Lister& lister, const ShortString& line) {
    const ShortString& key = lister.listing.headerKey;
    std::string_view rest = line.View();
    for (;;) {
        size_t at = rest.find(key.View());
        if (at == std::string_view::npos) return;
        rest.remove_prefix(at + key.Length());
        size_t close = rest.find('}');
        ShortString command(rest.substr(0, close));
        // Without a closing brace the command runs to the end of the line, and the emptied rest
        // ends the loop.
        rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
        HeaderCommand(lister, command);
    }
}

void HeaderCommand(Lister& lister, const ShortString& command) {
    if (command.Empty()) return;
    const uint8_t k = command[1];
    ShortString c = Copy(command, 2, 255);
    ListingState& state = lister.listing;
    if (k == 'N') {
        MarkAllUnused(lister);
    } else if (k == 'P') {
        PageLengthCommand(lister, c);
    } else if (k == 'T') {
        TabSizeCommand(lister, c);
    } else if (k == 'A') {
        state.alternateSides = true;
    } else if (k >= '1' && k <= '9') {
        const int line = k > '5' ? 5 : k - '0';
        if (c.Empty()) return;
        const uint8_t m = c[1];
        // Drops the part letter and the separator after it: "1L:Report" leaves "Report". Without a
        // separator the text would lose its first character.
        Delete(c, 1, 2);
        if (m == 'N') {
            // Before page 2, a line whose later pages are still unused is blanked on the first
            // page, so "1N" followed by "1L:Report" shows the text from the second page on. Given
            // after "1L:Report", "1N" blanks the later pages instead.
            int variant = (state.pageNumber < 2 && !LineUsed(lister, LaterPages, line)) ? FirstPage : LaterPages;
            for (auto& part : state.headerSlots[variant][line - 1]) part = ShortString(std::string_view(&UnusedMark, 1));
            return;
        }
        int part;
        if (m == 'L') part = 0;
        else if (m == 'C') part = 1;
        else if (m == 'R') part = 2;
        else return;
        const SetupTexts& texts = lister.texts;
        ReplaceMacro(".Fn", texts.fileToList, c);
        ReplaceMacro(".Fd", texts.fileDate, c);
        ReplaceMacro(".Pd", texts.printDate, c);
        ReplaceMacro(".Ft", texts.fileTime, c);
        ReplaceMacro(".Pt", texts.printTime, c);
        ReplaceMacro(".Id", texts.identification, c);
        // An empty text still counts as a definition, so the mark keeps the next command for this
        // part off the first page.
        if (c.Empty()) c = ShortString(std::string_view(&UnusedMark, 1));
        ShortString& first = state.headerSlots[FirstPage][line - 1][part];
        // The first definition serves both variants; a second one, or one met after page 1,
        // changes the later pages only.
        if (state.pageNumber > 1 || !first.Empty()) {
            state.headerSlots[LaterPages][line - 1][part] = c;
        } else {
            first = c;
            state.headerSlots[LaterPages][line - 1][part] = c;
        }
    }
}

ShortString ComposeHeaderLine(Lister& lister, HeaderVariant variant, int line) {
    const ListingState& state = lister.listing;
    const int width = static_cast<uint8_t>(lister.printer.settings.picaColumns - 1);
    const ShortString* parts = state.headerSlots[static_cast<int>(variant)][line - 1];
    ShortString left = parts[0];
    ShortString centre = parts[1];
    ShortString right = parts[2];
    // Only the local copies change places, so the slots keep their sides for the next page.
    if (state.alternateSides && state.pageNumber % 2 == 0) std::swap(left, right);

    const ShortString page = NumberToText(state.pageNumber, 1);
    for (ShortString* text : {&left, &centre, &right}) {
        ReplaceMacro("#", page, *text);
        if (text->Length() == 1 && (*text)[1] == 255) text->Clear();
    }
    // Too long a line loses the start of the right part first, then the end of the left. With
    // width 79, a left part of 60 and a right part of 25, the right one loses 6 characters.
    while (left.Length() + right.Length() > width) {
        if (!right.Empty())
            Delete(right, 1, 1);
        else
            left.SetLength(left.Length() - 1);
    }
    ShortString result = left;
    for (int i = left.Length() + right.Length(); i < width; ++i) result += ' ';
    result += right;
    if (!centre.Empty()) {
        // The centre overwrites what stands there: 9 characters in width 79 take columns 36 to 44.
        // A centre wider than the line loses characters at both ends.
        const int start = (width - centre.Length()) / 2;
        for (int i = 1; i <= centre.Length(); ++i) {
            const int at = start + i;
            if (at >= 1 && at <= width) result.Set(at, centre[i]);
        }
    }
    return result;
}

// Unused lines above the last used one are included in the result; 0 means the variant has no
// header.
int LastUsedHeaderLine(const Lister& lister, HeaderVariant variant) {
    for (int line = 5; line >= 1; --line)
        if (LineUsed(lister, static_cast<int>(variant), line)) return line;
    return 0;
}
