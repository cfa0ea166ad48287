// One source line becomes one printed line: the width of the text, long lines cut and the
// rest carried over with the same indentation, tabs expanded, the number columns in front,
// the include notes at the right margin.
//
// This runs for every line of the listing, so it works in place on the ShortStrings of the
// listing state and builds the number columns in a small buffer of its own.
#include "lister/engine/line_layout.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "base/number_text.h"
#include "lister/console/screen.h"
#include "lister/engine/scan_padding.h"
#include "lister/engine/source_scanner.h"

namespace lister {

namespace {

constexpr char Fill = 0; // a column filled by tab expansion
constexpr char Tab = 9;

// The widest text a line may have before ListNextLine pads it with one blank on each side.
constexpr int WidestText = base::ShortString::kLimit - 2;

// The most a printed line takes: the number columns, the text with its notes, and the
// overstrike line after a carriage return, and the line end (the steps that copy the text
// overshoot it by less than the overstrike part, or stay within the first 96 bytes).
constexpr size_t PrintedLineRoom = 32 + base::ShortString::kLimit + 1 + 32 + base::ShortString::kLimit + 2;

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

// Copies count bytes of a line's text to the output buffer: 64 or 16 bytes a step (the reserved
// room takes the overshoot) while the steps stay inside the line's storage, which ends at
// storageEnd; byte-exact otherwise.
void CopyText(char* into, const char* from, int count, const char* storageEnd) {
    // Most lines: one copy of 64 bytes, the same for every such line, so no step count to guess.
    if (count <= 64 && from + 64 <= storageEnd) {
        std::memcpy(into, from, 64);
        return;
    }
    const size_t steps = (static_cast<size_t>(count) + 15) / 16;
    if (from + steps * 16 <= storageEnd) {
        for (size_t step = 0; step < steps; ++step) std::memcpy(into + 16 * step, from + 16 * step, 16);
    } else {
        std::memcpy(into, from, static_cast<size_t>(count));
    }
}

// The numbers 0 to 99 right-aligned in two columns.
constexpr char TwoColumns[] = " 0 1 2 3 4 5 6 7 8 910111213141516171819202122232425262728293031323334353637383940414243444546"
                              "474849505152535455565758596061626364656667686970717273747576777879808182838485868788899091"
                              "9293949596979899";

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

void PrintLine(ListingState& state, const ListOptions& options, const ScanRules& rules, platform::TextFile& out) {
    base::ShortString& line = state.currentLine;

    const int visible = line.Length();
    // ListNextLine keeps every line within 253 characters: the two blanks below must fit.
    assert(visible <= base::ShortString::kLimit - 2);
    // The word scanner wants one blank on each side of the line; they are left out again
    // when the line is written. A plain listing does not scan, so it skips both.
    const bool scanning = options.markKeyWords || options.crossReference;
    if (scanning) {
        PadForScanner(line);
        ScanLine(state.scanner, rules, LineToScan{line, state.heldText, state.heldPending, state.lineNumber},
                 options.crossReference ? &state.xref : nullptr);
    }
    if (options.crossReference)
        ShowNumberAt(30, 14, state.lineNumber);
    else
        ShowNumberAt(46, 16, state.lineNumber);

    // The text as printed: without the scanner's blanks, then the notes at the right margin.
    const char* text = line.Data() + (scanning ? 1 : 0);
    const int textLength = scanning ? std::max(line.Length() - 2, 0) : line.Length();
    const bool notes = !state.depthMarks.Empty() || !state.includeNote.Empty();

    if (!options.crossReferenceOnly) {
        // The number columns, the text, the notes and the line end, put straight into the
        // output's buffer.
        char* const printed = out.ReserveWrite(PrintedLineRoom);
        char* at = printed;
        int prefixLength = 0;
        if (options.numberLines) {
            if (state.continuation || visible == 0) {
                prefixLength = options.markKeyWords ? 12 : 7;
                std::memset(at, ' ', static_cast<size_t>(prefixLength));
            } else {
                const uint32_t number = static_cast<uint32_t>(state.lineNumber);
                if (number < 100000000) {
                    // Made in registers and stored whole, in five columns or as many as it
                    // takes: counting up the last line's text in place would have the copy
                    // wait for the byte just counted.
                    const int columns = 5 + (number >= 100000) + (number >= 1000000) + (number >= 10000000);
                    const uint64_t digits = base::EightColumns(number) >> (8 * (8 - columns));
                    std::memcpy(at, &digits, 8);
                    prefixLength = columns;
                } else {
                    prefixLength = state.lineNumberText.Put(at, state.lineNumber, 5);
                }
                if (options.markKeyWords) {
                    at[prefixLength++] = ' ';
                    const int32_t count = state.scanner.beCount;
                    if (count >= 0 && count < 100) { // nearly always: two columns
                        std::memcpy(at + prefixLength, TwoColumns + 2 * count, 2);
                        prefixLength += 2;
                    } else {
                        prefixLength += base::PutNumber(at + prefixLength, count, 2);
                    }
                    std::memcpy(at + prefixLength, "    ", 4);
                    prefixLength += 4;
                } else {
                    at[prefixLength++] = ' ';
                    at[prefixLength++] = ' ';
                }
            }
            at += prefixLength;
        }
        CopyText(at, text, textLength, line.Data() + base::ShortString::kLimit);
        int written = textLength;
        if (notes) {
            // Blanks up to the available width, the include note, the depth marks: the text
            // holds at most 255 characters.
            auto put = [&](const char* bytes, int count) {
                const int n = std::min(count, base::ShortString::kLimit - written);
                if (n <= 0) return;
                std::memcpy(at + written, bytes, static_cast<size_t>(n));
                written += n;
            };
            for (int pad = state.availableWidth - visible; pad > 0 && written < base::ShortString::kLimit; --pad)
                at[written++] = ' ';
            put(state.includeNote.Data(), state.includeNote.Length());
            put(state.depthMarks.Data(), state.depthMarks.Length());
        }
        at += written;

        base::ShortString& overstrike = state.scanner.overstrikeLine;
        if (rules.noUnderline && !overstrike.Empty()) {
            // The underscores go over the line on a second pass after a carriage return; the
            // number columns are passed with blanks.
            Delete(overstrike, 1, 1);
            if (overstrike.Length() < textLength) {
                char spaces[base::ShortString::kLimit];
                size_t pad = static_cast<size_t>(textLength - overstrike.Length());
                std::memset(spaces, ' ', pad);
                Insert(std::string_view(spaces, pad), overstrike, 1);
            }
            int end = overstrike.Length();
            while (end > 0 && overstrike[end] == ' ') --end;
            *at++ = '\r';
            std::memset(at, ' ', static_cast<size_t>(prefixLength));
            at += prefixLength;
            std::memcpy(at, overstrike.Data(), static_cast<size_t>(end));
            at += end;
        }
        *at++ = '\r';
        *at++ = '\n';
        out.CommitWrite(static_cast<size_t>(at - printed));
    }
    if (notes) {
        state.includeNote.Clear();
        state.includeState = IncludeState::Nothing;
    }

    if (state.heldPending) {
        state.continuation = true;
    } else {
        state.continuation = false;
        ++state.lineNumber;
    }
}

} // namespace lister
