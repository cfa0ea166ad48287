// Keys, the one-line editor, the Esc poll and the speaker's sounds on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lister/console/keyboard.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/test_machine.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;

// These are the second bytes of extended keys; the first is always zero. F1 is 59, or 0x3B, and so
// waits in the keyboard queue as 0x00 0x3B.
constexpr uint8_t LeftArrow = 75, RightArrow = 77, UpArrow = 72, DownArrow = 80, Home = 71, F1 = 59;

// The warble of a refused key: three tones.
constexpr size_t BeepTones = 3;

TEST(KeyboardTest, ReadKeyCodeSetsTheExtendedFlag) {
    TestMachine tm;
    tm.Type("a");
    tm.TypeExtended(LeftArrow);
    tm.Type("\r");
    std::vector<std::pair<int, int>> keys;
    tm.Run([&] {
        for (int i = 0; i < 3; ++i) {
            // 9 is neither of the flag's two values, so a call that failed to set it for a plain
            // key would show up.
            uint8_t extended = 9;
            uint8_t code = ReadKeyCode(extended);
            keys.emplace_back(code, extended);
        }
    });
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{'a', 0}, {LeftArrow, 1}, {13, 0}}));
}

// The text handed back and the echo are held apart because Esc parts them: after A, B, C, Esc the
// caller gets "\x1B" alone, while "ABC" stays on the row. Beeps counts whole warbles, not tones.
struct EditCase {
    const char* name;
    std::vector<int> keys; // negative: an extended key with that scan code
    uint8_t limit;
    std::string text;      // handed back
    std::string echo;      // what stands on the row from the start column
    size_t beeps;
    size_t keysLeft;       // still waiting afterwards
};

class EditLineTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLineTest, Keys) {
    const EditCase& c = GetParam();
    TestMachine tm;
    for (int key : c.keys) {
        if (key < 0)
            tm.TypeExtended(static_cast<uint8_t>(-key));
        else
            tm.Type(std::string(1, static_cast<char>(key)));
    }
    auto lister = std::make_unique<Lister>();
    base::ShortString text(40);
    bool hiddenAfter = false;
    size_t left = 0;
    tm.Run([&] {
        // The banner is left out on purpose: its frame has a right-hand side in column 70, which
        // would end up in the echo read from row 10.
        ConsoleStart(lister->screen);
        platform::GotoXY(30, 10);
        EditLine(lister->screen, text, c.limit);
        // The cursor and the waiting keys are read inside the run, straight after EditLine, before
        // the end of the run can change either.
        hiddenAfter = platform::CurrentMachine().CursorHidden();
        left = platform::CurrentMachine().pc.keyboard.size();
    });
    EXPECT_EQ(text.Std(), c.text);
    std::string row = tm.Row(10);
    // Column 30 is index 29. Row drops trailing blanks, so after an empty edit the string can be
    // shorter than that, and substr would throw without the size check.
    EXPECT_EQ(row.size() >= 29 ? row.substr(29) : "", c.echo);
    EXPECT_EQ(tm.Recorded().tones.size(), c.beeps * BeepTones);
    EXPECT_EQ(left, c.keysLeft);
    EXPECT_TRUE(hiddenAfter);
}

