// The lister's screen on the three adapters: attributes, where video memory is, cursor
// shapes, the banner, the message line and the frame styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/test_machine.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;

// Console start and screen set-up as the main sequence does them (the defaults of Lister
// are the run's start colours).
void StartScreen(Lister& lister) {
    // SetUpScreen works out the message and title attributes from the colours in lister.screen, so
    // a test that wants other colours must set them before calling this.
    ConsoleStart(lister.screen);
    HideCursor();
    SetUpScreen(lister.screen);
}

// Each adapter has its own video segment, colours and cursor shape. bannerPortWrites is the
// complete list of port writes expected in the run, in order; empty means that no port may be
// written.
struct AdapterCase {
    const char* name;
    platform::Adapter adapter;
    AdapterKind kind;
    uint16_t segment;
    uint8_t messageAttr;
    uint8_t titleAttr;
    uint8_t cursorStart, cursorEnd;
    bool waitsForRetrace;
    std::vector<platform::PortWrite> bannerPortWrites;
};

class AdapterTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterTest, AttributesSegmentCursorAndPorts) {
    const AdapterCase& c = GetParam();
    TestMachine tm;
    tm.setup.adapter = c.adapter;
    auto lister = std::make_unique<Lister>();
    bool hiddenAfterStart = false;
    uint8_t shownStart = 0, shownEnd = 0;
    size_t bannerWrites = 0;
    // Starts as true, the opposite of what is expected, so the check cannot pass unless the run
    // has stored a value.
    bool retraceAfterEmptyText = true;
    tm.Run([&] {
        StartScreen(*lister);
        hiddenAfterStart = platform::CurrentMachine().CursorHidden();
        // Counted before the cursor and text calls. The final count is held against the same list,
        // so a port write made by ShowCursor or ShowAt would be noticed.
        bannerWrites = platform::testing::Hooks(platform::CurrentMachine()).portWrites.size();
        ShowCursor(lister->screen);
        shownStart = platform::CurrentMachine().pc.cursorStart;
        shownEnd = platform::CurrentMachine().pc.cursorEnd;
        ShowAt("", 3, 5, 0x4E);
        retraceAfterEmptyText = platform::CurrentMachine().pc.retraceBit;
        ShowAt("Hello", 3, 5, 0x4E);
    });
    platform::Machine& m = tm.Last();

    EXPECT_EQ(lister->screen.adapterKind, c.kind);
    EXPECT_EQ(lister->screen.videoSegment, c.segment);
    EXPECT_EQ(lister->screen.messageAttr, c.messageAttr);
    EXPECT_EQ(lister->screen.titleAttr, c.titleAttr);
    EXPECT_EQ(m.pc.textAttr, c.messageAttr) << "console output must come out in the message colour";
    EXPECT_TRUE(hiddenAfterStart);
    EXPECT_EQ(shownStart, c.cursorStart);
    EXPECT_EQ(shownEnd, c.cursorEnd);

    // The banner and the direct write both land in the adapter's own video memory.
    EXPECT_EQ(m.CharAt(5, 10), 0xC9);
    EXPECT_EQ(tm.Row(3).substr(4, 5), "Hello");
    EXPECT_EQ(m.AttrAt(3, 5), 0x4E);
    // "Hello" fills columns 5 to 9, so column 10 is the first cell after it and must keep the
    // colour of the screen beneath.
    EXPECT_EQ(m.AttrAt(3, 10), c.messageAttr);

    // The retrace wait reads the status port until its retrace bit comes on, and only for a
    // text to write on a colour adapter.
    EXPECT_FALSE(retraceAfterEmptyText);
    EXPECT_EQ(m.pc.retraceBit, c.waitsForRetrace);

    // Only the CGA mode register is touched, and only around the banner copy.
    ASSERT_EQ(bannerWrites, c.bannerPortWrites.size());
    const std::vector<platform::PortWrite>& portWrites = tm.Recorded().portWrites;
    ASSERT_EQ(portWrites.size(), c.bannerPortWrites.size());
    for (size_t i = 0; i < portWrites.size(); ++i) {
        EXPECT_EQ(portWrites[i].port, c.bannerPortWrites[i].port);
        EXPECT_EQ(portWrites[i].value, c.bannerPortWrites[i].value);
    }
}

