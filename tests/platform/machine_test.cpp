// The emulated PC: console output, video services, ports, keyboard, Ctrl-Break, speaker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/number_text.h"

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/test_machine.h"

namespace platform {
namespace {

using testing::TestMachine;

// Runs small programs, given as lambdas, on an emulated text-mode PC and checks what they leave
// behind. Inside a run the free service functions act on the machine currently running. Afterwards
// the tests read the final screen, cursor and keyboard from Last() and the logged console text,
// port writes and tones from Recorded(). Adapter, options, typed keys and a planned Ctrl-Break
// have to be set before Run, because the program starts there. The closing tests check that
// services abort outside a run, and drive RunProgram directly with a front end that counts its
// calls.
TEST(Machine, StartsAsABlankDosScreenWithTheCursorOnTheLastRow) {
    TestMachine tm;
    int code = tm.Run([] {
        EXPECT_EQ(WhereX(), 1);
        EXPECT_EQ(WhereY(), 25);
        EXPECT_EQ(BiosVideoMode(), 3);
    });
    EXPECT_EQ(code, 0);
    // The three rows and three columns sample nine cells: the corners, the middles of the edges
    // and a cell near the centre.
    for (int row : {1, 13, 25})
        for (int column : {1, 40, 80}) {
            EXPECT_EQ(tm.Last().CharAt(row, column), ' ');
            EXPECT_EQ(tm.Attr(row, column), 0x07);
        }
}

// The same program writes to both possible segments, so a machine that mapped them to one buffer
// would let the 'Z' through.
TEST(Machine, VideoMemoryLivesAtTheAdaptersSegmentOnly) {
    struct Case {
        Adapter adapter;
        uint16_t own, other;
        uint8_t mode;
    };
    for (const Case& c : {Case{Adapter::Mono, 0xB000, 0xB800, 7}, Case{Adapter::Cga, 0xB800, 0xB000, 3},
                          Case{Adapter::EgaOrBetter, 0xB800, 0xB000, 3}}) {
        TestMachine tm;
        tm.setup.adapter = c.adapter;
        tm.Run([&] {
            EXPECT_EQ(BiosVideoMode(), c.mode);
            uint8_t* own = VideoMemory(c.own);
            // A cell takes two bytes, character then attribute, and a row holds 80 cells. Row 3,
            // column 5 is therefore at (2 * 80 + 4) * 2 = 328, with its attribute at 329.
            own[(2 * 80 + 4) * 2] = 'A'; // row 3, column 5
            own[(2 * 80 + 4) * 2 + 1] = 0x1E;
            VideoMemory(c.other)[0] = 'Z'; // nowhere to be seen
            // The writes above go through a plain pointer, which the machine cannot observe, so
            // the program has to report them.
            VideoWritten();
        });
        EXPECT_EQ(tm.Last().CharAt(3, 5), 'A');
        EXPECT_EQ(tm.Attr(3, 5), 0x1E);
        // Offset 0 of the other segment would be this corner cell if that memory were displayed.
        EXPECT_EQ(tm.Last().CharAt(1, 1), ' ');
        EXPECT_GT(tm.Last().link.videoChanges, 0u);
    }
}

TEST(Machine, EgaInformationChangesBhOnlyOnEgaOrBetter) {
    for (Adapter adapter : {Adapter::Mono, Adapter::Cga, Adapter::EgaOrBetter}) {
        TestMachine tm;
        tm.setup.adapter = adapter;
        uint8_t bh = 0;
        tm.Run([&] { bh = EgaInformation(0xFF); });
        // The value passed in is 0xFF, so getting 0xFF back means the register was left alone.
        // Comparing two booleans checks both directions: changed on EGA or better, unchanged on
        // the other two.
        EXPECT_EQ(bh != 0xFF, adapter == Adapter::EgaOrBetter);
    }
}

// Traced on row 5: "abc" fills columns 10 to 12, the backspace steps back to 12 and X replaces the
// c. The carriage return goes to column 1, where Y lands, leaving the cursor at column 2. A line
// feed keeps the column, so Z appears at column 2 of row 6.
TEST(Machine, ConsoleWritesAtTheCursorInTheTextAttribute) {
    TestMachine tm;
    tm.Run([] {
        GotoXY(10, 5);
        SetTextAttr(0x17);
        ConsoleWrite("abc\bX");
        ConsoleWrite("\rY");
        // Column 0, column 81 and row 26 lie just outside the 80 by 25 screen. A refused move
        // leaves the cursor where it was, which the two checks below confirm.
        GotoXY(0, 5);  // refused
        GotoXY(81, 5); // refused
        GotoXY(5, 26); // refused
        EXPECT_EQ(WhereX(), 2);
        EXPECT_EQ(WhereY(), 5);
        ConsoleWrite("\nZ");
    });
    EXPECT_EQ(tm.Row(5), "Y        abX");
    EXPECT_EQ(tm.Attr(5, 11), 0x17);
    EXPECT_EQ(tm.Attr(5, 1), 0x17);
    // The cursor passed over this cell without writing to it, so it keeps the start attribute.
    EXPECT_EQ(tm.Attr(5, 2), 0x07);
    EXPECT_EQ(tm.Row(6), " Z");
    // The log keeps the bytes as they were written, control characters included. Cursor moves
    // leave no trace in it.
    EXPECT_EQ(tm.Recorded().consoleLog, "abc\bX\rY\nZ");
}

// Two fresh machines get the same start, one using the pair of calls and the other the single
// call, and must end up alike.
TEST(Machine, ConsoleWriteAtIsGotoXYThenConsoleWrite) {
    struct Case {
        int column, row;
        const char* text;
    };
    // The places include the edges: "xy" at column 80 continues on the next row, and "12345" from
    // column 75 ends at 79, one short of the edge. For a refused place the text is still written,
    // at the old cursor.
    const Case cases[] = {
        {30, 14, "  123"}, {1, 1, "a"},   {76, 25, "wraps and scrolls"}, {80, 3, "xy"}, {75, 4, "12345"}, {74, 4, "12345"},
        {0, 5, "refused"}, {81, 5, "no"}, {5, 26, "no"},                 {10, 10, ""},
    };
    for (const Case& c : cases) {
        TestMachine separate;
        TestMachine together;
        auto run = [&](TestMachine& tm, bool oneCall) {
            tm.Run([&] {
                // A start away from the defaults makes a refused move visible: the text must then
                // begin at column 7 of row 9, in attribute 0x1E.
                GotoXY(7, 9);
                SetTextAttr(0x1E);
                if (oneCall) {
                    ConsoleWriteAt(c.column, c.row, c.text);
                } else {
                    GotoXY(c.column, c.row);
                    ConsoleWrite(c.text);
                }
            });
        };
        run(separate, false);
        run(together, true);
        const platform::Machine& a = separate.Last();
        const platform::Machine& b = together.Last();
        // 4000 bytes are the whole screen, 80 * 25 cells of two bytes, so attributes are compared
        // along with characters.
        EXPECT_EQ(std::memcmp(a.pc.video, b.pc.video, 4000), 0) << c.text;
        EXPECT_EQ(a.pc.cursorColumn, b.pc.cursorColumn) << c.text;
        EXPECT_EQ(a.pc.cursorRow, b.pc.cursorRow) << c.text;
        EXPECT_EQ(separate.Recorded().consoleLog, together.Recorded().consoleLog) << c.text;
    }
}

// A counter written after every listed line writes only the digits that moved; what can be
// seen after each write (cells, cursor, console log, video-change count) must be what writing
// the whole text gives, whatever else went on in between.
TEST(Machine, NumberWritesShowWhatTheWholeTextShows) {
    enum class Kind { Number, Attribute, Cover, Write, Move, Break };
    // One action of the script. An Attribute step carries the new attribute in value, and Cover
    // and Move use only the place.
    struct Step {
        Kind kind;
        int column = 0, row = 0;
        int32_t value = 0;
        int width = 5;
    };
    auto number = [](int column, int row, int32_t value, int width = 5) {
        return Step{Kind::Number, column, row, value, width};
    };
    std::vector<Step> steps;
    auto count = [&](int column, int row, int32_t from, int32_t to, int width = 5) {
        // The loop variable is 64 bits wide because one range ends at 2147483647, where
        // incrementing a 32-bit integer would overflow before the loop could stop.
        for (int64_t v = from; v <= to; ++v) steps.push_back(number(column, row, static_cast<int32_t>(v), width));
    };
    // Carries through every position, and past the width (the text grows).
    count(30, 14, 1, 12);
    count(30, 14, 98, 101);
    count(30, 14, 9998, 10001);
    // With a width of 5, 99999 still fits but 100000 needs six cells, so the text grows by one
    // column in the middle of a count.
    count(30, 14, 99998, 100001);
    count(30, 14, 999998, 1000001, 7);
    count(30, 14, 2147483645, 2147483647);
    // The smallest 32-bit value is written as a subtraction because 2147483648 on its own does not
    // fit an int.
    steps.push_back(number(30, 14, -2147483647 - 1));
    count(30, 14, -3, 2); // below one: a minus before the digits
    // Repeats, steps back and jumps.
    for (int32_t v : {2, 2, 1, 5, 6, 60, 59, 60}) steps.push_back(number(30, 14, v));
    // Between two counts: another place, another width, a change of colour, a direct write
    // over the counter's cells, a write at the cursor, a move of the cursor.
    steps.push_back(number(30, 14, 19));
    steps.push_back(number(46, 16, 20));
    steps.push_back(number(30, 14, 21));
    steps.push_back(number(30, 14, 22, 7));
    steps.push_back(number(30, 14, 23, 5));
    steps.push_back({Kind::Attribute, 0, 0, 0x1E});
    steps.push_back(number(30, 14, 24));
    // With width 5 the counter covers columns 30 to 34, so this overwrites its last cell. The next
    // number must put the right digit back.
    steps.push_back({Kind::Cover, 34, 14});
    steps.push_back(number(30, 14, 25));
    steps.push_back({Kind::Write});
    steps.push_back(number(30, 14, 26));
    steps.push_back({Kind::Move, 1, 1});
    count(30, 14, 27, 30);
    // Widths beyond the field's range, a place where the text wraps, refused places.
    count(30, 14, 8, 10, 20);
    count(30, 14, 8, 10, -3);
    // Five characters from column 76 end exactly in the last cell of the screen.
    count(76, 25, 98, 101);
    count(0, 5, 8, 10);
    count(30, 26, 8, 10);
    // The 8 and the 9 fit into column 80, while the 10 has its second digit on the next row.
    count(80, 1, 8, 10, 1);
    // Generated: mostly counting on, now and then a repeat or something else.
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so the script is the same on every
    // execution and a failing step number can be reproduced. The upper half of the seed is used
    // because the low bits of such generators repeat quickly. The unsigned multiplication wraps by
    // design.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    int32_t value = 0;
    for (int i = 0; i < 3000; ++i) {
        // Five of the 40 outcomes insert something, so about seven rounds in eight merely count
        // on. Every round then ends with the next number, which is what exposes a stale idea of
        // the screen.
        switch (next(40)) {
        // Columns 30 to 34 are the field of width 5, and 35 is the cell just past it.
        case 0: steps.push_back({Kind::Cover, 30 + static_cast<int>(next(6)), 14}); break;
        case 1: steps.push_back({Kind::Attribute, 0, 0, static_cast<int32_t>(next(256))}); break;
        case 2: value = static_cast<int32_t>(next(200000)) - 100; break;
        case 3: steps.push_back({Kind::Write}); break;
        case 4: steps.push_back(number(30, 14, value)); break; // the number before, again
        default: break;
        }
        steps.push_back(number(30, 14, ++value));
    }
    steps.push_back({Kind::Break});
    steps.push_back(number(30, 14, ++value)); // ends the run with ^C at the counter

    // What can be observed after a step. Storing the length of the log instead of a copy is
    // enough: if the final logs are equal and the lengths agree at every step, the logs agreed at
    // every step too.
    struct Seen {
        std::string cells;
        int column, row;
        uint64_t videoChanges;
        size_t logLength;
    };
    // Plays the whole script on a fresh machine, with the number service when counting is set and
    // otherwise with the full text as the reference. Both modes share one list of steps, so entry
    // i of both results belongs to the same step.
    auto run = [&](bool counting, std::vector<Seen>& seen, std::string& log) {
        TestMachine tm;
        tm.Run([&] {
            Machine& m = CurrentMachine();
            // Without the check the pending break near the end would just wait, and the last
            // number would not end the run.
            SetBreakCheck(true);
            SetTextAttr(0x17);
            for (const Step& step : steps) {
                switch (step.kind) {
                case Kind::Number:
                    if (counting) {
                        ConsoleWriteNumberAt(step.column, step.row, step.value, step.width);
                    } else {
                        char buffer[base::NumberTextRoom];
                        ConsoleWriteAt(step.column, step.row, base::NumberText(step.value, step.width, buffer));
                    }
                    break;
                case Kind::Attribute: SetTextAttr(static_cast<uint8_t>(step.value)); break;
                case Kind::Cover:
                    // Only the character byte changes here, the attribute stays. This bypasses the
                    // console, so the number service gets no call that tells it which cells were
                    // touched.
                    VideoMemory(0xB800)[((step.row - 1) * 80 + step.column - 1) * 2] = '#';
                    VideoWritten();
                    break;
                case Kind::Write: ConsoleWrite("x"); break;
                case Kind::Move: GotoXY(step.column, step.row); break;
                // Setting the flag does not end anything by itself. This step still completes and
                // is recorded, and the number after it meets the break.
                case Kind::Break: m.pc.breakPending = true; break;
                }
                // The explicit length is needed because video memory may contain zero bytes.
                seen.push_back({std::string(reinterpret_cast<const char*>(m.pc.video), 4000), m.pc.cursorColumn,
                                m.pc.cursorRow, m.link.videoChanges, testing::Hooks(m).consoleLog.size()});
            }
        });
        // The last number unwinds out of the loop before its state is recorded, so the state after
        // the ^C is added here.
        seen.push_back({std::string(reinterpret_cast<const char*>(tm.Last().pc.video), 4000), tm.Last().pc.cursorColumn,
                        tm.Last().pc.cursorRow, tm.Last().link.videoChanges, tm.Recorded().consoleLog.size()});
        log = tm.Recorded().consoleLog;
    };
    std::vector<Seen> counted, whole;
    std::string countedLog, wholeLog;
    run(true, counted, countedLog);
    run(false, whole, wholeLog);
    ASSERT_EQ(counted.size(), whole.size());
    // Completed steps add one entry each and the line after Run adds one more. The sizes match
    // only if exactly the last step was cut short.
    ASSERT_EQ(counted.size(), steps.size()) << "every step ran, the last one ended the run";
    for (size_t i = 0; i < counted.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ", value " + std::to_string(step.value));
        ASSERT_EQ(counted[i].cells, whole[i].cells);
        ASSERT_EQ(counted[i].column, whole[i].column);
        ASSERT_EQ(counted[i].row, whole[i].row);
        ASSERT_EQ(counted[i].videoChanges, whole[i].videoChanges);
        ASSERT_EQ(counted[i].logLength, whole[i].logLength);
    }
    EXPECT_EQ(countedLog, wholeLog);
    // Two equal logs could both lack the break, so its mark is looked for separately.
    EXPECT_NE(countedLog.find("^C"), std::string::npos);
}

TEST(Machine, ConsoleWrapsAtColumn80AndScrollsAtRow25) {
    TestMachine tm;
    tm.Run([] {
        GotoXY(1, 1);
        ConsoleWrite("top");
        GotoXY(78, 24);
        SetTextAttr(0x1F);
        ConsoleWrite("12345"); // 1-3 end row 24, 4-5 start row 25
        ConsoleWrite("\r\nlast");
        EXPECT_EQ(WhereY(), 25);
        EXPECT_EQ(WhereX(), 5);
    });
    // One scroll: "top" left the screen, row 24 holds what row 25 held.
    EXPECT_EQ(tm.Row(1), "");
    // Columns 78 to 80 of what was row 24, one row higher after the scroll.
    EXPECT_EQ(tm.Row(23).substr(77), "123");
    EXPECT_EQ(tm.Row(24), "45");
    EXPECT_EQ(tm.Row(25), "last");
    EXPECT_EQ(tm.Attr(25, 80), 0x1F); // the new row is blank in the text attribute
}

TEST(Machine, ScrollUpMovesOnlyTheWindowAndBlanksInTheAttribute) {
    TestMachine tm;
    tm.Run([] {
        for (int row = 1; row <= 4; ++row) {
            GotoXY(1, row);
            ConsoleWrite(std::string(10, static_cast<char>('a' + row - 1)));
        }
        // The arguments are the number of lines, then top row, left column, bottom row and right
        // column, then the attribute for the freed cells. In columns 3 to 6 row 2 receives the
        // c's, row 3 the d's, and row 4 becomes blank.
        ScrollUp(1, 2, 3, 4, 6, 0x4E); // rows 2-4, columns 3-6
        // Column 4 of row 3 held a 'c' before the scroll. Reading 'd' in 0x07 shows that
        // attributes move along with characters.
        GotoXY(4, 3);
        uint8_t character = 0, attribute = 0;
        ReadCharAttrAtCursor(character, attribute);
        EXPECT_EQ(character, 'd');
        EXPECT_EQ(attribute, 0x07);
    });
    EXPECT_EQ(tm.Row(1), "aaaaaaaaaa");
    EXPECT_EQ(tm.Row(2), "bbccccbbbb");
    EXPECT_EQ(tm.Row(3), "ccddddcccc");
    EXPECT_EQ(tm.Row(4), "dd    dddd");
    EXPECT_EQ(tm.Attr(4, 3), 0x4E);
    EXPECT_EQ(tm.Attr(4, 7), 0x07);
}

TEST(Machine, CursorTypeHidesWithBit5) {
    TestMachine tm;
    tm.Run([] { SetCursorType(0x20, 0); });
    EXPECT_TRUE(tm.Last().CursorHidden());
    // The same TestMachine is run again, and Last() then describes this newer run.
    tm.Run([] { SetCursorType(7, 10); });
    EXPECT_FALSE(tm.Last().CursorHidden());
    EXPECT_EQ(tm.Last().pc.cursorStart, 7);
    EXPECT_EQ(tm.Last().pc.cursorEnd, 10);
}

// Bit 3 of port 0x3DA is the vertical retrace flag, which programs poll in a loop. Since it flips
// on every read, waiting for either state ends after a read or two.
TEST(Machine, RetraceBitTogglesOnEveryReadAndPortWritesAreRecorded) {
    TestMachine tm;
    tm.Run([] {
        bool previous = (PortIn(0x3DA) & 0x08) != 0;
        for (int i = 0; i < 4; ++i) {
            bool now = (PortIn(0x3DA) & 0x08) != 0;
            EXPECT_NE(now, previous);
            previous = now;
        }
        PortOut(0x3D8, 0x05);
        PortOut(0x3D8, 0x2D);
    });
    ASSERT_EQ(tm.Recorded().portWrites.size(), 2u);
    EXPECT_EQ(tm.Recorded().portWrites[0].port, 0x3D8);
    EXPECT_EQ(tm.Recorded().portWrites[0].value, 0x05);
    EXPECT_EQ(tm.Recorded().portWrites[1].value, 0x2D);
}

TEST(Machine, KeysComeInOrderWithExtendedKeysAsZeroAndScanCode) {
    TestMachine tm;
    tm.Type("a");
    // An extended key arrives as two reads, a zero and then the scan code, so three keystrokes
    // give four bytes.
    tm.TypeExtended(75);
    tm.Type("\r");
    std::string got;
    tm.Run([&] {
        while (KeyPressed()) got += static_cast<char>(ReadKey());
        // Out of keys: reading gives Esc, looking says nothing waits.
        EXPECT_EQ(ReadKey(), 27);
        EXPECT_EQ(ReadKey(), 27);
        EXPECT_FALSE(KeyPressed());
    });
    // The length is given because the zero byte would otherwise end the string after the 'a'.
    EXPECT_EQ(got, std::string("a\0\x4B\r", 4));
}

TEST(Machine, InputEndsOnceTheScriptedKeysAreRead) {
    TestMachine tm;
    tm.Type("ab");
    tm.Run([] {
        EXPECT_FALSE(InputEnded());
        ReadKey();
        EXPECT_FALSE(InputEnded());
        ReadKey();
        EXPECT_TRUE(InputEnded());
    });
}

TEST(Machine, KeysAreForOneRunOnly) {
    TestMachine tm;
    tm.Type("x");
    tm.Run([] { EXPECT_EQ(ReadKey(), 'x'); });
    tm.Run([] { EXPECT_FALSE(KeyPressed()); });
}

// The break becomes pending during the first read and stays so until the check is on and a key or
// console service is called. Neither SetBreakCheck nor GotoXY ends the run, which is why the ^C
// appears at column 5 of row 10.
TEST(Machine, CtrlBreakEndsWith255AndCaretCAtTheNextKeyReadOrWrite) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"key read", [] { ReadKey(); }},
        {"key look", [] { KeyPressed(); }},
        {"console write", [] { ConsoleWrite("never shown"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        tm.Type("ab");
        tm.CtrlBreakAfterKeys(1);
        bool after = false;
        int code = tm.Run([&] {
            EXPECT_EQ(ReadKey(), 'a'); // the break arrives with this key, the check is still off
            SetBreakCheck(true);
            GotoXY(5, 10);
            c.act();
            // Reached only if the service returned, so the flag staying false proves that the run
            // was left from inside it.
            after = true;
        });
        EXPECT_EQ(code, 255);
        EXPECT_FALSE(after);
        EXPECT_EQ(tm.Row(10), "    ^C");
        EXPECT_EQ(tm.Last().pc.cursorRow, 11);
        EXPECT_EQ(tm.Last().pc.cursorColumn, 1);
        EXPECT_TRUE(tm.Last().pc.keyboard.empty()); // "b" was thrown away
    }
}

TEST(Machine, CtrlBreakWaitsWhileTheCheckIsOff) {
    TestMachine tm;
    tm.Type("ab");
    // Zero keys means that the break is pending before the first read.
    tm.CtrlBreakAfterKeys(0);
    std::string got;
    int code = tm.Run([&] {
        got += static_cast<char>(ReadKey());
        got += static_cast<char>(ReadKey());
        ConsoleWrite("ok");
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(got, "ab");
}

// Time moves only through Delay. A new Sound closes the running tone, so 1760 Hz lasts from 1000
// to 1010 and 440 Hz from 1010 to 1040. After 5 ms of silence the last tone starts at 1045, and
// the end of the run closes it at 1145.
TEST(Machine, TonesAreRecordedOnTheVirtualClock) {
    TestMachine tm;
    tm.options.startMs = 1000;
    tm.Run([] {
        Sound(1760);
        Delay(10);
        Sound(440);
        Delay(30);
        NoSound();
        Delay(5);
        Sound(456); // left sounding: the end of the program stops it
        Delay(100);
    });
    const auto& tones = tm.Recorded().tones;
    ASSERT_EQ(tones.size(), 3u);
    struct Expected {
        uint16_t hz;
        uint64_t start, duration;
    };
    const Expected expected[] = {{1760, 1000, 10}, {440, 1010, 30}, {456, 1045, 100}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].frequency, expected[i].hz) << i;
        EXPECT_EQ(tones[i].startMs, expected[i].start) << i;
        EXPECT_EQ(tones[i].durationMs, expected[i].duration) << i;
    }
    EXPECT_EQ(tm.Last().pc.soundingHz, 0);
    EXPECT_EQ(tm.Last().pc.clockMs, 1145u);
}

TEST(Machine, EndProgramUnwindsToRunProgramWithTheCode) {
    TestMachine tm;
    bool unwound = false;
    // Its destructor records that the stack was unwound. Ending the process directly would skip
    // such cleanup.
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    };
    int code = tm.Run([&] {
        Guard guard{unwound};
        EndProgram(7);
    });
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(unwound);
}

