// The settings form and its field editor. The runs stop when the editor returns, so the
// screen is the form as the user left it.
#include <vector>

#include "support/test_support.h"

using namespace installer_test;

namespace {

// Tests queue their keys first and then call Edit, which plays them through the real start-up
// steps and the editor. Afterwards they look at the last screen through tm and at the resulting
// state through inst. Queued keys have to end with Esc, which is what makes the editor return.
class EditorTest : public InstallerTest {
protected:
    Installer inst;

    // Runs the installer up to the end of the editor.
    int Edit() {
        // Starting from a fresh Installer lets one test call Edit several times without settings,
        // insert mode or current field carrying over.
        inst = Installer{};
        return tm.Run([this] {
            InitInstaller(inst);
            FindSettingsFile(inst);
            EditSettings(inst);
        });
    }
    // Screen columns count from 1 and string positions from 0, hence the subtraction.
    std::string FieldOnScreen(int row) { return tm.Last().RowText(row).substr(ValueColumn - 1, FieldWidth); }
    // The text must not be longer than FieldWidth, because the number of spaces is an unsigned
    // difference.
    std::string Padded(const std::string& text) const { return text + std::string(FieldWidth - text.size(), ' '); }
};

// The instruction rows shared by the code fields. Row 20 is missing here because its wording
// changes with the field.
std::string CodeRow19() { return Line({{10, "Enter the ASCII numbers (numbers not characters) of the print"}}); }
std::string CodeRow22() { return Line({{9, "Enter up to 7 numbers, separated by comma, space, or slash (/)."}}); }
std::string CodeRow23() { return Line({{17, "Then press <CR> (\x11\xc4\xd9) to enter them as data."}}); }

} // namespace

TEST_F(EditorTest, FormShowsLabelsRulesAndTheMissingFile) {
    tm.Type("\x1b");
    Edit();
    EXPECT_EQ(tm.Row(1), Line({{1, "<Esc> to quit"}, {24, "TAVINST (Set printer for TAV 2.11+)"}, {63, "Ins/Ovr: Insert"}}));
    // Column 2 lies inside "<Esc>", and column 72 is the first letter of the mode word: 63 plus
    // the nine characters of "Ins/Ovr: ".
    EXPECT_EQ(tm.Attr(1, 2), HighlightColours);
    EXPECT_EQ(tm.Attr(1, 72), HighlightColours);
    EXPECT_EQ(tm.Row(3), Line({{1, "Instruction:"}, {22, "Present Data:"}, {52, "\xc4\xc4\xc4 No File \xc4\xc4\xc4"}}));
    EXPECT_EQ(tm.Row(4), std::string(78, '\xc4'));
    EXPECT_EQ(tm.Row(10), std::string(19, '\xc4') + "  " + std::string(27, '\xc4') + "   " + std::string(27, '\xc4'));
    for (int field = 0; field < FieldCount; ++field) {
        int row = FieldRows[field];
        EXPECT_EQ(tm.Row(row).substr(0, 20).find(FieldLabels[field]), 0u) << row;
        EXPECT_EQ(tm.Last().CharAt(row, FoundColumn), ' ') << "no found value without a file, row " << row;
    }
    EXPECT_EQ(FieldOnScreen(5), Padded("")); // the editor's own line, in field colours
    EXPECT_EQ(tm.Attr(5, ValueColumn), FieldColours);
    // A code field of length 0 reads "[Nothing]" in the form, but is an empty line while it is
    // being edited, as row 5 shows.
    EXPECT_EQ(FieldOnScreen(6), Padded("[Nothing]"));
    // Without a file the form falls back on built-in values: 12 for page control and 95 for the
    // Elite columns.
    EXPECT_EQ(FieldOnScreen(14), Padded("12 [Form Feed]"));
    EXPECT_EQ(FieldOnScreen(16), Padded("95"));
    EXPECT_EQ(tm.Row(25), std::string(7, ' ') + "Use \x1b, \x1a, \x18, \x19, Home, End, PgUp, & PgDn to move, Ins & Del to edit.");
    // Seven spaces and "Use " fill columns 1 to 11, so the first arrow stands in column 12 and the
    // comma after it in column 13.
    EXPECT_EQ(tm.Attr(25, 12), HighlightColours); // an arrow
    EXPECT_EQ(tm.Attr(25, 13), NormalColours);
}

struct FoundCase {
    const char* name;
    std::string bytes;
    int lastFoundField; // fields after it show "   ----   "
};

