// Numbers as decimal text, written in place: the one conversion every counter, listing column
// and message uses. The listing puts a line number and a count in front of every printed
// line, so this works two digits a step and allocates nothing.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {

// The two digits of 0..99, in order: the pair of n starts at 2 * n.
inline constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";

// Writes the decimal digits of value so that they end just before end, two a step; returns
// where they start.
inline char* PutDigitsBefore(char* end, uint32_t value) {
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * value, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// Eight digits, one a byte (the leftmost in the lowest), as text: the leading zeros become
// blanks, the last digit always kept.
inline uint64_t EightDigitsAsText(uint64_t digits) {
    const int lead = std::countr_zero(digits | uint64_t{1} << 56) >> 3;
    const uint64_t blanks = (uint64_t{1} << (8 * lead)) - 1;
    return (digits | 0x3030303030303030ull) - (0x1010101010101010ull & blanks); // '0' less 0x10 is ' '
}

// The text of a value below 100,000,000 right-aligned in eight columns, as one word whose
// lowest byte is the leftmost column. The digits are split in registers, four halves of two
// at once, and the blanks before the first digit come from a mask: no loop or branch on the
// number of digits.
inline uint64_t EightColumns(uint32_t value) {
    static_assert(std::endian::native == std::endian::little);
    const uint64_t halves = value / 10000 | uint64_t{value % 10000} << 32;     // abcd, efgh
    const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Full; // ab, ef
    const uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;         // ab cd ef gh
    const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Full;
    const uint64_t digits = tens | (pairs - tens * 10) << 8; // one digit a byte
    return EightDigitsAsText(digits);
}

// The texts of four values below 100,000,000, each as EightColumns makes it: with SSE2 the
// digits of all four are split at once (the report writes its line numbers a row at a time).
inline void EightColumnsOfFour(const int32_t* values, uint64_t* texts) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
    // abcd = abcdefgh / 10000 (by 0xD1B71759 / 2^45, exact below 2^32), for lanes 0 and 2 and
    // then 1 and 3; efgh, below 10000, only in the low 16 bits of each lane.
    const __m128i magic = _mm_set1_epi32(static_cast<int>(0xD1B71759u));
    const __m128i q02 = _mm_srli_epi64(_mm_mul_epu32(v, magic), 45);
    const __m128i q13 = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(v, 32), magic), 45);
    const __m128i abcd = _mm_or_si128(q02, _mm_slli_epi64(q13, 32));
    const __m128i efgh = _mm_sub_epi16(v, _mm_mullo_epi16(abcd, _mm_set1_epi32(10000)));
    // Sixteen-bit lanes abcd, efgh of each value, times 4 (the scale the steps below expect).
    const __m128i halves = _mm_slli_epi16(_mm_or_si128(abcd, _mm_slli_epi32(efgh, 16)), 2);
    const __m128i pairs01 = _mm_unpacklo_epi16(halves, halves);
    const __m128i pairs23 = _mm_unpackhi_epi16(halves, halves);
    // Each value's eight lanes abcd x4, efgh x4, divided by 1000, 100, 10 and 1 (a multiply
    // keeping the high half, twice), less ten times the lane before: one digit a lane.
    const __m128i divisors = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
    const __m128i shifts = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
    const auto digits = [divisors, shifts](__m128i spread) {
        const __m128i divided = _mm_mulhi_epu16(_mm_mulhi_epu16(spread, divisors), shifts);
        return _mm_sub_epi16(divided, _mm_slli_epi64(_mm_mullo_epi16(divided, _mm_set1_epi16(10)), 16));
    };
    const __m128i bytes01 = _mm_packus_epi16(digits(_mm_unpacklo_epi32(pairs01, pairs01)),
                                             digits(_mm_unpackhi_epi32(pairs01, pairs01)));
    const __m128i bytes23 = _mm_packus_epi16(digits(_mm_unpacklo_epi32(pairs23, pairs23)),
                                             digits(_mm_unpackhi_epi32(pairs23, pairs23)));
    // Taken out of the registers as they are (a store of all 16 bytes read back as two words
    // would wait for the store).
    const uint64_t split[4] = {static_cast<uint64_t>(_mm_cvtsi128_si64(bytes01)),
                               static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes01, bytes01))),
                               static_cast<uint64_t>(_mm_cvtsi128_si64(bytes23)),
                               static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes23, bytes23)))};
    for (int i = 0; i < 4; ++i) texts[i] = EightDigitsAsText(split[i]);
