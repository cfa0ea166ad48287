// The one search over the bytes of a text line as it is read: where the line ends (CR, LF or
// the Ctrl-Z that ends the file) and whether the characters before that hold a tab or a
// character 0 (the layout expands or blanks them) or a "{" (commands and include directives
// start with one), so no later step needs to look again for what is not there.
//
// The SSE2 form looks at 64 bytes a block while a whole block fits, then 16 bytes a step: most
// lines end in their first block, so the common line takes one pass of the loop and meets
// its line end as the first byte worth a look, and both branches are predictable. The byte
// loop is the portable form and gives the same answer for every input. The reader copies the
// line out of its buffer in the same pass.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

struct LineSearch {
    size_t end = 0;        // offset of the first line end, or the size searched when there is none
    bool tabOrNul = false; // a tab or a character 0 before end
    bool brace = false;    // a "{" before end
};

// SearchLine may read up to this many bytes past the size it is given (within a 16-byte step
// that starts inside it): the caller's buffer must have them.
constexpr size_t LineSearchOverread = 15;

namespace internal {

enum ByteKind : uint8_t { Plain, LineEnd, TabOrNul, Brace };

// The highest byte that can be a line end, a tab or a character 0; "{" is looked for apart.
constexpr uint8_t HighestControl = 26;

constexpr ByteKind KindOfByte(uint8_t c) {
    switch (c) {
    case '\r':
    case '\n':
    case 26: return LineEnd;
    case '\t':
    case 0: return TabOrNul;
    case '{': return Brace;
    default: return Plain;
    }
}

struct ByteKinds {
    ByteKind kind[256];
    constexpr ByteKinds() : kind{} {
        for (int c = 0; c < 256; ++c) kind[c] = KindOfByte(static_cast<uint8_t>(c));
    }
};
inline constexpr ByteKinds Kinds;

inline ByteKind KindOf(char c) { return Kinds.kind[static_cast<uint8_t>(c)]; }

} // namespace internal

// The byte loop: the reference for the fast form.
inline LineSearch SearchLineBytewise(const char* bytes, size_t size) {
    using namespace internal;
    LineSearch found;
    for (size_t i = 0; i < size; ++i) {
        switch (KindOf(bytes[i])) {
        case LineEnd: found.end = i; return found;
        case TabOrNul: found.tabOrNul = true; break;
        case Brace: found.brace = true; break;
        case Plain: break;
        }
    }
    found.end = size;
    return found;
}

#if defined(__SSE2__)
namespace internal {

// The places of a 16-byte step worth a look of their own: bytes up to 26 (unsigned) and braces.
inline unsigned Candidates(__m128i chunk) {
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(static_cast<char>(HighestControl))), chunk);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('{')))));
}

// Looks at the candidates (a bit per byte from at on: a 16-byte step's or a 64-byte block's),
// in order; true when one ends the line (found.end says where), else what they hold is noted
// in found.
template <typename Mask>
inline bool EndsAmong(const char* bytes, size_t at, Mask candidates, LineSearch& found) {
    while (candidates != 0) {
        const unsigned bit = static_cast<unsigned>(std::countr_zero(candidates));
        switch (KindOf(bytes[at + bit])) {
        case LineEnd: found.end = at + bit; return true;
        case TabOrNul: found.tabOrNul = true; break;
        case Brace: found.brace = true; break;
        case Plain: break; // another control character
        }
        candidates &= candidates - 1;
    }
    return false;
}

inline __m128i Step(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

constexpr size_t BlockSize = 64;

// The candidates of the four steps of a block, as one mask; with store, the block is copied
// to into on the way.
template <bool store>
inline uint64_t BlockCandidates(const char* bytes, char* into) {
    uint64_t candidates = 0;
    for (int step = 0; step < 4; ++step) {
        const __m128i chunk = Step(bytes + 16 * step);
        if constexpr (store) _mm_storeu_si128(reinterpret_cast<__m128i*>(into + 16 * step), chunk);
        candidates |= static_cast<uint64_t>(Candidates(chunk)) << (16 * step);
    }
    return candidates;
}

} // namespace internal
#endif

// The search of the bytes [bytes, bytes + size); reads up to LineSearchOverread bytes past them.
inline LineSearch SearchLine(const char* bytes, size_t size) {
#if defined(__SSE2__)
    using namespace internal;
    LineSearch found;
    size_t at = 0;
    for (; at + BlockSize <= size; at += BlockSize)
        if (EndsAmong(bytes, at, BlockCandidates<false>(bytes + at, nullptr), found)) return found;
    for (; at + 16 <= size; at += 16)
        if (EndsAmong(bytes, at, Candidates(Step(bytes + at)), found)) return found;
    // The last, shorter step: nothing past the size counts.
    if (at < size && EndsAmong(bytes, at, Candidates(Step(bytes + at)) & ((1u << (size - at)) - 1), found))
        return found;
    found.end = size;
    return found;
#else
    return SearchLineBytewise(bytes, size);
#endif
}

// SearchLine, with the bytes before the end copied to into on the way. into has room for
// intoRoom bytes, at least size: whole 16-byte steps are stored while they fit in it, the
// rest byte-exact, so up to intoRoom bytes may be written (those past the end are not part
// of the line).
inline LineSearch CopyLine(const char* bytes, size_t size, char* into, size_t intoRoom) {
    assert(size <= intoRoom);
#if defined(__SSE2__)
    using namespace internal;
    LineSearch found;
    size_t at = 0;
    for (; at + BlockSize <= size; at += BlockSize)
        if (EndsAmong(bytes, at, BlockCandidates<true>(bytes + at, into + at), found)) return found;
    for (; at + 16 <= size; at += 16) {
        const __m128i chunk = Step(bytes + at);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into + at), chunk);
        if (EndsAmong(bytes, at, Candidates(chunk), found)) return found;
    }
    if (at < size) {
        const __m128i chunk = Step(bytes + at);
        if (at + 16 <= intoRoom)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(into + at), chunk);
        else
            std::memcpy(into + at, bytes + at, size - at);
        if (EndsAmong(bytes, at, Candidates(chunk) & ((1u << (size - at)) - 1), found)) return found;
    }
    found.end = size;
    return found;
#else
    (void)intoRoom;
    const LineSearch found = SearchLineBytewise(bytes, size);
    std::memcpy(into, bytes, found.end);
    return found;
#endif
}

} // namespace platform
