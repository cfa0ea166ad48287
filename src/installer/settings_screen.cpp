// The one-screen form: the nine values beside the values found in the file, and the
// one-line field editor that walks through them.
#include <algorithm>

#include "common/files/file_names.h"
#include "installer/installer.h"
#include "platform/key_codes.h"
#include "platform/pc.h"

namespace installer {

// Indexed by field number like FieldLabels, so both tables must keep the same order. The skipped
// rows 7, 10 and 13 hold the rules that DrawEditorScreen draws between the groups, so moving a
// field may mean moving a rule.
const uint8_t FieldRows[FieldCount] = {5, 6, 8, 9, 11, 12, 14, 15, 16};
const char* const FieldLabels[FieldCount] = {
    "Underlined: start:", "            stop:", "Start using Pica:", "Start using Elite:",
    "Before printing: ",  "After printing:  ",  "Page Control:    ", "Cols/Ln in Pica: ",
    "Cols/Ln in Elite:",
};

namespace {

constexpr uint8_t LineChar = 196;

bool Typeable(uint8_t c) { return c == ' ' || c == ',' || c == '/' || c == ';' || (c >= '0' && c <= '9'); }

// Paints from inst, not from editBuffer, so an abandoned edit vanishes from the screen and a
// stored one appears as StoreField left it.
void ShowStoredValue(const Installer& inst) {
    platform::SetTextAttr(NormalColours);
    platform::GotoXY(ValueColumn, FieldRows[inst.editor.currentField]);
    ShowFieldValue(inst, inst.editor.currentField);
}

// Leaves the current field without storing what was typed into it.
void ChangeField(Installer& inst, int field) {
    EditorState& editor = inst.editor;
    // Has to come before currentField moves: it repaints the row being left, where the typed text
    // would otherwise stay on screen.
    ShowStoredValue(inst);
    editor.currentField = static_cast<uint8_t>(field);
    editor.cursorPos = 1;
    editor.editBuffer = FieldText(inst, field);
    ShowInstructions(inst, field);
    ShowEditLine(editor);
}

// The cursor may stand beyond the text, so the gap is filled with spaces first: with "27" and the
// cursor at 5, three spaces bring the length to 5 before the character goes in there. The cursor
// then moves on by one, except at FieldWidth, where it stays.
void TypeCharacter(EditorState& editor, char c) {
    base::ShortString& buffer = editor.editBuffer;
    while (editor.cursorPos > buffer.Length()) buffer.Append(' ');
    if (editor.cursorPos == FieldWidth) {
        buffer.At(FieldWidth) = c; // the last position is always overwritten
    } else {
        if (editor.insertMode) Insert(std::string_view(&c, 1), buffer, editor.cursorPos);
        else buffer.At(editor.cursorPos) = c;
        ++editor.cursorPos;
    }
    ShowEditLine(editor);
}

// Takes the character at position away; a space at the end keeps the text's length.
void DeleteAt(EditorState& editor, int position) {
    Delete(editor.editBuffer, position, 1);
    editor.editBuffer.Append(' ');
    ShowEditLine(editor);
}

void ExtendedKey(Installer& inst) {
    EditorState& editor = inst.editor;
    switch (editor.lastKey) {
    case platform::kScanRight:
        if (editor.cursorPos < FieldWidth) {
            ++editor.cursorPos;
            ShowEditLine(editor);
        } else {
            common::ErrorBeep();
        }
        break;
    case platform::kScanLeft:
        if (editor.cursorPos > 1) {
            --editor.cursorPos;
            ShowEditLine(editor);
        } else {
            common::ErrorBeep();
        }
        break;
    case platform::kScanHome:
        editor.cursorPos = 1;
        ShowEditLine(editor);
        break;
    case platform::kScanEnd:
        // One past the last character, so that typing appends. Trailing spaces count as text,
        // including those DeleteAt adds; a text that fills the field leaves the cursor on its last
        // position.
        editor.cursorPos = static_cast<uint8_t>(std::min(editor.editBuffer.Length() + 1, FieldWidth));
        ShowEditLine(editor);
        break;
    // Adding FieldCount first keeps the remainder from going negative: from field 0, (0 + 9 - 1) %
    // 9 gives 8, the last field.
    case platform::kScanUp: ChangeField(inst, (editor.currentField + FieldCount - 1) % FieldCount); break;
    case platform::kScanDown: ChangeField(inst, (editor.currentField + 1) % FieldCount); break;
    case platform::kScanPgUp: ChangeField(inst, 0); break;
    // Field 6 is the first of the bottom group, not the last field.
    case platform::kScanPgDn: ChangeField(inst, 6); break;
    case platform::kScanIns: ToggleInsertMode(editor); break;
    case platform::kScanDel: DeleteAt(editor, editor.cursorPos); break;
    default: common::ErrorBeep(); break;
    }
}

// Reads keys for the current field until Esc, Enter or Ctrl+Enter.
void KeyLoop(Installer& inst) {
    // The arrow and page keys can change currentField inside this loop, so on return the caller
    // must work with the field it finds there.
    EditorState& editor = inst.editor;
    for (;;) {
        ReadEditorKey(editor);
        if (editor.extendedKey) {
            ExtendedKey(inst);
            continue;
        }
        uint8_t key = editor.lastKey;
        if (key == platform::kKeyEscape) {
            // EditSettings tests this before StoreField, so Esc drops the text being edited while
            // fields entered earlier stay stored.
            editor.quitRequested = true;
            return;
        }
        if (key == platform::kKeyEnter || key == platform::kKeyCtrlEnter) return;
        if (key == platform::kKeyBackspace) {
            if (editor.cursorPos > 1) {
                --editor.cursorPos;
                DeleteAt(editor, editor.cursorPos);
            } else {
                common::ErrorBeep();
            }
        } else if (Typeable(key)) {
            TypeCharacter(editor, static_cast<char>(key));
        } else {
            common::ErrorBeep();
        }
    }
}

} // namespace

// The older formats hold a leading run of the fields, 0 to 6 or 0 to 3. Field 4 of a
// FormatBefore200 file is therefore shown as dashes.
bool FormatHasField(common::SettingsFormat format, int field) {
    switch (format) {
    case common::SettingsFormat::FormatCurrent: return true;
    case common::SettingsFormat::Format200To210: return field <= 6;
    case common::SettingsFormat::FormatBefore200: return field <= 3;
    default: return false;
    }
}

void ReadEditorKey(EditorState& editor) {
    uint8_t key = platform::ReadKey();
    // The flag must travel with the code, because scan codes and characters share numbers: 75 is
    // the left arrow after a zero byte, but the letter K without one.
    editor.extendedKey = key == 0;
    editor.lastKey = editor.extendedKey ? platform::ReadKey() : key;
}

void ShowEditLine(const EditorState& editor) {
    int row = FieldRows[editor.currentField];
    platform::SetTextAttr(FieldColours);
    // Padding to the full width wipes what a longer text left behind. The cursor is placed
    // afterwards, because writing moves it.
    WriteAt(ValueColumn, row, PaddedTo(editor.editBuffer, FieldWidth));
    platform::GotoXY(ValueColumn - 1 + editor.cursorPos, row);
    platform::SetTextAttr(NormalColours);
}

// Can run in the middle of an edit, so the cursor and colour are put back. Both words are eight
// characters long, so each covers the other completely.
void ToggleInsertMode(EditorState& editor) {
    int column = platform::WhereX();
    int row = platform::WhereY();
    uint8_t attribute = platform::TextAttr();
    editor.insertMode = !editor.insertMode;
    platform::SetTextAttr(HighlightColours);
    WriteAt(72, 1, editor.insertMode ? "Insert  " : "Overtype");
    platform::SetTextAttr(attribute);
    platform::GotoXY(column, row);
}

void DrawEditorScreen(Installer& inst) {
    platform::SetTextAttr(NormalColours);
    CentreLine("TAVINST (Set printer for TAV 2.11+)", 1);
    WriteAt(1, 1, "<");
    WriteHighlighted("Esc");
    WriteText("> to quit");
    WriteAt(63, 1, "Ins/Ovr: ");

    WriteAt(1, 3, "Instruction:");
    WriteAt(ValueColumn, 3, "Present Data:");
    if (inst.fileFound) {
        // "In ", the name and ":" end at the screen's last column at the most.
        WriteAt(FoundColumn, 3,
                base::ShortString("In ") + common::FittedName(inst.settingsFileName, 80 - FoundColumn - 3) + ":");
    } else {
        base::ShortString rule = base::Repeated(static_cast<char>(LineChar), 3);
        WriteAt(FoundColumn, 3, rule + " No File " + rule);
    }

    base::ShortString longRule = base::Repeated(static_cast<char>(LineChar), 78);
    WriteAt(1, 4, longRule);
    WriteAt(1, 17, longRule);
    for (int row : {7, 10, 13}) {
        WriteAt(1, row, base::Repeated(static_cast<char>(LineChar), 19));
        WriteAt(ValueColumn, row, base::Repeated(static_cast<char>(LineChar), FieldWidth));
        WriteAt(FoundColumn, row, base::Repeated(static_cast<char>(LineChar), FieldWidth));
    }

    for (int field = 0; field < FieldCount; ++field) {
        WriteAt(1, FieldRows[field], FieldLabels[field]);
        platform::GotoXY(ValueColumn, FieldRows[field]);
        ShowFieldValue(inst, field);
        if (!inst.fileFound) continue;
        platform::GotoXY(FoundColumn, FieldRows[field]);
        // The same call fills both columns, told apart by the cursor position alone. Later edits
        // repaint ValueColumn, so this column keeps what inst held when the screen was drawn.
        if (FormatHasField(inst.fileFormat, field)) ShowFieldValue(inst, field);
        else WriteText("   ----   ");
    }

    // The mode word is painted through the toggle, so drawing the screen also flips insertMode:
    // false on entry means editing starts in Insert.
    ToggleInsertMode(inst.editor);

    static const char arrows[] = {27, 26, 24, 25};
    WriteAt(8, 25, "Use ");
    for (char arrow : arrows) {
        WriteHighlighted(base::ShortString(std::string_view(&arrow, 1)));
        WriteText(", ");
    }
    WriteHighlighted("Home");
    WriteText(", ");
    WriteHighlighted("End");
    WriteText(", ");
    WriteHighlighted("PgUp");
    WriteText(", & ");
    WriteHighlighted("PgDn");
    WriteText(" to move, ");
    WriteHighlighted("Ins");
    WriteText(" & ");
    WriteHighlighted("Del");
    WriteText(" to edit.");
}

void EditSettings(Installer& inst) {
    EditorState& editor = inst.editor;
    DrawEditorScreen(inst);
    editor.currentField = 0;
    editor.cursorPos = 1;
    editor.quitRequested = false;
    for (;;) {
        ShowInstructions(inst, editor.currentField);
        editor.editBuffer = FieldText(inst, editor.currentField);
        ShowEditLine(editor);
        KeyLoop(inst);
        editor.cursorPos = 1;
        ShowEditLine(editor);
        if (editor.quitRequested) return;
        inst.dataChanged = true;
        // Reached by Enter alone, with the field KeyLoop ended on. The value is then repainted
        // from inst before currentField advances, which wraps from 8 to 0, so the loop ends only
        // through Esc.
        StoreField(inst, editor.currentField);
        ShowStoredValue(inst);
        editor.currentField = static_cast<uint8_t>((editor.currentField + 1) % FieldCount);
    }
}

} // namespace installer
