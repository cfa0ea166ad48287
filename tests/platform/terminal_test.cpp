#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace platform {
namespace {

void Put(Machine& m, int row, int column, uint8_t character, uint8_t attribute) {
    m.pc.video[((row - 1) * 80 + (column - 1)) * 2] = character;
    m.pc.video[((row - 1) * 80 + (column - 1)) * 2 + 1] = attribute;
}

// A renderer on a terminal of the given size that shows blanks, and a machine with the
// cursor hidden, so the output holds only what the cells need.
struct Screen {
    explicit Screen(int rows = 25, int columns = 80, bool utf8 = true, bool sixteen = true) : renderer(utf8, sixteen) {
        renderer.SetSize(rows, columns);
        renderer.AssumeBlank();
        machine.pc.cursorStart = 0x20;
        renderer.Draw(machine); // settles the cursor state
    }
    Machine machine;
    ScreenRenderer renderer;
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(Sgr, PcColoursToAnsi) {
    const struct {
        uint8_t attribute;
        bool sixteen;
        const char* sgr;
    } cases[] = {
        {0x01, true, "0;34;40"},    // blue
        {0x10, true, "0;30;44"},
        {0x04, true, "0;31;40"},    // red
        {0x40, true, "0;30;41"},
        {0x06, true, "0;33;40"},    // brown
        {0x03, true, "0;36;40"},    // cyan
        {0x05, true, "0;35;40"},    // magenta
        {0x0E, true, "0;93;40"},    // yellow: bright brown
        {0x0E, false, "0;1;33;40"}, // on an 8-colour terminal: bold
        {0x09, true, "0;94;40"},
        {0x16, true, "0;33;44"},    // the title colour
        {0x17, true, "0;37;44"},    // the message colour
        {0x87, true, "0;5;37;40"},  // bit 7 blinks
        {0x07, true, "0"},          // the DOS screen's own: the terminal's default colours
        {0x07, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        EXPECT_EQ(SgrFor(c.attribute, c.sixteen, false), c.sgr);
    }
}

TEST(Sgr, MonochromeUsesNoColours) {
    const struct {
        uint8_t attribute;
        const char* sgr;
    } cases[] = {{0x07, "0"}, {0x0F, "0;1"}, {0x70, "0;7"}, {0x01, "0;4"}, {0x00, "0;8"}, {0x87, "0;5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        EXPECT_EQ(SgrFor(c.attribute, true, true), c.sgr);
    }
}

TEST(ScreenRenderer, DrawsOnlyChangedCells) {
    Screen s;
    EXPECT_EQ(s.renderer.Draw(s.machine), "") << "nothing changed";

    Put(s.machine, 2, 3, 'A', 0x1E);
    Put(s.machine, 2, 4, 'B', 0x1E);
    std::string out = s.renderer.Draw(s.machine);
    EXPECT_NE(out.find("\x1b[2;3H\x1b[0;93;44mAB"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "H"), 1u) << "one move for the two neighbours";

    Put(s.machine, 2, 4, 'C', 0x1E);
    out = s.renderer.Draw(s.machine);
    EXPECT_NE(out.find("\x1b[2;4H"), std::string::npos) << out;
    EXPECT_EQ(out.find('A'), std::string::npos) << "the unchanged cell is not drawn again";
    EXPECT_NE(out.find('C'), std::string::npos);
    EXPECT_EQ(out.find("93;44"), std::string::npos) << "the colour is still in force";
}

TEST(ScreenRenderer, DosBlanksUseTheTerminalsDefaultColours) {
    Screen s;
    Put(s.machine, 1, 1, 'X', 0x17);
    s.renderer.Draw(s.machine);
    Put(s.machine, 1, 1, ' ', 0x07);
    EXPECT_EQ(s.renderer.Draw(s.machine), "\x1b[1;1H\x1b[0m ");
    Put(s.machine, 1, 1, 0x00, 0x07); // a zero byte shows as the same blank
    EXPECT_EQ(s.renderer.Draw(s.machine), "");
}

TEST(ScreenRenderer, CodePageCharactersByLocale) {
    for (bool utf8 : {true, false}) {
        Screen s(25, 80, utf8);
        Put(s.machine, 5, 10, 0xC9, 0x16);
        Put(s.machine, 5, 11, 0xCD, 0x16);
        std::string out = s.renderer.Draw(s.machine);
        EXPECT_NE(out.find(utf8 ? "╔" : "+-"), std::string::npos) << out;
        if (utf8) {
            EXPECT_NE(out.find("\x1b[5;11H═"), std::string::npos) << "placed afresh after a symbol";
        }
    }
}

TEST(ScreenRenderer, ClipsToASmallTerminal) {
    Screen s;
    s.renderer.SetSize(10, 40);
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) Put(s.machine, row, column, 'X', 0x17);
    s.machine.pc.cursorStart = 6; // shown, but at row 25: off this terminal
    std::string out = s.renderer.Draw(s.machine);
    EXPECT_EQ(Count(out, "X"), 360u) << "the bottom row is the notice's";
    EXPECT_NE(out.find("\x1b[10;1H\x1b[0;7m Needs 80 x 25, is 40 x 10" + std::string(14, ' ') + "\x1b[0m"), std::string::npos) << out;
    std::regex move("\x1b\\[(\\d+);(\\d+)H");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), move); it != std::sregex_iterator(); ++it) {
        EXPECT_LE(std::stoi((*it)[1]), 10);
        EXPECT_LE(std::stoi((*it)[2]), 40);
    }
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos) << "the cursor stays hidden off the terminal";

    EXPECT_EQ(s.renderer.Draw(s.machine), "") << "the notice is drawn once";

    s.renderer.SetSize(25, 80); // made large enough: everything again, and no notice
    out = s.renderer.Draw(s.machine);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_EQ(Count(out, "X"), 2000u);
    EXPECT_EQ(out.find("\x1b[0;7m"), std::string::npos);

    s.renderer.SetSize(0, 0); // a terminal that reports nothing usable: one cell, the notice's
    out = s.renderer.Draw(s.machine);
    EXPECT_EQ(Count(out, "X"), 0u);
    EXPECT_NE(out.find("\x1b[0;7m8\x1b[0m"), std::string::npos) << out;
}

