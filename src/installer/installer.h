// The printer-settings installer: finds TAV.PRN, shows and edits its values, writes it back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/settings/printer_settings.h"
#include "common/sound/tones.h"
#include "base/short_string.h"
#include "common/usage/usage_request.h"

namespace installer {

/// Runs the installer on the current machine; never returns, the run ends through EndProgram.
void InstallerMain();
extern const common::ProgramUsage InstallerUsage; // what --help prints

// Colour roles of the installer's screen (text colour on background colour).
constexpr uint8_t NormalColours = 0x17;    // light grey on blue
constexpr uint8_t HighlightColours = 0x1E; // yellow on blue
constexpr uint8_t FieldColours = 0x71;     // blue on light grey
constexpr uint8_t WarningColours = 0x9E;   // blinking yellow on blue

constexpr int FieldCount = 9;   // six codes, then pageControl, picaColumns, eliteColumns
constexpr int FieldWidth = 27;  // seven codes of three columns and six separators
constexpr int ValueColumn = 22; // present value and the field editor
constexpr int FoundColumn = 52; // the value found in the file

// The field editor's state; lives while the form is being edited.
struct EditorState {
    uint8_t currentField = 0;
    base::ShortString editBuffer{FieldWidth};
    uint8_t cursorPos = 1;
    bool insertMode = false;
    bool quitRequested = false;
    uint8_t lastKey = 0;
    bool extendedKey = false;
};

enum class KeptFile : uint8_t { None, Shipped, WriteProtected };

// The installer's program-wide state: one instance per run, passed by reference.
struct Installer {
    common::PrinterSettings settings;
    base::ShortString settingsFileName{"TAV.PRN", 79};
    bool fileFound = false;
    // The file found is kept as it is (the shipped one, or one that cannot be written): a
    // save makes a new TAV.PRN in the current directory.
    KeptFile keptFile = KeptFile::None;
    bool saveRefused = false; // the file found is the shipped one and stands in the current directory
    common::SettingsFormat fileFormat = common::SettingsFormat::FormatNone;
    bool dataChanged = false;
    uint8_t startAttr = 0x07;
    bool showFullInstructions = true;
    base::ShortString enterKeySign{3};
    EditorState editor;
};

// --- Program flow (installer_flow.cpp)
void InitInstaller(Installer& inst);
void FindSettingsFile(Installer& inst); // may end the program (Esc at the warning, unreadable file)
// Shows the warning for an old or foreign file; true when the user chose to exit.
bool ShowWarning(Installer& inst);
void AskToSave(Installer& inst);
void SaveSettings(Installer& inst);
void ReportIgnored(const Installer& inst);
void ReportNothingChanged();
[[noreturn]] void RestoreScreenAndEnd(const Installer& inst);

// --- Screen helpers (installer_screen.cpp)
void ClearScreen();                              // whole screen blank in the current colours
void WriteText(const base::ShortString& text);   // at the cursor, clipped at the screen's edge
void WriteText(const char* text);
void WriteAt(int column, int row, const base::ShortString& text);
void WriteAt(int column, int row, const char* text);
void WriteHighlighted(const base::ShortString& text); // in HighlightColours, then NormalColours again
void BlankRows(int firstRow, int lastRow);
void CentreLine(const base::ShortString& text, int row);
base::ShortString PaddedTo(const base::ShortString& text, int width); // spaces added at the end

// --- The settings form (settings_screen.cpp)
extern const uint8_t FieldRows[FieldCount];
extern const char* const FieldLabels[FieldCount];
void EditSettings(Installer& inst);
void DrawEditorScreen(Installer& inst);
void ReadEditorKey(EditorState& editor);
void ShowEditLine(const EditorState& editor);
void ToggleInsertMode(EditorState& editor);
// Whether the layout of the file found holds the field (for the column of found values).
bool FormatHasField(common::SettingsFormat format, int field);

// --- Codes and numbers (code_entry.cpp)
base::ShortString FieldText(const Installer& inst, int field);
void ShowFieldValue(const Installer& inst, int field);
void StoreField(Installer& inst, int field);
// Takes the next number off the front of buffer; false when none is left.
bool NextNumber(base::ShortString& buffer, uint8_t& number);
void ShowInstructions(Installer& inst, int field);

// --- Where a save goes (save_target.cpp)
// Whether the file found must be kept, and where a save then goes (keptFile, saveRefused).
void ChooseSaveTarget(Installer& inst);
// Whether the DOS name is an existing directory.
bool IsDirectoryName(const base::ShortString& dosName);

} // namespace installer