// Reaching the limit ends the edit without Enter: with limit 5, "HELLO" is complete and X still
// waits. Rubbing out makes room again: a, b, backspace, c, d gives "acd" at limit 3, and e is
// left. Five refused keys in one case make 15 tones.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditLineTest,
    ::testing::Values(
        EditCase{"FiveLettersEndAtTheLimit", {'H', 'E', 'L', 'L', 'O', 'X'}, 5, "HELLO", "HELLO", 0, 1},
        EditCase{"EnterEnds", {'a', 'b', '\r', 'z'}, 40, "ab", "ab", 0, 1},
        EditCase{"EnterOnEmpty", {'\r'}, 40, "", "", 0, 0},
        EditCase{"BackspaceOnEmptyBeeps", {8, 'q', '\r'}, 40, "q", "q", 1, 0},
        EditCase{"BackspaceRubsOut", {'a', 'b', 'c', 8, 'd', '\r'}, 40, "abd", "abd", 0, 0},
        EditCase{"LeftArrowRubsOut", {'a', 'b', -LeftArrow, '\r'}, 40, "a", "a", 0, 0},
        EditCase{"LeftArrowOnEmptyBeeps", {-LeftArrow, '\r'}, 40, "", "", 1, 0},
        EditCase{"OtherExtendedKeysBeep", {'a', -RightArrow, -UpArrow, -DownArrow, -Home, -F1, 'b', '\r'}, 40, "ab",
                 "ab", 5, 0},
        EditCase{"EscAfterTextGivesTheEscText", {'A', 'B', 'C', 27, 'z'}, 40, "\x1B", "ABC", 0, 1},
        EditCase{"CtrlCGivesTheEscText", {'A', 3}, 40, "\x1B", "A", 0, 0},
        EditCase{"RubbingOutToTheLimitAgain", {'a', 'b', 8, 'c', 'd', 'e'}, 3, "acd", "acd", 0, 1}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

TEST(KeyboardTest, CtrlBreakWhileTheEditorWaits) {
    TestMachine tm;
    tm.Type("x\r");
    auto lister = std::make_unique<Lister>();
    base::ShortString text(5);
    tm.CtrlBreakAfterKeys(1); // stop the run while the editor waits for its second key
    int code = tm.Run([&] {
        ConsoleStart(lister->screen);
        // The cursor is hidden first, so that finding it visible after the break proves that
        // EditLine had turned it on.
        HideCursor();
        SetUpScreen(lister->screen);
        platform::GotoXY(30, 10);
        EditLine(lister->screen, text, 5);
    });
    // The break ends the run at once: a caret and C at the cursor, no closing screen.
    EXPECT_EQ(code, 255);
    const std::string& log = tm.Recorded().consoleLog;
    // The length is checked with ASSERT because size() - 4 would wrap round on a shorter log.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.substr(log.size() - 4), "^C\r\n");
    EXPECT_FALSE(tm.Last().CursorHidden()) << "the editor had shown the cursor";
    EXPECT_EQ(tm.Last().pc.cursorStart, 7);
    EXPECT_EQ(tm.Row(19).substr(30, 20), "To stop, press <Esc>");
}

TEST(KeyboardTest, EditLineNeverKeepsMoreThanItsTextHolds) {
    TestMachine tm;
    tm.Type("abcd\r");
    auto lister = std::make_unique<Lister>();
    // The text holds 2 characters while the limit is 40, so the smaller of the two must win, both
    // in what is kept and in what is echoed.
    base::ShortString text(2);
    tm.Run([&] {
        platform::GotoXY(30, 10);
        EditLine(lister->screen, text, 40);
    });
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(tm.Row(10).substr(29), "ab") << "the screen shows what was kept";
}

TEST(KeyboardTest, EscPressedDropsKeysBeforeTheStopKeyOnly) {
    struct Case {
        std::string keys;
        bool found;
        std::string left;
    };
    // Ctrl-C (\x03) counts as a stop key like Esc. The search ends at the first one and consumes
    // it: in "ab\x03\x1B" the a, b and \x03 go, and the Esc stays for the next reader. With no
    // stop key the whole queue is emptied.
    const Case cases[] = {
        {"xy\x1Bz", true, "z"},
        {"ab\x03\x1B", true, "\x1B"},
        {"abc", false, ""},
        {"", false, ""},
        {std::string("\0\x3B", 2) + "q", false, ""}, // an extended key is two bytes, both read
    };
    for (const Case& c : cases) {
        TestMachine tm;
        tm.Type(c.keys);
        bool found = !c.found;
        std::string left;
        tm.Run([&] {
            found = EscPressed();
            for (uint8_t b : platform::CurrentMachine().pc.keyboard) left += static_cast<char>(b);
        });
        EXPECT_EQ(found, c.found) << c.keys;
        EXPECT_EQ(left, c.left) << c.keys;
    }
}

struct ExpectedTone {
    uint16_t frequency;
    uint64_t startMs, durationMs;
};

// Start times are compared relative to the first tone, so it does not matter when in the run the
// sound began. The expected list must not be empty, because front() is taken once the sizes agree.
void ExpectTones(platform::Machine& m, const std::vector<ExpectedTone>& expected) {
    const std::vector<platform::Tone>& tones = platform::testing::Hooks(m).tones;
    ASSERT_EQ(tones.size(), expected.size());
    uint64_t origin = tones.front().startMs;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tones[i].frequency, expected[i].frequency);
        EXPECT_EQ(tones[i].startMs - origin, expected[i].startMs);
        EXPECT_EQ(tones[i].durationMs, expected[i].durationMs);
    }
    EXPECT_EQ(m.pc.soundingHz, 0) << "the speaker is silent at the end";
}

TEST(KeyboardTest, Sounds) {
    {
        TestMachine tm;
        tm.Run([] { common::ErrorBeep(); });
        // The tones follow each other without a gap: 0 to 10, 10 to 40 and 40 to 55 ms. Times can
        // be compared exactly because the clock is virtual.
        ExpectTones(tm.Last(), {{1760, 0, 10}, {440, 10, 30}, {1760, 40, 15}});
    }
    {
        TestMachine tm;
        uint16_t soundingAfterAlarm = 0;
        tm.Run([&] {
            AlarmTone();
            soundingAfterAlarm = platform::CurrentMachine().pc.soundingHz;
            FatalTones();
        });
        EXPECT_EQ(soundingAfterAlarm, 456) << "the alarm keeps sounding while the caller goes on";
        ExpectTones(tm.Last(), {{456, 0, 100}, {362, 250, 400}});
    }
}

} // namespace
