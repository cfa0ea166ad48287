// One source line laid out for printing: the width of the text, long lines cut and the rest
// carried over with the same indentation, tabs expanded (printed_line.h then writes it).
//
// This runs for every line of the listing, so it works in place on the ShortStrings of the
// listing state.
#include "lister/engine/line_layout.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace lister {

namespace {

constexpr char Fill = 0; // a column filled by tab expansion
constexpr char Tab = 9;

// The widest text a line may have before ListNextLine pads it with one blank on each side.
constexpr int WidestText = base::ShortString::kLimit - 2;

// How many of the characters from from on, before end, are c: eight a step where the steps
// stay within the storage, which ends at storageEnd (what they read past end is not counted).
int RunOf(const char* from, const char* end, const char* storageEnd, char c) {
    static_assert(std::endian::native == std::endian::little);
    const uint64_t pattern = 0x0101010101010101ull * static_cast<uint8_t>(c);
    const char* at = from;
    while (at < end && at + 8 <= storageEnd) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        const uint64_t differ = word ^ pattern;
        if (differ != 0) return static_cast<int>(std::min(at + (std::countr_zero(differ) >> 3), end) - from);
        at += 8;
    }
    while (at < end && *at == c) ++at;
    return static_cast<int>(std::min(at, end) - from);
}

// Puts text in front of heldText. Should the two together not fit, fill characters of text are
// dropped first (they only stand for blank columns), so no character of the source is lost.
void PrependHeld(base::ShortString& held, const char* text, int count) {
    char buffer[2 * base::ShortString::kLimit];
    const int room = base::ShortString::kLimit - held.Length();
    int excess = count - room;
    if (excess <= 0) {
        // Both fit: the held text's whole storage goes after the text and comes back at once.
        std::memcpy(buffer, text, static_cast<size_t>(count));
        std::memcpy(buffer + count, held.Data(), base::ShortString::kLimit);
        const int length = count + held.Length();
        std::memcpy(held.MutableData(), buffer, base::ShortString::kLimit);
        held.SetLength(length);
        return;
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (excess > 0 && text[i] == Fill) {
            --excess;
            continue;
        }
        buffer[n++] = text[i];
    }
    std::memcpy(buffer + n, held.Data(), held.Length());
    held.Assign(std::string_view(buffer, static_cast<size_t>(n + held.Length())));
}

} // namespace

void SetLineWidth(ListingState& state, const common::LoadedSettings& printer, const ListOptions& options) {
    int width;
    if (!printer.settingsLoaded) {
        width = options.numberLines ? 68 : 79;
    } else if (options.numberLines) {
        width = printer.settings.eliteColumns - (options.markKeyWords ? 12 : 8);
    } else {
        width = static_cast<uint8_t>(printer.settings.picaColumns - 1);
    }
    // The line is padded with a blank on each side for the scanner, so it must leave room for
    // two more characters; very few columns still print one character a line.
    if (width > WidestText) width = WidestText;
    if (width < 1) width = 1;
    state.lineWidth = width;
}

void SplitLine(ListingState& state, int width) {
    base::ShortString& line = state.currentLine;
    // Below two columns the cut still keeps the first character, so every piece makes progress.
    if (width < 2) width = 2;
    if (line.Length() < width) return;
    // The last blank at or before the width (the C library's backward search, many bytes a step), else 0.
    const void* blank = ::memrchr(line.Data(), ' ', static_cast<size_t>(width));
    int k = blank != nullptr ? static_cast<int>(static_cast<const char*>(blank) - line.Data()) + 1 : 0;
    // Only blanks up to the last one: no place to cut at.
    const int j = 1 + RunOf(line.Data(), line.Data() + k, line.Data() + base::ShortString::kLimit, ' ');
    if (j >= k) k = width;
    PrependHeld(state.heldText, line.Data() + k - 1, line.Length() - k + 1);
    line.SetLength(k - 1);
    state.heldPending = true;
}