// Each case writes a TAV.PRN with a different layout and checks how many of the nine fields the
// found column can fill.
class FoundColumnTest : public EditorTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(FoundColumnTest, ShowsTheFieldsTheLayoutHas) {
    tm.WriteFile("TAV.PRN", GetParam().bytes);
    tm.Type(" \x1b");
    Edit();
    EXPECT_EQ(tm.Row(3).substr(FoundColumn - 1), "In TAV.PRN:");
    for (int field = 0; field < FieldCount; ++field) {
        std::string found = tm.Last().RowText(FieldRows[field]).substr(FoundColumn - 1, FieldWidth);
        // With -1 this branch is taken for every field, so a file that is not recognised shows
        // dashes throughout.
        if (field > GetParam().lastFoundField) EXPECT_EQ(found, Padded("   ----   ")) << field;
        else if (field == 0) EXPECT_EQ(found, Padded("[Nothing]")); // the editor covers the present value
        else EXPECT_EQ(found, FieldOnScreen(FieldRows[field])) << field;
    }
}

// The 72-byte file ends its known fields at page control, leaving both column counts as dashes.
// The 28-byte one supplies the first four code fields only.
INSTANTIATE_TEST_SUITE_P(Layouts, FoundColumnTest,
                         ::testing::Values(FoundCase{"Current", Record(EmptyCodes(), 66, 80, 96), 8},
                                           FoundCase{"From200To210", std::string(72, '\0'), 6},
                                           FoundCase{"Before200", std::string(28, '\0'), 3},
                                           FoundCase{"Foreign", "x", -1}),
                         [](const ::testing::TestParamInfo<FoundCase>& p) { return std::string(p.param.name); });

TEST_F(EditorTest, CurrentFileValuesAppearInBothColumns) {
    tm.WriteFile("TAV.PRN", Record(Code({27, 45, 1}) + std::string(40, '\xff'), 66, 80, 0));
    tm.Type("\x1b");
    Edit();
    EXPECT_EQ(tm.Row(5).substr(FoundColumn - 1), " 27  45   1");
    // A page control of 66 is marked as the default, whereas a column count of 0 is shown as a
    // plain 0 and not taken for a missing value.
    EXPECT_EQ(tm.Row(14), Line({{1, "Page Control:"}, {22, "66 lines/page [Default]"}, {52, "66 lines/page [Default]"}}));
    EXPECT_EQ(tm.Row(16), Line({{1, "Cols/Ln in Elite:"}, {22, "0"}, {52, "0"}}));
}

TEST_F(EditorTest, InsertIndicatorToggles) {
    for (int presses : {0, 1, 2}) {
        // The presses are queued anew for each run, since Edit starts again in insert mode.
        for (int i = 0; i < presses; ++i) Keys({Ins});
        tm.Type("\x1b");
        Edit();
        // "Insert" is padded to the eight letters of "Overtype"; otherwise toggling back would
        // leave "pe" on the screen.
        EXPECT_EQ(tm.Last().RowText(1).substr(71, 8), presses == 1 ? "Overtype" : "Insert  ") << presses;
        EXPECT_EQ(inst.editor.insertMode, presses != 1);
    }
}

// Keys typed into the empty first field, then Esc; the field editor's line as shown.
struct TypingCase {
    const char* name;
    std::vector<int> keys; // a negative number is an extended key
    std::string shown;
};

class TypingTest : public EditorTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, EditsTheLine) {
    for (int key : GetParam().keys) {
        // The sign only marks the kind of key in the table; the scan code sent is the positive
        // value.
        if (key < 0) tm.TypeExtended(static_cast<uint8_t>(-key));
        else tm.Type(std::string(1, static_cast<char>(key)));
    }
    tm.Type("\x1b");
    EXPECT_EQ(Edit(), 0);
    EXPECT_EQ(FieldOnScreen(5), Padded(GetParam().shown));
    // The last column of the field must keep the field colours even when the text is shorter.
    EXPECT_EQ(tm.Attr(5, ValueColumn + FieldWidth - 1), FieldColours);
    EXPECT_EQ(tm.Recorded().tones.size(), 0u) << "no key here is refused";
    EXPECT_EQ(inst.settings.underlineStart.length, 0) << "Esc stores nothing";
}

std::vector<int> Chars(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }
// Takes the first list by value and appends to that copy, so a case can be put together from typed
// text and extended keys in order.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Exactly as long as the field is wide, so one more character meets the right-hand limit.
const std::string k27 = "123456789012345678901234567";

