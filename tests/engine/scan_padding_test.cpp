// The padding the word scanner gets: the fast form gives the byte loop's padded line for
// every length and content, and the byte loop gives a blank on each side of the line.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "lister/engine/scan_padding.h"

namespace lister {
namespace {

// A line of the given text, its storage past the text filled with fill (the padding must
// not take any of it into the line).
base::ShortString LineOf(const std::string& text, char fill) {
    base::ShortString line;
    std::memset(line.MutableData(), fill, base::ShortString::kLimit);
    line.Assign(text);
    return line;
}

void ExpectSamePadding(const std::string& text, const std::string& what) {
    for (char fill : {'#', ' ', '\0', '\xff'}) {
        base::ShortString fast = LineOf(text, fill);
        base::ShortString slow = LineOf(text, static_cast<char>(~fill));
        PadForScanner(fast);
        PadForScannerBytewise(slow);
        EXPECT_EQ(fast.View(), slow.View()) << what << ", storage filled with " << int(fill);
    }
}

TEST(ScanPadding, ByteLoopPutsOneBlankOnEachSide) {
    for (const std::string& text : {std::string(), std::string("x"), std::string("begin"), std::string(62, 'a'),
                                     std::string(63, 'b'), std::string(253, 'c')}) {
        base::ShortString line = LineOf(text, '#');
        PadForScannerBytewise(line);
        EXPECT_EQ(line.View(), " " + text + " ") << "length " << text.size();
    }
}

// Every length up to the longest a line may have, around the edges of the 16-byte steps and
// of the two fast forms: each with bytes that differ from place to place, and generated lines.
TEST(ScanPadding, FastFormAgreesOnEveryLength) {
    for (size_t length = 0; length <= base::ShortString::kLimit - 2; ++length) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('!' + (i * 7) % 90);
        ExpectSamePadding(text, "length " + std::to_string(length));
    }
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> lengths(0, base::ShortString::kLimit - 2), bytes(0, 255);
    for (int round = 0; round < 2000; ++round) {
        std::string text(static_cast<size_t>(lengths(random)), ' ');
        for (char& c : text) c = static_cast<char>(bytes(random));
        ExpectSamePadding(text, "round " + std::to_string(round));
    }
}

} // namespace
} // namespace lister