// The monochrome adapter uses 0x0F and 0x07 in place of colours and never waits for retrace. On
// the CGA, port 0x3D8 first gets 0x05, with bit 3 clear so that the picture is off, and then 0x2D,
// with bit 3 set, to turn it on again after the copy.
INSTANTIATE_TEST_SUITE_P(
    Adapters, AdapterTest,
    ::testing::Values(
        AdapterCase{"Mono", platform::Adapter::Mono, AdapterKind::Mono, 0xB000, 0x0F, 0x07, 12, 13, false, {}},
        AdapterCase{"Cga", platform::Adapter::Cga, AdapterKind::Cga, 0xB800, 0x17, 0x16, 6, 7, true,
                    {{0x3D8, 0x05}, {0x3D8, 0x2D}}},
        AdapterCase{"Ega", platform::Adapter::EgaOrBetter, AdapterKind::EgaOrBetter, 0xB800, 0x17, 0x16, 7, 10, true,
                    {}}),
    [](const ::testing::TestParamInfo<AdapterCase>& p) { return std::string(p.param.name); });

TEST(ScreenTest, ColoursAreTakenModuloTheirRange) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    // Foregrounds are taken modulo 16 and backgrounds modulo 8: 23 becomes 7 and 9 becomes 1,
    // which together make 0x17. The background stays within three bits, so it cannot spill into
    // the top bit of the attribute.
    lister->screen.messageForeground = 7 + 16;
    lister->screen.titleForeground = 14;
    lister->screen.background = 1 + 8;
    tm.Run([&] { StartScreen(*lister); });
    EXPECT_EQ(lister->screen.messageAttr, 0x17);
    EXPECT_EQ(lister->screen.titleAttr, 0x1E);
    // Foreground first, background second: 0x1F is cut to 0x0F and 0x0C to 4, giving 0x4F.
    EXPECT_EQ(Attribute(0x1F, 0x0C), 0x4F);
}

TEST(ScreenTest, BannerCells) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    tm.Run([&] { StartScreen(*lister); });
    platform::Machine& m = tm.Last();
    const uint8_t msg = 0x17, title = 0x16;

    struct Cell {
        int row, column;
        uint8_t character, attribute;
    };
    // The cells are picked at the edges of each area. The frame runs from column 10 to 70 and row
    // 5 to 21, with plain cells just outside. On row 4 the title colour covers 58 columns, 12 to
    // 69, so 11 and 70 must still have the message colour. The hint on row 19 is 20 long and fills
    // columns 31 to 50.
    const Cell cells[] = {
        {5, 10, 0xC9, title},  {5, 70, 0xBB, title},  {21, 10, 0xC8, title}, {21, 70, 0xBC, title},
        {5, 11, 0xCD, title},  {21, 69, 0xCD, title}, {6, 10, 0xBA, title},  {20, 70, 0xBA, title},
        {5, 9, ' ', msg},      {5, 71, ' ', msg},     {12, 40, ' ', msg},    {1, 1, ' ', msg},
        {25, 80, ' ', msg},    {4, 11, ' ', msg},     {4, 12, ' ', title},   {4, 69, ' ', title},
        {4, 70, ' ', msg},     {19, 30, ' ', msg},    {19, 31, 'T', msg},    {19, 50, '>', msg},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(m.CharAt(c.row, c.column), c.character) << c.row << "," << c.column;
        EXPECT_EQ(m.AttrAt(c.row, c.column), c.attribute) << c.row << "," << c.column;
    }
    // " TAV 2.14a Tavlist" is 18 long: it starts at column 41 - 9.
    EXPECT_EQ(tm.Row(4).substr(31), " TAV 2.14a Tavlist");
    EXPECT_EQ(tm.Row(19).substr(30, 20), "To stop, press <Esc>");
}

