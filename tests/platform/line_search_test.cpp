// The search over a line's bytes: the fast form and the one that copies on the way give the
// byte loop's answer for every input, and the byte loop gives the right one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/line_search.h"

namespace platform {
namespace {

// The search of text[0, size), with the bytes after size as given (the search may look at
// them, never take them into its answer).
LineSearch Search(bool fast, const std::string& text, size_t size) {
    std::string padded = text;
    padded.resize(std::max(padded.size(), size + LineSearchOverread), '\r');
    return fast ? SearchLine(padded.data(), size) : SearchLineBytewise(padded.data(), size);
}

void ExpectSameFound(const LineSearch& fast, const LineSearch& slow, const std::string& what) {
    EXPECT_EQ(fast.end, slow.end) << what;
    EXPECT_EQ(fast.tabOrNul, slow.tabOrNul) << what;
    EXPECT_EQ(fast.brace, slow.brace) << what;
}

// The fast search and the copying one give the byte loop's answer; the copy holds the bytes
// before the end and writes nothing past the room it is given.
void ExpectSame(const std::string& text, size_t size, const std::string& what) {
    const LineSearch slow = Search(false, text, size);
    ExpectSameFound(Search(true, text, size), slow, what);
    std::string padded = text;
    padded.resize(std::max(padded.size(), size + LineSearchOverread), '\r');
    for (size_t room : {size, size + 1, size + 15, size + 16, size + 40}) {
        const std::string guard(64, '#');
        std::string into(room, '?');
        into += guard;
        const LineSearch copied = CopyLine(padded.data(), size, into.data(), room);
        ExpectSameFound(copied, slow, what + ", copied with room " + std::to_string(room));
        EXPECT_EQ(into.substr(0, slow.end), text.substr(0, slow.end)) << what << ", room " << room;
        EXPECT_EQ(into.substr(room), guard) << what << ", room " << room;
    }
}

TEST(LineSearch, FindsTheFirstLineEndAndWhatComesBeforeIt) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
        size_t size;
        LineSearch expected;
    };
    const Case cases[] = {
        {"nothing to find", "plain text", 10, {10, false, false}},
        {"empty", "", 0, {0, false, false}},
        {"CR", "ab\rcd", 5, {2, false, false}},
        {"LF", "ab\ncd", 5, {2, false, false}},
        {"Ctrl-Z", "ab\x1a" "cd", 5, {2, false, false}},
        {"line end first", "\r\n", 2, {0, false, false}},
        {"tab before the end", "a\tb\r\n", 5, {3, true, false}},
        {"character 0 before the end", "a\0b\r\n"s, 5, {3, true, false}},
        {"brace before the end", "{.PA}\r\n", 7, {5, false, true}},
        {"all three before the end", "{\t\0}\n"s, 5, {4, true, true}},
        {"after the end they do not count", "ab\r\t{\0"s, 6, {2, false, false}},
        {"other control characters are plain", "a\f\x1b\x01\x19\x1b" "b\r", 8, {7, false, false}},
        {"bytes just past the controls are plain", "\x1b\x1c\x7f\x80\xff" "z|}\n", 9, {8, false, false}},
        {"a line end past the size is not seen", "abc\r", 3, {3, false, false}},
        {"a tab past the size is not seen", "abc\t{\r", 3, {3, false, false}},
    };
    for (const Case& c : cases) {
        for (bool fast : {false, true}) {
            const LineSearch found = Search(fast, c.bytes, c.size);
            EXPECT_EQ(found.end, c.expected.end) << c.what << (fast ? " (fast)" : "");
            EXPECT_EQ(found.tabOrNul, c.expected.tabOrNul) << c.what << (fast ? " (fast)" : "");
            EXPECT_EQ(found.brace, c.expected.brace) << c.what << (fast ? " (fast)" : "");
        }
        ExpectSame(c.bytes, c.size, c.what);
    }
}

// Each special byte at each place of the first two 64-byte blocks and the 16-byte steps after
// them, with searches that stop before it, on it and after it, that end at and around the
// edges of blocks and steps, and the bytes past the size being each special byte too.
TEST(LineSearch, FastFormAgreesAtEveryPlaceOfABlockAndAStep) {
    const char specials[] = {'\r', '\n', '\x1a', '\t', '\0', '{', '\x1b', '\x1f', 'x'};
    for (char special : specials) {
        for (size_t at = 0; at < 160; ++at) {
            for (char beyond : specials) {
                std::string text(192, 'a');
                text[at] = special;
                for (size_t i = at + 1; i < text.size(); ++i) text[i] = (i - at) % 2 ? 'b' : beyond;
                for (size_t size : {at, at + 1, at + 2, size_t{16}, size_t{17}, size_t{48}, size_t{63}, size_t{64},
                                    size_t{65}, size_t{80}, size_t{127}, size_t{128}, size_t{129}, size_t{143}, size_t{144}}) {
                    ExpectSame(text, size,
                               "byte " + std::to_string(int(special)) + " at " + std::to_string(at) + ", size " +
                                   std::to_string(size) + ", then " + std::to_string(int(beyond)));
                }
            }
        }
    }
}

// Random lines made mostly of the bytes that matter, of every length up to past 255.
TEST(LineSearch, FastFormAgreesOnGeneratedLines) {
    std::mt19937 random(20261224);
    const char alphabet[] = {'\r', '\n', '\x1a', '\t', '\0', '{', '}', 'a', ' ', '\x80', '\xff', '\x1b'};
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1);
    std::uniform_int_distribution<int> often(0, 40);
    for (int round = 0; round < 20000; ++round) {
        const size_t size = static_cast<size_t>(round % 300);
        std::string text(size + LineSearchOverread, 'a');
        // Sparse specials, so searches run over many steps before they meet one.
        for (char& c : text)
            if (often(random) == 0) c = alphabet[pick(random)];
        ExpectSame(text, size, "round " + std::to_string(round));
    }
}

} // namespace
} // namespace platform