TEST(ScreenRenderer, InvalidateRedrawsEverything) {
    Screen s;
    Put(s.machine, 3, 3, 'Q', 0x17);
    Put(s.machine, 25, 80, 'Z', 0x17);
    s.renderer.Draw(s.machine);
    s.renderer.Invalidate();
    std::string out = s.renderer.Draw(s.machine);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "clears first";
    EXPECT_NE(out.find('Q'), std::string::npos);
    EXPECT_NE(out.find("\x1b[25;80HZ"), std::string::npos) << "the colour of Q is still in force";
}

TEST(ScreenRenderer, CursorFollowsTheMachine) {
    Screen s;
    s.machine.pc.cursorStart = 7;
    s.machine.pc.cursorRow = 10;
    s.machine.pc.cursorColumn = 20;
    EXPECT_EQ(s.renderer.Draw(s.machine), "\x1b[10;20H\x1b[?25h");
    s.machine.pc.cursorStart = 0x20;
    EXPECT_EQ(s.renderer.Draw(s.machine), "\x1b[?25l");
}

TEST(ScreenRenderer, LeaveHandsTheLineAfterTheProgramToTheShell) {
    const struct {
        int terminalRows, cursorRow, cursorColumn;
        const char* expected;
    } cases[] = {
        {25, 24, 1, "\x1b[0m\x1b[24;1H\x1b[?25h"},
        {40, 24, 1, "\x1b[0m\x1b[24;1H\x1b[?25h"},
        {25, 10, 5, "\x1b[0m\x1b[11;1H\x1b[?25h"},       // text on the cursor's row is kept
        {25, 25, 5, "\x1b[0m\x1b[25;1H\r\n\x1b[?25h"},   // past the bottom: one new line
        {20, 24, 1, "\x1b[0m\x1b[20;1H\x1b[2K\x1b[?25h"}, // a short terminal: on the notice's row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursorRow);
        Screen s(c.terminalRows);
        s.machine.pc.cursorRow = static_cast<uint8_t>(c.cursorRow);
        s.machine.pc.cursorColumn = static_cast<uint8_t>(c.cursorColumn);
        EXPECT_EQ(s.renderer.Leave(s.machine), c.expected);
    }
}

// The shell's line comes below everything the program left: a coloured row, or text below
// the cursor (a Ctrl-Break inside the frame), never inside the kept screen.
TEST(ScreenRenderer, LeaveGoesBelowTheKeptScreen) {
    const struct {
        int lastColouredRow, cursorRow;
        const char* expected;
    } cases[] = {
        {24, 24, "\x1b[0m\x1b[25;1H\x1b[?25h"},     // the lister's end: row 24 still blue
        {25, 13, "\x1b[0m\x1b[25;1H\r\n\x1b[?25h"}, // "^C" inside a screen that fills all rows
        {10, 5, "\x1b[0m\x1b[11;1H\x1b[?25h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastColouredRow);
        Screen s;
        for (int row = 1; row <= c.lastColouredRow; ++row) Put(s.machine, row, 80, ' ', 0x17);
        s.machine.pc.cursorRow = static_cast<uint8_t>(c.cursorRow);
        s.machine.pc.cursorColumn = 1;
        EXPECT_EQ(s.renderer.Leave(s.machine), c.expected);
    }
}

TEST(BellLimiter, ARunOfBeepsRingsOnce) {
    BellLimiter bell;
    EXPECT_TRUE(bell.Allow(1000));
    EXPECT_FALSE(bell.Allow(1010));
    EXPECT_FALSE(bell.Allow(1249));
    EXPECT_TRUE(bell.Allow(1250));
}

} // namespace
} // namespace platform