// Cursor positions run from 1 to 27. InsertMovesTheRestRight types 245, goes to position 2 and
// inserts "7,", giving 27,45. DelKeepsTheLength removes the 2 from 12345 and gets a space at the
// end, so the length stays 5, End goes to position 6 and the 9 gives "1345 9". On a full line the
// cursor stays at 27, so 8 and then 9 both land on the last character.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypingTest,
    ::testing::Values(
        TypingCase{"TypedBeyondTheEndPadsWithSpaces", {-Right, -Right, -Right, -Right, '1'}, "    1"},
        TypingCase{"SeparatorsAndDigits", Chars("27, 45/1;3"), "27, 45/1;3"},
        TypingCase{"InsertMovesTheRestRight", Chars("245") + std::vector<int>{-Home, -Right} + Chars("7,"), "27,45"},
        TypingCase{"OvertypeReplaces", std::vector<int>{-Ins} + Chars("245") + std::vector<int>{-Home} + Chars("1"), "145"},
        TypingCase{"InsertIntoAFullLineDropsTheLast", Chars(k27) + std::vector<int>{-Home} + Chars("9"),
                   "9" + k27.substr(0, 26)},
        TypingCase{"PositionTwentySevenAlwaysReplacesTheLast", Chars(k27 + "89"), k27.substr(0, 26) + "9"},
        TypingCase{"EndStopsAtTwentySeven", Chars(k27) + std::vector<int>{-Home, -End} + Chars("0"),
                   k27.substr(0, 26) + "0"},
        // In overtype mode typing leaves no space at the end, so End shows the length.
        TypingCase{"DelKeepsTheLength",
                   std::vector<int>{-Ins} + Chars("12345") + std::vector<int>{-Home, -Right, -Del, -End} + Chars("9"),
                   "1345 9"},
        TypingCase{"DelBeyondTheEndAddsASpace",
                   std::vector<int>{-Ins} + Chars("12") + std::vector<int>{-Right, -Del, -End} + Chars("9"), "12 9"},
        TypingCase{"BackspaceKeepsTheLength", std::vector<int>{-Ins} + Chars("123\b") + std::vector<int>{-End} + Chars("9"),
                   "12 9"},
        TypingCase{"HomeThenType", Chars("45") + std::vector<int>{-Home} + Chars("27 "), "27 45"}),
    [](const ::testing::TestParamInfo<TypingCase>& p) { return std::string(p.param.name); });

struct RefusedCase {
    const char* name;
    std::vector<int> keys;
    std::string shown;
};

class RefusedKeyTest : public EditorTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each case holds exactly one refused key among accepted ones. The characters typed after it show
// that neither the text nor the cursor was disturbed.
TEST_P(RefusedKeyTest, BeepsAndChangesNothing) {
    for (int key : GetParam().keys) {
        if (key < 0) tm.TypeExtended(static_cast<uint8_t>(-key));
        else tm.Type(std::string(1, static_cast<char>(key)));
    }
    tm.Type("\x1b");
    Edit();
    const auto& tones = tm.Recorded().tones;
    // One refusal makes three tones, so any other count means that a good key was refused or a bad
    // one accepted. The check is fatal because the lines below index the list.
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].frequency, 1760);
    EXPECT_EQ(tones[0].durationMs, 10u);
    EXPECT_EQ(tones[1].frequency, 440);
    EXPECT_EQ(tones[1].durationMs, 30u);
    EXPECT_EQ(tones[2].frequency, 1760);
    EXPECT_EQ(tones[2].durationMs, 15u);
    // The speaker has to be silent once the beep is over.
    EXPECT_EQ(tm.Last().pc.soundingHz, 0);
    EXPECT_EQ(FieldOnScreen(5), Padded(GetParam().shown));
}

