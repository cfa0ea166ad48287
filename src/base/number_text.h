// Numbers as decimal text, built in place from the right: the one conversion every counter,
// listing column and message uses, with no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Room for the widest 32-bit number right-aligned in the widest field the programs ask for.
constexpr size_t NumberTextRoom = 24;

// The decimal form of value right-aligned in width columns (a wider number takes more; width
// is at most NumberTextRoom), in buffer: the view points into it.
inline std::string_view NumberText(int32_t value, int width, char (&buffer)[NumberTextRoom]) {
    char* const end = buffer + NumberTextRoom;
    char* p = end;
    const bool negative = value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    while (end - p < width && p > buffer) *--p = ' ';
    return {p, static_cast<size_t>(end - p)};
}