#else
    for (int i = 0; i < 4; ++i) texts[i] = EightColumns(static_cast<uint32_t>(values[i]));
#endif
}

// Writes value right-aligned in at least width columns (blanks before it) at out, which has
// room for width + 11 characters; returns the characters written.
inline int PutNumber(char* out, int32_t value, int width) {
    const bool negative = value < 0;
    uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int digits = 1;
    for (uint32_t bound : {10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u})
        digits += rest >= bound ? 1 : 0;
    const int count = digits + (negative ? 1 : 0);
    const int pad = width > count ? width - count : 0;
    // The blanks first, eight at once where they fit (the digits then overwrite the rest).
    if (pad <= 8)
        std::memcpy(out, "        ", 8);
    else
        std::memset(out, ' ', static_cast<size_t>(pad));
    if (negative) out[pad] = '-';
    PutDigitsBefore(out + pad + count, rest);
    return pad + count;
}

// Room for the widest 32-bit number right-aligned in the widest field NumberText takes.
constexpr size_t NumberTextRoom = 24;

// The decimal form of value right-aligned in width columns (a wider number takes more; width
// is at most 13), in buffer: the view points into it.
inline std::string_view NumberText(int32_t value, int width, char (&buffer)[NumberTextRoom]) {
    const int written = PutNumber(buffer, value, std::min(width, static_cast<int>(NumberTextRoom) - 11));
    return {buffer, static_cast<size_t>(written)};
}

// The text of a number that mostly goes up by one from one call to the next (a line
// counter): the next text is then made by counting up the last one's digits instead of
// converting the number again. The text is always NumberText's.
class CountingNumber {
public:
    std::string_view Text(int32_t value, int width) {
        // Nearly always: one more, and the last digit takes it without a carry.
        if (static_cast<int64_t>(value_) + 1 == value && width == width_ && value > 0) {
            char& last = text_[length_ - 1];
            if (last != '9') {
                ++last;
                value_ = value;
                return {text_, static_cast<size_t>(length_)};
            }
        }
        return Make(value, width);
    }

    // Writes the text at out, which has room for MaxPut characters (the bytes after the text
    // are the caller's to overwrite); returns its length.
    static constexpr size_t MaxPut = 16;
    int Put(char* out, int32_t value, int width) {
        const std::string_view text = Text(value, width);
        // A fixed-size copy of the whole field costs less than one of the text's length.
        if (text.size() <= 8)
            std::memcpy(out, text_, 8);
        else
            std::memcpy(out, text_, MaxPut);
        return static_cast<int>(text.size());
    }

private:
    std::string_view Make(int32_t value, int width) {
        const bool next = value > 0 && width == width_ && static_cast<int64_t>(value_) + 1 == value;
        if (!next || !CountUp())
            length_ = PutNumber(text_, value, std::min(width, static_cast<int>(NumberTextRoom) - 11));
        value_ = value;
        width_ = width;
        return {text_, static_cast<size_t>(length_)};
    }
    // Adds one to the text of a number >= 0; false when the carry runs past the first column
    // (the text grows), leaving the text to be made again.
    bool CountUp() {
        for (int i = length_ - 1; i >= 0; --i) {
            char& digit = text_[i];
            if (digit == ' ') {
                digit = '1';
                return true;
            }
            if (digit != '9') {
                ++digit;
                return true;
            }
            digit = '0';
        }
        return false;
    }

    int32_t value_ = -1;
    int width_ = -1;
    int length_ = 0;
    char text_[NumberTextRoom] = {};
};

} // namespace base
