// The word line: the printed line in upper case with comments and strings blanked, only
// identifiers and key words kept, and the non-blank columns as bits for the word walk.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/short_string.h"
#include "lister/engine/scanner_state.h"

namespace lister {

// How the word line is made: on masks of 64 columns where the processor has the instructions
// for it (SSE2), else a table step for every two characters; both give the same bytes and bits.
enum class WordLineWalk { Table, Wide };

/// Makes only the word line of the printed line (state.wordLine, its bytes and its non-blank
/// columns' bits) and carries the comment or string left open; ScanLine makes it the wide way.
void MakeWordLine(ScannerState& state, const base::ShortString& line, bool goesOn, WordLineWalk walk);

/// Sets bit i % 64 of bits[i / 64] for each column i + 1 of the word line that is no blank,
/// none past its length: the bits the table walk keeps with its word line. Pure but for bits.
void FillNonBlankColumns(const WordLine& words, uint64_t* bits);

// Eight bytes at once, for the steps that look at a word line or a line's storage in words.
constexpr uint64_t EachByte(uint8_t b) { return 0x0101010101010101ull * b; }
inline uint64_t Bytes8(const char* at) {
    uint64_t x;
    std::memcpy(&x, at, 8);
    return x;
}

// Copies size bytes at position at (0-based).
template <size_t size>
inline void CopyPiece(char* to, const char* from, int at) {
    std::memcpy(to + at, from + at, size);
}

// Copies a line's length bytes, and what follows them in its storage of 255, into another
// storage of 255 or more: 64 bytes for most lines, all 255 for the others, so the copy's steps
// are the same for every line of either kind.
inline void CopyStorage(char* to, const char* from, int length) {
    CopyPiece<64>(to, from, 0);
    if (length > 64) {
        for (int at = 64; at < 240; at += 16) CopyPiece<16>(to, from, at);
        CopyPiece<16>(to, from, base::ShortString::kLimit - 16);
    }
}

} // namespace lister
