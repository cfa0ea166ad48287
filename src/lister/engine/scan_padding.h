// The word scanner wants one blank on each side of a line: the line's characters move one
// place on in its own storage, with a blank before and after them.
#pragma once

#include <cstddef>
#include <cstring>

#include "base/short_string.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lister {

namespace internal {

// Moves a line's first count characters one place on. Most lines are shorter than 64: their
// move is one fixed-size copy of the 64 bytes (all read before any is written), the same
// instructions for every such line; longer ones take the library move.
inline void ShiftRight(char* text, int count) {
    constexpr size_t Short = 64;
    static_assert(Short + 1 <= base::ShortString::kLimit);
    if (static_cast<size_t>(count) < Short) {
        char moved[Short];
        std::memcpy(moved, text, Short);
        std::memcpy(text + 1, moved, Short);
    } else {
        std::memmove(text + 1, text, static_cast<size_t>(count));
    }
}

#if defined(__SSE2__)
// The padding of a line whose padded text fits in Chunks 16-byte steps: each step is made in
// registers from the step at its own place and the one before, blanks included, and stored
// at that same place. The line was just stored at those places when it was read, and the
// word scanner reads it there next: loads that each meet one earlier store whole, where a
// move by one byte would have every load straddle two stores and wait for them.
template <int Chunks>
inline void PadWide(char* text, int visible) {
    static_assert(16 * Chunks <= base::ShortString::kLimit);
    const __m128i blanks = _mm_set1_epi8(' ');
    const __m128i after = _mm_set1_epi8(static_cast<char>(visible + 1)); // the place of the blank after
    __m128i place = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i before = blanks; // the step before the first: its last byte becomes the blank before
    for (int k = 0; k < Chunks; ++k) {
        __m128i* at = reinterpret_cast<__m128i*>(text + 16 * k);
        const __m128i chunk = _mm_loadu_si128(at);
        __m128i moved = _mm_or_si128(_mm_slli_si128(chunk, 1), _mm_srli_si128(before, 15));
        const __m128i isAfter = _mm_cmpeq_epi8(place, after);
        moved = _mm_or_si128(_mm_andnot_si128(isAfter, moved), _mm_and_si128(isAfter, blanks));
        _mm_storeu_si128(at, moved);
        before = chunk;
        place = _mm_add_epi8(place, _mm_set1_epi8(16));
    }
}
#endif

} // namespace internal

// The portable form: the reference for the fast one. The line holds at most 253 characters.
inline void PadForScannerBytewise(base::ShortString& line) {
    const int visible = line.Length();
    char* text = line.MutableData();
    internal::ShiftRight(text, visible);
    text[0] = ' ';
    text[visible + 1] = ' ';
    line.SetLength(visible + 2);
}

// The line padded for the scanner; it holds at most 253 characters. Only the padded text is
// the same in both forms: what lies past it in the storage is not part of the line.
inline void PadForScanner(base::ShortString& line) {
#if defined(__SSE2__)
    const int visible = line.Length();
    if (visible + 2 <= 64) {
        internal::PadWide<4>(line.MutableData(), visible);
    } else if (visible + 2 <= 128) {
        internal::PadWide<8>(line.MutableData(), visible);
    } else {
        PadForScannerBytewise(line);
        return;
    }
    line.SetLength(visible + 2);
#else
    PadForScannerBytewise(line);
#endif
}

} // namespace lister
