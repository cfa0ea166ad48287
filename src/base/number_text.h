// Numbers as decimal text, written in place: the listing puts a line number and a count in
// front of every printed line, so this works two digits a step and allocates nothing.
#pragma once

#include <cstdint>
#include <cstring>

// Writes value right-aligned in at least width columns (blanks before it) at out, which has
// room for width + 11 characters; returns the characters written.
inline int PutNumber(char* out, int32_t value, int width) {
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    while (rest >= 100) {
        const uint32_t pair = rest % 100;
        rest /= 100;
        p -= 2;
        std::memcpy(p, Pairs + 2 * pair, 2);
    }
    if (rest >= 10) {
        p -= 2;
        std::memcpy(p, Pairs + 2 * rest, 2);
    } else {
        *--p = static_cast<char>('0' + rest);
    }
    if (negative) *--p = '-';
    int written = 0;
    for (int pad = width - static_cast<int>(end - p); pad > 0; --pad) out[written++] = ' ';
    while (p < end) out[written++] = *p++;
    return written;
}
