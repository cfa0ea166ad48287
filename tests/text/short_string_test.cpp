// The Pascal-style string operations: 1-based positions, and every result cut at the
// maximum of the string that receives it.
#include <gtest/gtest.h>

#include <string>

#include "base/short_string.h"

namespace {

TEST(ShortStringTest, ConstructionAndAssignmentCutAtTheMaximum) {
    base::ShortString small("abcdefgh", 5);
    EXPECT_EQ(small, "abcde");
    EXPECT_EQ(small.Maximum(), 5);

    // With no maximum given the string takes 255, the most a length byte can hold.
    base::ShortString full(std::string(300, 'x'));
    EXPECT_EQ(full.Length(), 255);

    // Assignment keeps the target's maximum and cuts; a copy takes the source's maximum.
    base::ShortString target(3);
    target = base::ShortString("wxyz");
    EXPECT_EQ(target, "wxy");
    EXPECT_EQ(target.Maximum(), 3);
    target = "pq";
    EXPECT_EQ(target, "pq");

    base::ShortString copy(small);
    EXPECT_EQ(copy.Maximum(), 5);
    // The copy is already full at five characters, so nothing of the appended text gets in.
    copy += "more";
    EXPECT_EQ(copy, "abcde");
}

TEST(ShortStringTest, AppendStopsAtTheMaximum) {
    base::ShortString s("ab", 4);
    s += 'c';
    // Three of the four places are taken, so just the d of this text fits.
    s += "def";
    EXPECT_EQ(s, "abcd");
    s += 'x';
    EXPECT_EQ(s, "abcd");

    base::ShortString wide(std::string(250, 'a'));
    // Five places are left, so five of the ten letters land, at positions 251 to 255.
    wide += std::string(10, 'b');
    EXPECT_EQ(wide.Length(), 255);
    EXPECT_EQ(wide.Last(), 'b');
    EXPECT_EQ(wide[250], 'a');
    EXPECT_EQ(wide[251], 'b');
}

TEST(ShortStringTest, ConcatenationHoldsAtMost255) {
    base::ShortString a("abc", 3);
    // The result is a new string of its own, not bound by the operand's maximum.
    EXPECT_EQ(a + "def", "abcdef");
    EXPECT_EQ("x" + a, "xabc");
    EXPECT_EQ(a + 'z', "abcz");
    EXPECT_EQ(a + base::ShortString("12"), "abc12");

    base::ShortString big(std::string(200, 'a'));
    base::ShortString joined = big + big;
    EXPECT_EQ(joined.Length(), 255);
}

// The result is the 1-based position of the first match, or 0 for none. An empty needle counts as
// not found.
TEST(ShortStringTest, Pos) {
    struct Case {
        const char* needle;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"b", "abcabc", 2},  {"ca", "abcabc", 3}, {"abc", "abcabc", 1}, {"x", "abcabc", 0},
        {"", "abc", 0},      {"abcd", "abc", 0},  {"c", "abc", 3},      {"a", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pos(c.needle, base::ShortString(c.text)), c.expected) << c.needle << " in " << c.text;
        // Needles of one character also go through the overload that takes a character, which must
        // agree with the text one.
        if (std::string(c.needle).size() == 1) {
            EXPECT_EQ(Pos(c.needle[0], base::ShortString(c.text)), c.expected) << c.needle[0] << " in " << c.text;
        }
    }
}