TEST(ScreenTest, StartAttrComesFromTheRowAboveTheCursor) {
    // ConsoleStart moves the cursor up a row to column 1 and takes the attribute there, so the
    // marked cell and the final cursor position are the same in each case. From row 1 it stays at
    // column 5, which is why that case marks column 5.
    struct Case {
        int cursorRow;
        int markedRow, markedColumn; // the cell that gets attribute 0x4E
        int rowAfter, columnAfter;   // where ConsoleStart leaves the cursor
    };
    // On row 1 the move is refused: the cell under the cursor itself counts.
    for (Case c : {Case{25, 24, 1, 24, 1}, Case{10, 9, 1, 9, 1}, Case{1, 1, 5, 1, 5}}) {
        TestMachine tm;
        auto lister = std::make_unique<Lister>();
        int rowAfter = 0, columnAfter = 0;
        tm.Run([&] {
            // A cell is two bytes, character and then attribute, with 80 cells to a row. Row 24,
            // column 1 is cell 1840, so its attribute is at offset 3681.
            platform::VideoMemory(0xB800)[((c.markedRow - 1) * 80 + c.markedColumn - 1) * 2 + 1] = 0x4E;
            // GotoXY takes the column first and the row second, the reverse of the row and column
            // order used by ShowAt and Attr.
            platform::GotoXY(5, c.cursorRow);
            ConsoleStart(lister->screen);
            rowAfter = platform::WhereY();
            columnAfter = platform::WhereX();
        });
        EXPECT_EQ(lister->screen.startAttr, 0x4E) << "cursor on row " << c.cursorRow;
        EXPECT_EQ(rowAfter, c.rowAfter) << "cursor on row " << c.cursorRow;
        EXPECT_EQ(columnAfter, c.columnAfter) << "cursor on row " << c.cursorRow;
    }
}

TEST(ScreenTest, ShowCentredStartsAtColumn41MinusHalfTheLength) {
    struct Case {
        std::string text;
        uint8_t width;
        int firstColumn; // of the text
    };
    // Half the length is rounded down: 20 and 21 characters both start at 41 - 10 = 31, one
    // character at 41 - 0 = 41, and a full row of 80 at 41 - 40 = 1.
    const Case cases[] = {
        {std::string(20, 'a'), 0, 31},
        {std::string(21, 'b'), 0, 31},
        {"x", 0, 41},
        {std::string(80, 'c'), 0, 1},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        tm.Run([&] {
            // The row is filled with dots first, so that any cell blanked or overwritten beside
            // the text would show.
            ShowAt(base::ShortString(std::string(80, '.')), 7, 1, 0x07);
            ShowCentred(base::ShortString(c.text), 7, 0x1E, c.width);
        });
        std::string expected(80, '.');
        expected.replace(static_cast<size_t>(c.firstColumn - 1), c.text.size(), c.text);
        EXPECT_EQ(tm.Last().RowText(7), expected) << c.text.size();
        EXPECT_EQ(tm.Attr(7, c.firstColumn), 0x1E);
        // A text that starts in column 1 has no cell to its left to look at.
        if (c.firstColumn > 1) {
            EXPECT_EQ(tm.Attr(7, c.firstColumn - 1), 0x07) << "width 0 blanks nothing";
        }
    }
}

TEST(ScreenTest, BlankWidthBlanksAroundTheCentre) {
    TestMachine tm;
    tm.Run([&] {
        ShowAt(base::ShortString(std::string(80, '.')), 7, 1, 0x07);
        ShowCentred("", 7, 0x17, MessageWidth);
        ShowAt(base::ShortString(std::string(80, '.')), 8, 1, 0x07);
        ShowCentred("Hi", 8, 0x17, 10);
    });
    // The blank area is centred like a text of that length: 58 columns start at 41 - 29 = 12 and
    // end at 69, leaving 11 dots on either side. An empty text with a width is thus a way to clear
    // a message line inside the frame.
    std::string blanked = std::string(11, '.') + std::string(58, ' ') + std::string(11, '.');
    EXPECT_EQ(tm.Last().RowText(7), blanked);
    EXPECT_EQ(tm.Attr(7, 12), 0x17);
    EXPECT_EQ(tm.Attr(7, 69), 0x17);
    EXPECT_EQ(tm.Attr(7, 70), 0x07);
    // Width 10 starts at column 36; "Hi" at 40.
    EXPECT_EQ(tm.Last().RowText(8), std::string(35, '.') + "    Hi    " + std::string(35, '.'));
}

