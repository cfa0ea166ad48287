/*
 * Checks that KeyDecoder turns a terminal's bytes into key codes, however the bytes are cut up
 * between reads. Decode drives a decoder through Feed and then Timeout, and returns the collected
 * keys together with the break flag. The table of cases runs through it twice, once whole and once
 * byte by byte, and both runs must give the same result. The later tests look at what the table
 * can't show: the waiting state between calls, sequences added by the caller, and decoding with
 * UTF-8 turned off.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Keys = std::vector<uint8_t>;

// An extended key is two bytes, 0 and then the scan code, so Ext(72) equals {0, 72}. A plain key
// is one byte.
Keys Ext(uint8_t scanCode) { return {0, scanCode}; }

// Break is kept apart from the keys: byte 0x1c sets the flag and adds no key, while 0x03 is the
// ordinary key 3.
struct Result {
    Keys keys;
    bool ctrlBreak = false;
};

// Feeds the bytes whole or one at a time, then lets the Esc pause pass.
Result Decode(const std::string& bytes, bool byteByByte, KeyDecoder decoder = KeyDecoder(true)) {
    // One output serves all the calls, since Feed and Timeout add to the keys already there.
    DecodedKeys out;
    if (byteByByte) {
        // A string of length one carries a zero byte too, which a C string would lose.
        for (char c : bytes) decoder.Feed(std::string(1, c), out);
    } else {
        decoder.Feed(bytes, out);
    }
    // Needed for input that ends inside a sequence: "\x1b[" becomes 27 and '[' only here, while
    // "\x1b[1;" gives nothing.
    decoder.Timeout(out);
    return {out.keys, out.ctrlBreak};
}

struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
    bool ctrlBreak = false;
};

const std::vector<Case>& Cases() {
    // Literals such as "\xff" "a" are split because a hex escape would otherwise take the 'a' as
    // another digit. Where a sequence is dropped, a letter after it shows that decoding resumes at
    // the right byte.
    static const std::vector<Case> cases = {
        {"letter", "a", {'a'}},
        {"enter", "\r", {13}},
        {"ctrl_j", "\n", {10}},
        {"backspace_del", "\x7f", {8}},
        {"backspace_bs", "\b", {8}},
        {"tab", "\t", {9}},
        {"ctrl_c_is_a_key", "\x03", {3}},
        {"ctrl_backslash_is_break", "\x1c", {}, true},
        {"ctrl_space_dropped", std::string("x\0y", 3), {'x', 'y'}},
        {"esc_alone", "\x1b", {27}},
        {"esc_then_letter", "\x1bq", {27, 'q'}},
        {"esc_esc", "\x1b\x1b", {27, 27}},
        {"esc_then_enter", "\x1b\r", {27, 13}},
        {"esc_bracket_alone", "\x1b[", {27, '['}},
        {"up_csi", "\x1b[A", Ext(72)},
        {"up_ss3", "\x1bOA", Ext(72)},
        {"down_csi", "\x1b[B", Ext(80)},
        {"down_ss3", "\x1bOB", Ext(80)},
        {"right_csi", "\x1b[C", Ext(77)},
        {"right_ss3", "\x1bOC", Ext(77)},
        {"left_csi", "\x1b[D", Ext(75)},
        {"left_ss3", "\x1bOD", Ext(75)},
        {"ctrl_up_with_modifier", "\x1b[1;5A", Ext(72)},
        {"home_csi_h", "\x1b[H", Ext(71)},
        {"home_ss3", "\x1bOH", Ext(71)},
        {"home_tilde_1", "\x1b[1~", Ext(71)},
        {"home_tilde_7", "\x1b[7~", Ext(71)},
        {"end_csi_f", "\x1b[F", Ext(79)},
        {"end_ss3", "\x1bOF", Ext(79)},
        {"end_tilde_4", "\x1b[4~", Ext(79)},
        {"end_tilde_8", "\x1b[8~", Ext(79)},
        {"insert", "\x1b[2~", Ext(82)},
        {"delete", "\x1b[3~", Ext(83)},
        {"page_up", "\x1b[5~", Ext(73)},
        {"page_down", "\x1b[6~", Ext(81)},
        {"f1_ss3", "\x1bOP", Ext(59)},
        {"f4_ss3", "\x1bOS", Ext(62)},
        {"f1_tilde", "\x1b[11~", Ext(59)},
        {"f5_tilde", "\x1b[15~", Ext(63)},
        {"f6_tilde", "\x1b[17~", Ext(64)},
        {"f10_tilde", "\x1b[21~", Ext(68)},
        {"f1_linux_console", "\x1b[[A", Ext(59)},
        {"f5_linux_console", "\x1b[[E", Ext(63)},
        {"keypad_enter", "\x1bOM", {13}},
        {"keypad_digit", "\x1bOq", {'1'}},
        {"two_keys_in_one_read", "\x1b[Ax", {0, 72, 'x'}},
        {"unknown_csi_dropped", "\x1b[Zab", {'a', 'b'}},
        {"unknown_tilde_dropped", "\x1b[99~z", {'z'}},
        {"mouse_report_dropped", "\x1b[<0;12;5Mz", {'z'}},
        {"unknown_linux_console_dropped", "\x1b[[Zz", {'z'}},
        {"unfinished_sequence_dropped", "\x1b[1;", {}},
        {"overlong_sequence_dropped", "\x1b[" + std::string(60, '1') + "Az", {'z'}},
        {"control_inside_sequence", "\x1b[1\r", {13}},
        {"utf8_accented", "\xc3\xa9", {0x82}},
        {"utf8_box_drawing", "\xe2\x95\x94", {0xC9}},
        {"utf8_outside_code_page_dropped", "\xe2\x82\xac!", {'!'}},
        {"invalid_byte_dropped", "\xff" "a", {'a'}},
        {"broken_utf8_dropped", "\xc3" "a", {'a'}},
    };
    return cases;
}

TEST(KeyDecoder, TableWholeAndSplitReads) {
    for (const Case& c : Cases()) {
        for (bool split : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (split ? " (byte by byte)" : ""));
            Result r = Decode(c.bytes, split);
            EXPECT_EQ(r.keys, c.keys);
            EXPECT_EQ(r.ctrlBreak, c.ctrlBreak);
        }
    }
}

TEST(KeyDecoder, EscWaitsForThePauseBeforeCounting) {
    KeyDecoder decoder;
    DecodedKeys out;
    decoder.Feed("\x1b", out);
    EXPECT_TRUE(out.keys.empty());
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("[", out); // the rest of the sequence came in a later read
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("B", out);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(out.keys, Ext(80));

    // The keys of the first part must be cleared, but the decoder is kept, to show that a finished
    // sequence leaves nothing behind.
    out = {};
    decoder.Feed("\x1b", out);
    decoder.Timeout(out);
    EXPECT_EQ(out.keys, Keys{27});
    EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, TerminfoStringsAreAddedButNeverTakeOverCharacters) {
    // Decode takes its decoder by value, so each call below starts from a copy with these
    // sequences and no pending bytes.
    KeyDecoder decoder;
    decoder.AddSequence("\x1bZZ", 68);     // a terminal's own form outside the usual grammar
    decoder.AddSequence("\x1b[200q", 59);  // overrides what the grammar would drop
    decoder.AddSequence("\x7f", 83);       // not an escape sequence: ignored
    decoder.AddSequence("", 83);
    EXPECT_EQ(Decode("\x1bZZ", false, decoder).keys, Ext(68));
    EXPECT_EQ(Decode("\x1bZZ", true, decoder).keys, Ext(68));
    EXPECT_EQ(Decode("\x1b[200q", true, decoder).keys, Ext(59));
    EXPECT_EQ(Decode("\x7f", false, decoder).keys, Keys{8});
    // The start of an added sequence is not lost when the rest never comes: the pause gives it
    // back as separate keys.
    EXPECT_EQ(Decode("\x1bZ", false, decoder).keys, (Keys{27, 'Z'}));
}

TEST(KeyDecoder, WithoutUtf8HighBytesAreDropped) {
    // With UTF-8 on, the same two bytes would give the single key 0x82.
    EXPECT_EQ(Decode("\xc3\xa9x", false, KeyDecoder(false)).keys, Keys{'x'});
}

} // namespace
} // namespace platform