void ExpandTabs(ListingState& state, uint8_t tabSize) {
    base::ShortString& line = state.currentLine;
    const int lineWidth = state.lineWidth;
    // A tab size of 0 works as 1. A tab wider than the whole line would be carried over
    // whole and folded back into a tab at the start of the remainder, for ever: a tab never
    // reaches past the line width.
    int tab = tabSize == 0 ? 1 : tabSize;
    if (tab > lineWidth) tab = lineWidth < 1 ? 1 : lineWidth;

    // A remainder that starts in the fill of a tab: the fill goes back to being that tab.
    if (line.Length() > 0 && line[1] == Fill) {
        line.Set(1, Tab);
        int run = 0;
        while (2 + run <= line.Length() && line[2 + run] == Fill) ++run;
        Delete(line, 2, run);
    }

    char* text = line.MutableData();
    int length = line.Length();
    int i = 1;
    while (i <= length) {
        if (text[i - 1] == Tab) {
            int r = i % tab;
            if (r == 0) r = tab;
            int n = tab + 1 - r;
            // Delete the tab and open n columns of fill in its place. The line never grows
            // past 255: the fill that would not fit is dropped (the line is carried over anyway).
            int inserted = n;
            if (length - 1 + inserted > base::ShortString::kLimit) inserted = base::ShortString::kLimit - length + 1;
            std::memmove(text + i - 1 + inserted, text + i, static_cast<size_t>(length - i));
            std::memset(text + i - 1, Fill, static_cast<size_t>(inserted));
            length += inserted - 1;
            if (!state.heldPending && length > lineWidth && inserted > 0) state.heldPending = true;
            const int tabAt = i;
            i += inserted - 1;
            if (state.heldPending) {
                int k = length - inserted;
                while (k > 0 && text[k - 1] != ' ' && text[k - 1] != Fill) --k;
                if (k == 0) k = length - inserted;
                // Cut inside the fill of a tab in column 1, the remainder would start with
                // fill that folds back into that tab, and the same line would come round for
                // ever when a further tab follows: the whole fill stays on this line instead.
                if (tabAt == 1 && k < inserted &&
                    std::memchr(text + k, Tab, static_cast<size_t>(length - k)) != nullptr)
                    k = inserted;
                PrependHeld(state.heldText, text + k, length - k);
                length = k;
            }
            line.SetLength(length);
        }
        ++i;
    }
}

void IndentRemainder(ListingState& state) {
    base::ShortString& held = state.heldText;
    const base::ShortString& line = state.currentLine;
    const char* text = held.Data();
    const char* const storageEnd = text + base::ShortString::kLimit;
    const int length = held.Length();

    // The remainder loses its leading blanks, and the blanks after a leading fill (that stands
    // for a tab and stays): the rest follows the indentation of the line it came from.
    const int lead = RunOf(text, text + length, storageEnd, ' ');
    const int fill = RunOf(text + lead, text + length, storageEnd, Fill);
    const int blanks = RunOf(text + lead + fill, text + length, storageEnd, ' ');
    const int rest = length - lead - fill - blanks;
    const int kept = fill + rest;

    // The line's leading blanks, all but its last character; never pushing source characters
    // off the end of the remainder.
    const char* const lineText = line.Data();
    const int lineLength = line.Length();
    int indent =
        lineLength > 1 ? RunOf(lineText, lineText + lineLength - 1, lineText + base::ShortString::kLimit, ' ') : 0;
    if (indent > base::ShortString::kLimit - kept) indent = base::ShortString::kLimit - kept;

    // Made whole in a buffer of blanks and copied back at once.
    char buffer[2 * base::ShortString::kLimit];
    std::memset(buffer, ' ', base::ShortString::kLimit);
    std::memcpy(buffer + indent, text + lead, static_cast<size_t>(fill));
    std::memcpy(buffer + indent + fill, text + lead + fill + blanks, static_cast<size_t>(rest));
    std::memcpy(held.MutableData(), buffer, base::ShortString::kLimit);
    held.SetLength(indent + kept);
}

void NulsToBlanks(base::ShortString& line) {
    char* text = line.MutableData();
    for (int i = 0; i < line.Length(); ++i)
        if (text[i] == Fill) text[i] = ' ';
}

} // namespace lister