TEST(Machine, OutOfMemoryIsReportedAsALastResort) {
    TestMachine tm;
    int code = tm.Run([] {
        GotoXY(3, 2);
        ConsoleWrite("x");
        throw std::bad_alloc();
    });
    EXPECT_EQ(code, 203);
    // The program stopped in the middle of row 2, and the message starts on a row of its own.
    EXPECT_EQ(tm.Row(3), "Out of memory");
}

// No machine answers outside a program run: a service called there is a programming error
// that stops the process, before any run and after one has ended alike.
TEST(MachineDeathTest, ServicesOutsideARunAbort) {
    // The statement runs in a child process, so the abort does not take the test program down. The
    // text is matched against the child's error output.
    EXPECT_DEATH(WhereX(), "outside RunProgram");
    EXPECT_DEATH(ConsoleWrite("x"), "outside RunProgram");
    TestMachine tm;
    EXPECT_EQ(tm.Run([] { EXPECT_EQ(WhereX(), 1); }), 0);
    EXPECT_DEATH(KeyPressed(), "outside RunProgram");
}

// A front end that counts what the machine asks of it.
struct CountingFrontEnd : FrontEnd {
    int refreshes = 0, forcedRefreshes = 0, fetches = 0, waits = 0, bells = 0, finishes = 0;
    std::string keys; // handed out on the first wait
    void Refresh(const Machine&, bool force) override {
        ++refreshes;
        if (force) ++forcedRefreshes;
    }
    bool FetchKeys(Machine& machine, bool wait) override {
        ++fetches;
        if (!wait) return true;
        ++waits;
        // False tells the machine that input is over. The keys are cleared after being handed out,
        // so a second wait ends up here.
        if (keys.empty()) return false;
        for (char k : keys) machine.pc.keyboard.push_back(static_cast<uint8_t>(k));
        keys.clear();
        return true;
    }
    void Bell() override { ++bells; }
    void Finish(const Machine&) override { ++finishes; }
};

TEST(Machine, FrontEndIsAskedForKeysBeforeAWaitAndRarelyWhenOnlyLooking) {
    Machine machine;
    CountingFrontEnd front;
    front.keys = "q";
    // The machine keeps only a pointer, so the front end has to live until RunProgram returns.
    machine.link.frontEnd = &front;
    int code = RunProgram(machine, [&] {
        EXPECT_EQ(ReadKey(), 'q');
        // The buffer was empty, so the machine had to wait, and it brought the display up to date
        // once before doing so.
        EXPECT_EQ(front.forcedRefreshes, 1);
        int fetchesBefore = front.fetches;
        for (int i = 0; i < 100000; ++i) KeyPressed();
        // A tight loop of looks reaches the front end only now and then.
        EXPECT_GE(front.fetches, fetchesBefore + 1);
        // The limit is fewer than 1000 fetches for 100000 looks.
        EXPECT_LT(front.fetches - fetchesBefore, 100000 / 100);
        EXPECT_EQ(ReadKey(), 27); // the front end has no more keys
        Sound(1760);
        Sound(440);
        NoSound();
        Sound(362);
        EXPECT_EQ(front.bells, 2); // one per sound, not per change of pitch
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(front.finishes, 1);
}

} // namespace
} // namespace platform
