// The printed line: the current line scanned, its number columns, text and notes put straight
// into the output's buffer, the screen counter moved on. Inline, as the line loop runs it for
// every line.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "base/number_text.h"
#include "base/short_string.h"
#include "lister/console/screen.h"
#include "lister/engine/listing_state.h"
#include "lister/engine/scan_padding.h"
#include "lister/engine/source_scanner.h"
#include "lister/run/list_options.h"
#include "platform/dos_files.h"

namespace lister {

namespace internal {

// The most a printed line takes: the number columns, the text with its notes, and the
// overstrike line after a carriage return, and the line end (the steps that copy the text
// overshoot it by less than the overstrike part, or stay within the first 96 bytes).
inline constexpr size_t PrintedLineRoom = 32 + base::ShortString::kLimit + 1 + 32 + base::ShortString::kLimit + 2;

// Copies count bytes of a line's text to the output buffer: 64 or 16 bytes a step (the reserved
// room takes the overshoot) while the steps stay inside the line's storage, which ends at
// storageEnd; byte-exact otherwise.
inline void CopyText(char* into, const char* from, int count, const char* storageEnd) {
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
inline constexpr char TwoColumns[] = " 0 1 2 3 4 5 6 7 8 9101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";

} // namespace internal

/// Scans, cross-references and writes the current line to out and moves the line count on;
/// a failed write ends the run.
[[gnu::always_inline]] inline void PrintLine(ListingState& state, const ListOptions& options, const ScanRules& rules,
                                             platform::TextFile& out) {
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
        char* const printed = out.ReserveWrite(internal::PrintedLineRoom);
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
                        std::memcpy(at + prefixLength, internal::TwoColumns + 2 * count, 2);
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
        internal::CopyText(at, text, textLength, line.Data() + base::ShortString::kLimit);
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