// Index 0 reads as 1 and still gives the full count: 0 and 2 give "ab". A count past the end stops
// at the last character, and a zero or negative count gives an empty text.
TEST(ShortStringTest, Copy) {
    struct Case {
        int index, count;
        const char* expected;
    };
    const base::ShortString text("abcdef");
    const Case cases[] = {
        {1, 3, "abc"}, {4, 3, "def"}, {4, 100, "def"}, {6, 1, "f"},   {7, 1, ""},
        {0, 2, "ab"},  {2, 0, ""},    {2, -1, ""},     {1, 6, "abcdef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Copy(text, c.index, c.count), c.expected) << c.index << "," << c.count;
}

// Index 0 removes nothing here, whereas Copy treats it as 1. A count past the end removes the
// rest: 5 and 100 leave "abcd".
TEST(ShortStringTest, Delete) {
    struct Case {
        int index, count;
        const char* expected;
    };
    const Case cases[] = {
        {1, 2, "cdef"},   {3, 2, "abef"}, {5, 100, "abcd"}, {6, 1, "abcde"},
        {7, 1, "abcdef"}, {0, 2, "abcdef"}, {2, 0, "abcdef"}, {1, 6, ""},
    };
    for (const Case& c : cases) {
        // Delete changes the string in place, so each case starts from a new one.
        base::ShortString text("abcdef");
        Delete(text, c.index, c.count);
        EXPECT_EQ(text, c.expected) << c.index << "," << c.count;
    }
}

// An index below 1 inserts at the front and one past the end appends. The whole result is then cut
// at the target's maximum: XYZ into abcd at 2 would be aXYZbcd, and a maximum of 5 leaves aXYZb.
TEST(ShortStringTest, Insert) {
    struct Case {
        const char* source;
        const char* text;
        uint8_t maximum;
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {"XY", "abcd", 255, 1, "XYabcd"},
        {"XY", "abcd", 255, 3, "abXYcd"},
        {"XY", "abcd", 255, 4, "abcXYd"},
        {"XY", "abcd", 255, 5, "abcdXY"},  // just past the end: appended
        {"XY", "abcd", 255, 9, "abcdXY"},
        {"XY", "abcd", 255, 0, "XYabcd"},
        {"XY", "", 255, 1, "XY"},
        {"", "abcd", 255, 2, "abcd"},
        {"XYZ", "abcd", 5, 2, "aXYZb"},   // the tail is cut at the target's maximum
        {"XYZ", "abcd", 5, 5, "abcdX"},
        {"XY", "abcd", 4, 1, "XYab"},
    };
    for (const Case& c : cases) {
        base::ShortString text(c.text, c.maximum);
        Insert(c.source, text, c.index);
        EXPECT_EQ(text, c.expected) << c.source << " into " << c.text << " at " << c.index;
        // Insertion must not widen the target, even where the text had to be cut.
        EXPECT_EQ(text.Maximum(), c.maximum);
    }
}

// Only position 1 keeps its old letter; the inserted text fills positions 2 to 255, and its own
// last letter is cut along with the old tail.
TEST(ShortStringTest, InsertOfAFullLengthTextIntoAFullText) {
    base::ShortString text(std::string(255, 'a'));
    Insert(base::ShortString(std::string(255, 'b')), text, 2);
    EXPECT_EQ(text.Length(), 255);
    EXPECT_EQ(text[1], 'a');
    EXPECT_EQ(text[2], 'b');
    EXPECT_EQ(text[255], 'b');
}

TEST(ShortStringTest, InsertOfAnOverlongViewIsCut) {
    // A view may be longer than any ShortString; only what fits may be taken.
    std::string source(600, 'b');
    base::ShortString text(std::string(200, 'a'));
    // The 99 letters before the index stay, 156 of the 600 fill the string up to 255, and the old
    // tail is pushed out whole.
    Insert(source, text, 100);
    EXPECT_EQ(text.Length(), 255);
    EXPECT_EQ(text[99], 'a');
    EXPECT_EQ(text[100], 'b');
    EXPECT_EQ(text[255], 'b');
}

TEST(ShortStringTest, SetLengthAndEnds) {
    base::ShortString s("abc", 10);
    // A length is held between 0 and the maximum: 20 becomes 10 and -1 becomes 0. Only the length
    // is checked after growing, not what the added positions hold.
    s.SetLength(20);
    EXPECT_EQ(s.Length(), 10);
    s.SetLength(-1);
    EXPECT_TRUE(s.Empty());
    // On an empty string both ends read as 0 instead of a character.
    EXPECT_EQ(s.First(), 0);
    EXPECT_EQ(s.Last(), 0);
    EXPECT_EQ(base::Repeated('-', 300).Length(), 255);
    EXPECT_EQ(base::Repeated('-', 3), "---");
}

} // namespace