TEST(ScreenTest, TextsAreClippedAtTheScreenEdge) {
    TestMachine tm;
    tm.Run([&] {
        // Only columns 78, 79 and 80 are left on the row, so "ABC" is shown and "DE" is dropped.
        // Rows 26 and 0 are off the screen, and nothing at all may be written for them.
        ShowAt("ABCDE", 3, 78, 0x17);
        ShowAt("Z", 26, 1, 0x17);
        ShowAt("Y", 0, 1, 0x17);
        // Longer than the row: starts at column 1 so the beginning stays readable.
        ShowCentred(base::ShortString("Done.  " + std::string(100, 'n')), 6, 0x17, 0);
    });
    EXPECT_EQ(tm.Row(3), std::string(77, ' ') + "ABC");
    EXPECT_EQ(tm.Row(4), "") << "nothing wraps onto the next row";
    // The text is 107 long, so centring would start it at 41 - 53 = -12; it is held at column 1
    // instead. The 7 characters of "Done.  " and 73 of the n's then fill the row.
    EXPECT_EQ(tm.Row(6), "Done.  " + std::string(73, 'n'));
    EXPECT_EQ(tm.Row(7), "");
    EXPECT_EQ(tm.Last().ScreenText().find_first_of("YZ"), std::string::npos);
}

TEST(ScreenTest, ClearRowsBlanksOnlyTheGivenRows) {
    struct Case {
        int first, last;
        std::vector<int> blanked;
    };
    // Both ends are included, and a last row before the first clears nothing. Rows 9 and 14 lie
    // just outside the widest range and must stay filled in every case.
    for (const Case& c : {Case{12, 12, {12}}, Case{12, 11, {}}, Case{10, 13, {10, 11, 12, 13}}}) {
        TestMachine tm;
        auto lister = std::make_unique<Lister>();
        tm.Run([&] {
            for (int row = 9; row <= 14; ++row) ShowAt(base::ShortString(std::string(80, '#')), row, 1, 0x07);
            ClearRows(lister->screen, c.first, c.last);
        });
        for (int row = 9; row <= 14; ++row) {
            bool blank = std::find(c.blanked.begin(), c.blanked.end(), row) != c.blanked.end();
            // Only columns 12 to 69 are blanked, the width of a message line, so a frame in
            // columns 10 and 70 would survive.
            std::string expected = blank ? std::string(11, '#') + std::string(58, ' ') + std::string(11, '#')
                                         : std::string(80, '#');
            EXPECT_EQ(tm.Last().RowText(row), expected) << c.first << ".." << c.last << " row " << row;
        }
    }
}

TEST(ScreenTest, FrameStyles) {
    struct Case {
        uint8_t side, line;
        uint8_t vertical, horizontal, topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {1, 1, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9}, {1, 2, 0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE},
        {2, 1, 0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD}, {2, 2, 0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},
        {0, 3, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9}, {3, 2, 0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE},
        {2, 0, 0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD},
    };
    // Byte 0 of a cell is the character and byte 1 the attribute; row 2, column 3 starts at (80 +
    // 2) * 2 = 164.
    auto at = [](const ScreenImage& image, int row, int column, int byte) {
        return image.cells[((row - 1) * 80 + (column - 1)) * 2 + byte];
    };
    for (const Case& c : cases) {
        auto image = std::make_unique<ScreenImage>();
        ClearImage(*image, 0x07);
        // The corners are given as top row, left column, bottom row, right column: the frame spans
        // rows 2 to 5 and columns 3 to 8.
        DrawFrame(*image, 2, 3, 5, 8, 0x1E, static_cast<FrameStyle>(c.side), static_cast<FrameStyle>(c.line));
        // The int conversions are needed because a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << " line " << int(c.line));
        EXPECT_EQ(at(*image, 2, 3, 0), c.topLeft);
        EXPECT_EQ(at(*image, 2, 8, 0), c.topRight);
        EXPECT_EQ(at(*image, 5, 3, 0), c.bottomLeft);
        EXPECT_EQ(at(*image, 5, 8, 0), c.bottomRight);
        for (int column = 4; column <= 7; ++column) {
            EXPECT_EQ(at(*image, 2, column, 0), c.horizontal);
            EXPECT_EQ(at(*image, 5, column, 0), c.horizontal);
        }
        for (int row = 3; row <= 4; ++row) {
            EXPECT_EQ(at(*image, row, 3, 0), c.vertical);
            EXPECT_EQ(at(*image, row, 8, 0), c.vertical);
            EXPECT_EQ(at(*image, row, 5, 0), ' ') << "the inside stays as it was";
        }
        EXPECT_EQ(at(*image, 3, 3, 1), 0x1E);
        EXPECT_EQ(at(*image, 3, 5, 1), 0x07);
        // Column 9 and row 6 are the first cells past the frame, where a size that is one too
        // large would show.
        EXPECT_EQ(at(*image, 2, 9, 0), ' ');
        EXPECT_EQ(at(*image, 6, 3, 0), ' ');
    }
}

