// Numbers written in place: every digit pair, signs, the padding and the widest values; the
// eight columns made in registers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/number_text.h"

namespace {

std::string Put(int32_t value, int width) {
    char out[32];
    return std::string(out, static_cast<size_t>(base::PutNumber(out, value, width)));
}

TEST(PutNumberTest, DigitsSignsAndPadding) {
    struct Case {
        int32_t value;
        int width;
        const char* text;
    } cases[] = {
        {0, 5, "    0"},          {7, 1, "7"},           {10, 2, "10"},         {99, 5, "   99"},
        {100, 0, "100"},          {-1, 2, "-1"},         {-10, 2, "-10"},       {123456, 5, "123456"},
        {1000000007, 1, "1000000007"}, {INT32_MAX, 0, "2147483647"}, {INT32_MIN, 12, " -2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(Put(c.value, c.width), c.text) << c.value;
    // Every value below 100000 reads back as itself.
    for (int32_t v = 0; v < 100000; ++v) ASSERT_EQ(Put(v, 0), std::to_string(v));
}

// Eight columns made in registers read as the conversion's: every value below 200000, each
// power of ten and its neighbours, and a stride through the rest up to the largest.
TEST(EightColumnsTest, EqualsTheConversionInEightColumns) {
    auto eight = [](uint32_t value) {
        const uint64_t text = base::EightColumns(value);
        char out[8];
        std::memcpy(out, &text, 8);
        return std::string(out, 8);
    };
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v < 200000; ++v) values.push_back(v);
    for (uint32_t p = 10; p <= 100000000; p *= 10)
        for (uint32_t v : {p - 1, p, p + 1, p * 2 - 1, p * 9 + p / 2}) values.push_back(v);
    for (uint32_t v = 200000; v < 100000000; v += 7919) values.push_back(v);
    values.push_back(99999999);
    for (uint32_t v : values) {
        if (v >= 100000000) continue;
        ASSERT_EQ(eight(v), Put(static_cast<int32_t>(v), 8)) << v;
    }
}

// Four values made at once read as each made alone: every value below 200000 in groups, and
// groups that mix widths (a one-digit value beside an eight-digit one), the powers of ten and
// their neighbours, and a stride through the rest.
TEST(EightColumnsTest, FourAtOnceEqualEachAlone) {
    std::vector<int32_t> values;
    for (int32_t v = 0; v < 200000; ++v) values.push_back(v);
    const int32_t hard[] = {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 10001, 65535, 65536, 99999, 100000,
                            999999, 1000000, 9999999, 10000000, 12345678, 87654321, 99990000, 99999999};
    for (int32_t a : hard)
        for (int32_t b : hard) values.insert(values.end(), {a, b, b, a, 7, a, 99999999, b});
    for (int32_t v = 200000; v < 100000000; v += 7919) values.insert(values.end(), {v, 3, v / 10, 99999999 - v});
    for (size_t i = 0; i + 4 <= values.size(); i += 4) {
        uint64_t texts[4];
        base::EightColumnsOfFour(values.data() + i, texts);
        for (size_t j = 0; j < 4; ++j)
            ASSERT_EQ(texts[j], base::EightColumns(static_cast<uint32_t>(values[i + j]))) << values[i + j];
    }
}

TEST(CountingNumberTest, EveryTextIsTheConvertedOne) {
    auto converted = [](int32_t value, int width) {
        char buffer[base::NumberTextRoom];
        return std::string(base::NumberText(value, width, buffer));
    };
    base::CountingNumber counter, putter;
    auto put = [&putter](int32_t value, int width) {
        char out[base::CountingNumber::MaxPut];
        return std::string(out, static_cast<size_t>(putter.Put(out, value, width)));
    };
    // A counter's run, through every carry and past the width; written in place the same.
    for (int32_t v = -3; v <= 1000100; ++v) {
        ASSERT_EQ(counter.Text(v, 5), converted(v, 5)) << v;
        ASSERT_EQ(put(v, 5), converted(v, 5)) << v;
    }
    // Jumps, steps back, a change of width between two numbers in a row, the ends of the range.
    struct Step {
        int32_t value;
        int width;
    } steps[] = {{8, 2},  {9, 2},        {10, 2},       {11, 5},         {12, 1},     {5, 1},
                 {6, 13}, {0, 3},        {1, 3},        {INT32_MAX - 1, 0}, {INT32_MAX, 0}, {INT32_MIN, 5},
                 {INT32_MIN + 1, 5}, {-1, 2}, {0, 2}, {1, 2}};
    for (const Step& step : steps) {
        EXPECT_EQ(counter.Text(step.value, step.width), converted(step.value, step.width)) << step.value;
        EXPECT_EQ(put(step.value, step.width), converted(step.value, step.width)) << step.value;
    }
}

} // namespace
