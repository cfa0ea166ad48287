/*
 * Checks the conversion between screen bytes and Unicode, from chosen bytes through all of 1 to
 * 255 to whole strings for a host with and without UTF-8. The walk over the bytes ties the
 * functions together: AppendUtf8, given what Cp437ToUnicode answers, must produce the text
 * Cp437Utf8 holds, and from 0x80 up UnicodeToCp437 must undo Cp437ToUnicode.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(Cp437, SpotChecks) {
    // In these rows frame pieces fall back to |, - or + in ASCII, blanks stay blanks, and the
    // other characters outside ASCII become a question mark.
    const struct {
        uint8_t byte;
        char32_t unicode;
        const char* utf8;
        char ascii;
    } cases[] = {
        {0x00, U' ', " ", ' '},           {0x01, U'☺', "☺", '?'},        {0x0A, U'◙', "◙", '?'},
        {0x41, U'A', "A", 'A'},           {0x7F, U'⌂', "⌂", '?'},        {0x82, U'é', "é", '?'},
        {0xB0, U'░', "░", '?'},           {0xB3, U'│', "│", '|'},        {0xBA, U'║', "║", '|'},
        {0xC4, U'─', "─", '-'},           {0xC9, U'╔', "╔", '+'},        {0xCD, U'═', "═", '-'},
        {0xBC, U'╝', "╝", '+'},           {0xDA, U'┌', "┌", '+'},        {0xDB, U'█', "█", '?'},
        {0xE1, U'ß', "ß", '?'},           {0xED, U'φ', "φ", '?'},        {0xFB, U'√', "√", '?'},
        {0xFF, U'\u00A0', "\u00A0", ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode);
        EXPECT_EQ(Cp437Utf8(c.byte), c.utf8);
        EXPECT_EQ(Cp437Ascii(c.byte), c.ascii);
    }
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndTheWayBack) {
    std::set<char32_t> seen;
    // Byte 0 is left out: it shows as a space, so the space at 0x20 would count as used twice.
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<uint8_t>(b))).second) << "used twice";
        std::string encoded; // the table made at compile time against the encoder
        AppendUtf8(encoded, Cp437ToUnicode(static_cast<uint8_t>(b)));
        EXPECT_EQ(Cp437Utf8(static_cast<uint8_t>(b)), encoded);
        if (b >= 0x80) {
            EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b);
        }
    }
    // -1 means no byte: the euro sign has no place in this code page.
    EXPECT_EQ(UnicodeToCp437(U'€'), -1);
    EXPECT_EQ(UnicodeToCp437(U'a'), -1); // ASCII stays with the caller
}

TEST(Cp437, Utf8EncodingOfEachLength) {
    const struct {
        char32_t c;
        const char* utf8;
    } cases[] = {{U'A', "A"}, {U'é', "\xc3\xa9"}, {U'╔', "\xe2\x95\x94"}, {U'\U0001F600', "\xf0\x9f\x98\x80"}};
    for (const auto& c : cases) {
        std::string out;
        AppendUtf8(out, c.c);
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(Cp437, ScreenBytesForTheHost) {
    const std::string frame = "\xc9\xcd\xbb x";
    EXPECT_EQ(Cp437ToHost(frame, true), "╔═╗ x");
    EXPECT_EQ(Cp437ToHost(frame, false), "+-+ x");
}

} // namespace
} // namespace platform