// In LeftAtTheStart the cursor stays on position 1 after the refused key, so the 2 goes in before
// the 1 and gives 21. In RightAtTheEnd the 0 replaces the 27th character. Ctrl-C is refused like a
// letter and does not end the program.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedKeyTest,
    ::testing::Values(RefusedCase{"LeftAtTheStart", {'1', -Home, -Left, '2'}, "21"},
                      RefusedCase{"RightAtTheEnd", Chars(k27) + std::vector<int>{-Right} + Chars("0"),
                                  k27.substr(0, 26) + "0"},
                      RefusedCase{"BackspaceAtTheStart", {'\b', '1'}, "1"},
                      RefusedCase{"Letter", {'1', 'a', '2'}, "12"},
                      RefusedCase{"FunctionKey", {'1', -F1, '2'}, "12"},
                      RefusedCase{"CtrlC", {'1', 3, '2'}, "12"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

struct MoveCase {
    const char* name;
    std::vector<Scan> keys;
    int field;
};

class FieldMoveTest : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

// Leaving a field with a movement key does not confirm it: the 27 typed here must reach neither
// the settings nor dataChanged.
TEST_P(FieldMoveTest, GoesToTheFieldAndDropsTheTypedText) {
    tm.Type("27");
    Keys(GetParam().keys);
    tm.Type("\x1b");
    Edit();
    EXPECT_EQ(inst.editor.currentField, GetParam().field);
    EXPECT_EQ(tm.Attr(FieldRows[GetParam().field], ValueColumn), FieldColours);
    // When the move ends on field 0 the editor is on row 5 again, so the form's "[Nothing]" in
    // normal colours is expected only for the other fields.
    if (GetParam().field != 0) {
        EXPECT_EQ(FieldOnScreen(5), Padded("[Nothing]"));
        EXPECT_EQ(tm.Attr(5, ValueColumn), NormalColours);
    }
    EXPECT_EQ(inst.settings.underlineStart.length, 0);
    EXPECT_FALSE(inst.dataChanged);
}

// Up and Down wrap round at the ends of the nine fields. PgDn goes from a code field to page
// control, field 6, and PgUp goes back to field 0.
INSTANTIATE_TEST_SUITE_P(Moves, FieldMoveTest,
                         ::testing::Values(MoveCase{"UpFromTheFirstToTheLast", {Up}, 8},
                                           MoveCase{"DownFromTheLastToTheFirst", {Up, Down}, 0},
                                           MoveCase{"Down", {Down}, 1},
                                           MoveCase{"PgDnToPageControl", {PgDn}, 6},
                                           MoveCase{"PgUpToTheFirst", {PgDn, PgUp}, 0}),
                         [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

TEST_F(EditorTest, EnterStoresAndMovesOn) {
    tm.Type("27,45\r");
    // Enter has already moved on to field 1, so seven steps down reach field 8.
    Keys({Down, Down, Down, Down, Down, Down, Down}); // to the last field
    tm.Type("\r45\x1b"); // Enter wraps round to the first field; Esc drops the 45
    Edit();
    EXPECT_TRUE(inst.dataChanged);
    EXPECT_EQ(inst.settings.underlineStart.length, 2);
    EXPECT_EQ(inst.settings.underlineStart.codes[1], 45);
    EXPECT_EQ(inst.settings.eliteColumns, 95) << "Enter on an unchanged number keeps it";
    EXPECT_EQ(inst.editor.currentField, 0);
    // Coming back to the field loads the stored codes as " 27  45" with the cursor at the start.
    // The 45 is inserted in front of that text.
    EXPECT_EQ(FieldOnScreen(5), Padded("45 27  45")); // the unconfirmed text stays in view
    EXPECT_EQ(tm.Attr(5, ValueColumn), FieldColours);
    EXPECT_EQ(FieldOnScreen(16), Padded("95"));
    EXPECT_EQ(tm.Attr(16, ValueColumn), NormalColours);
}

TEST_F(EditorTest, CtrlEnterConfirmsLikeEnter) {
    // Each \n stores its line and moves down one field, so the run ends on field 2 with two fields
    // filled.
    tm.Type("27,45\n18\n\x1b");
    Edit();
    EXPECT_TRUE(inst.dataChanged);
    EXPECT_EQ(inst.settings.underlineStart.length, 2);
    EXPECT_EQ(inst.settings.underlineStop.length, 1);
    EXPECT_EQ(inst.settings.underlineStop.codes[0], 18);
    EXPECT_EQ(inst.editor.currentField, 2);
    EXPECT_EQ(tm.Recorded().tones.size(), 0u);
}

TEST_F(EditorTest, StoredValueIsShownAsDisplayText) {
    tm.Type("27,45\r");
    // PgDn opens page control with "12" in the editor. The two Dels take out both digits, as the
    // new number would otherwise be inserted in front of them.
    Keys({PgDn, Del, Del});
    // 300 is stored as 300 - 256 = 44, and the form shows the stored value rather than the typed
    // one. The second Enter confirms the next field unchanged.
    tm.Type("300\r\r\x1b");
    Edit();
    EXPECT_EQ(FieldOnScreen(5), Padded(" 27  45"));
    EXPECT_EQ(FieldOnScreen(14), Padded("44 lines/page"));
    EXPECT_EQ(tm.Attr(14, ValueColumn), NormalColours);
}

TEST_F(EditorTest, InstructionRowsForTheFirstCodeField) {
    tm.Type("\x1b");
    Edit();
    EXPECT_EQ(tm.Row(19), CodeRow19());
    // Column 34 is the opening bracket and column 35 the first letter of "numbers", so the
    // highlight must begin inside the bracket.
    EXPECT_EQ(tm.Attr(19, 34), NormalColours);
    EXPECT_EQ(tm.Attr(19, 35), HighlightColours);
    EXPECT_EQ(tm.Row(20), Line({{13, "control symbols your printer needs to start underlining."}}));
    // Column 50 is the space before "start" and column 55 its last letter; the word that tells the
    // fields apart is highlighted.
    EXPECT_EQ(tm.Attr(20, 50), NormalColours);
    EXPECT_EQ(tm.Attr(20, 55), HighlightColours);
    EXPECT_EQ(tm.Row(22), CodeRow22());
    EXPECT_EQ(tm.Row(23), CodeRow23());
    // Column 34 holds the first character of the Enter key symbol.
    EXPECT_EQ(tm.Attr(23, 34), HighlightColours);
}

namespace {
// Counts how often a text occurs in the output log. Redrawing an unchanged row leaves the same
// screen behind, so only the log can reveal it.
size_t Count(const std::string& log, const std::string& text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}
} // namespace

TEST_F(EditorTest, MovingBetweenCodeFieldsRewritesOnlyRowTwenty) {
    Keys({Down, Down});
    tm.Type("\x1b");
    Edit();
    // One drawing for the first field and none for the two moves: rows 19, 22 and 23 are the same
    // for every code field and may stay.
    EXPECT_EQ(Count(Log(), "Enter the ASCII numbers"), 1u);
    EXPECT_EQ(Count(Log(), "Enter up to "), 1u);
    EXPECT_EQ(tm.Row(19), CodeRow19());
    EXPECT_EQ(tm.Row(20), Line({{6, "control symbols your printer needs to stop elite and start PICA print."}}));
    EXPECT_EQ(tm.Row(23), CodeRow23());
}

TEST_F(EditorTest, BackFromANumberFieldDrawsTheCodeInstructionsInFull) {
    // Page control is field 6, so Up from there lands on field 5, a code field.
    Keys({PgDn, Up});
    tm.Type("\x1b");
    Edit();
    // The number field has replaced the shared rows, so they must be written a second time.
    // Updating row 20 alone would leave number instructions around it.
    EXPECT_EQ(Count(Log(), "Enter the ASCII numbers"), 2u);
    EXPECT_EQ(tm.Row(19), CodeRow19());
    EXPECT_EQ(tm.Row(20), Line({{14, "control symbols to reset your printer after printing."}}));
    EXPECT_EQ(tm.Row(22), CodeRow22());
}

TEST_F(EditorTest, NumberFieldInstructions) {
    struct Case {
        std::vector<Scan> keys;
        std::string row19, row20;
    };
    const Case cases[] = {
        {{PgDn},
         Line({{6, "If Character #12 makes your printer feed out a fresh page, enter 12"}}),
         Line({{5, "Otherwise, enter the number of lines you get on a page, (66 is common)"}})},
        {{PgDn, Down}, Line({{9, "Enter the number of columns your printer puts on a line in Pica"}}), ""},
        {{Up}, Line({{9, "Enter the number of columns your printer puts on a line in Elite"}}), ""},
    };
    // Every run begins on field 0, so the code instructions are on the screen before the keys lead
    // to fields 6, 7 and 8 in turn.
    for (const Case& c : cases) {
        Keys(c.keys);
        tm.Type("\x1b");
        Edit();
        EXPECT_EQ(tm.Row(19), c.row19);
        EXPECT_EQ(tm.Row(20), c.row20);
        // Empty rows here prove that the longer code instructions were cleared and not just partly
        // overwritten.
        EXPECT_EQ(tm.Row(21), "");
        EXPECT_EQ(tm.Row(22), Line({{11, "Type a number.  Then press <CR> (\x11\xc4\xd9) to enter it as data."}}));
        EXPECT_EQ(tm.Row(23), "");
        // The flag stays set on a number field, so that the next code field draws all its rows and
        // not only row 20.
        EXPECT_TRUE(inst.showFullInstructions);
    }
}