TEST(ScreenTest, RestoreScreenHandsTheBottomRowBack) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    tm.Run([&] {
        // Set before ConsoleStart, which picks up this attribute as the start colour. 0x2A occurs
        // nowhere else on the screen, so finding it on row 25 shows where the colour came from.
        platform::VideoMemory(0xB800)[(23 * 80) * 2 + 1] = 0x2A; // row 24, column 1
        ConsoleStart(lister->screen);
        HideCursor();
        SetUpScreen(lister->screen);
        ShowAt("last row", 25, 1, 0x17);
        RestoreScreen(lister->screen);
    });
    platform::Machine& m = tm.Last();
    // The screen has moved up by one row: the text written on row 25 now stands on row 24, and a
    // blank row in the start colour has come in below it.
    EXPECT_EQ(tm.Row(24), "last row");
    EXPECT_EQ(tm.Row(25), "");
    // ASSERT stops at the first wrong column instead of reporting up to 80 failures.
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(m.AttrAt(25, column), 0x2A) << column;
    EXPECT_EQ(m.AttrAt(23, 1), 0x17) << "the program's screen above stays";
    EXPECT_FALSE(m.CursorHidden());
    EXPECT_EQ(m.pc.cursorStart, 7);
    EXPECT_EQ(m.pc.cursorRow, 24);
    EXPECT_EQ(m.pc.cursorColumn, 1);
}

TEST(ScreenTest, NumbersAreRightAlignedAtTheConsoleCursor) {
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    tm.Run([&] {
        StartScreen(*lister);
        // The column comes first here, then the row. Numbers are padded to 5 characters, so 42
        // fills columns 15 to 19 with three blanks in front; 1234567 is longer than that and is
        // shown in full, growing to the right.
        ShowNumberAt(15, 14, 42);
        ShowNumberAt(30, 14, 1234567);
    });
    EXPECT_EQ(tm.Row(14).substr(14, 5), "   42");
    EXPECT_EQ(tm.Row(14).substr(29, 7), "1234567");
    // Column 17 is the last padding blank before 42, so the padding has to come out in the message
    // colour too.
    EXPECT_EQ(tm.Attr(14, 17), 0x17);
}

TEST(ScreenTest, CounterShowsEachNumberAsConvertedAfresh) {
    // Runs of one more (counted up from the text shown last, through every carry), jumps,
    // steps back, and numbers below one.
    const int32_t values[] = {1,     2,     9,     10,   11,   99,         100,        101,       9999, 10000,
                              99998, 99999, 100000, 100001, 7,    6,    -3,         -2,         -1,        0,
                              1,     2,     2147483646, 2147483647, -2147483647 - 1, -2147483647, 5, 6};
    TestMachine tm;
    auto lister = std::make_unique<Lister>();
    std::vector<std::string> shown;
    // All values are shown in one run and at one place, because each result may build on the text
    // before it; a fresh run for each value would never count up from an earlier one.
    tm.Run([&] {
        StartScreen(*lister);
        const uint8_t* video = platform::VideoMemory(0xB800);
        for (int32_t value : values) {
            ShowNumberAt(30, 14, value);
            // The text from column 30 up to the cursor.
            std::string text;
            // Reading stops at the cursor since a shorter number does not reach the end of a
            // longer one: after the 11 characters of -2147483647, the text for 5 is only 5 long.
            for (int column = 30; column < platform::WhereX(); ++column)
                text += static_cast<char>(video[(13 * 80 + column - 1) * 2]);
            shown.push_back(text);
        }
    });
    for (size_t i = 0; i < shown.size(); ++i) {
        char buffer[base::NumberTextRoom];
        // The expected text is converted from the value alone, with no memory of the number before
        // it, so a wrong carry such as 9999 to 10000 or 99999 to 100000 would differ from it.
        EXPECT_EQ(shown[i], base::NumberText(values[i], 5, buffer)) << values[i];
    }
}

} // namespace
