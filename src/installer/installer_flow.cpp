// The installer's frame: start-up, finding TAV.PRN where the lister would find it, the
// warning for old and foreign files, the final question, saving, and the return to DOS.
#include <algorithm>
#include <cstring>

#include "common/files/file_names.h"
#include "installer/installer.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/replaced_files.h"

namespace installer {

namespace {

constexpr int WarningWidth = 54; // the explanatory lines stand as one block from column 14

bool IsOldFormat(common::SettingsFormat format) {
    return format == common::SettingsFormat::FormatBefore200 || format == common::SettingsFormat::Format200To210;
}

// Padding gives the lines one left edge, as CentreLine starts them at 41 - 54 / 2 = 14. A text
// longer than WarningWidth would start further left and break the block.
void CentreBlockLine(const char* text, int row) { CentreLine(PaddedTo(text, WarningWidth), row); }

// True when the end of the keys has been reached: a script or test has nothing more to say.
bool NoMoreKeys() { return platform::InputEnded(); }

// Opens the file found as the settings readers will and reads what they need, so that a
// file that cannot be read is reported here instead of ending the run with an error.
bool CanReadSettingsFile(const base::ShortString& name) {
    platform::RecordFile file;
    if (file.TryOpen(name.View(), 1) != 0) return false;
    int32_t size = 0;
    if (file.TrySize(size) != 0) return false;
    uint8_t byte = 0;
    // Reads at most the first 72 bytes, one record of one byte at a time. An empty file passes,
    // and is left for the classification to judge.
    for (int32_t i = 0; i < std::min<int32_t>(size, 72); ++i)
        if (file.TryRead({&byte, 1}) != 0) return false;
    return file.TryClose() == 0;
}

// Ends the run before anything can be edited or saved. The name gets 79 - 22 = 57 columns because
// the words before it take 22, so the line fits the 79 that CentreLine keeps.
[[noreturn]] void ReportUnreadable(const Installer& inst) {
    platform::SetTextAttr(NormalColours);
    CentreLine(base::ShortString("Printer file found is ") + common::FittedName(inst.settingsFileName, 79 - 22), 11);
    CentreLine("It can't be read, so it is left as is.", 13);
    RestoreScreenAndEnd(inst);
}

// Codes other than the two named here, platform::kWriteError among them, get the general write
// error text.
const char* SaveFailureReason(int dosError) {
    switch (dosError) {
    case platform::kPathNotFound: return "Its directory can't be found.";
    case platform::kAccessDenied: return "The file or its directory is write-protected.";
    default: return "Write error: the disk may be full.";
    }
}

} // namespace

// Must run before the other steps: it takes the colours that RestoreScreenAndEnd puts back, and
// FindSettingsFile may already end the run that way.
void InitInstaller(Installer& inst) {
    uint8_t character = 0;
    platform::GotoXY(1, platform::WhereY() - 1); // refused on row 1: the cell under the cursor
    // Read before ClearScreen, which gives every cell the installer's own colours.
    platform::ReadCharAttrAtCursor(character, inst.startAttr);
    inst.dataChanged = false;
    platform::SetTextAttr(NormalColours);
    ClearScreen();
    // These values are what the form starts from when no file is found.
    inst.settings = common::ConversionBase();
    inst.showFullInstructions = true;
    inst.enterKeySign = std::string_view("\x11\xC4\xD9");
    inst.fileFormat = common::SettingsFormat::FormatNone;
}

// Returns with settings ready for the form, or does not return at all. Without a file the starting
// values stay; a current file is read as it is; an old one is converted after the warning; a
// foreign one adds no values of its own.
void FindSettingsFile(Installer& inst) {
    inst.settingsFileName = "TAV.PRN";
    inst.fileFound = common::FindOnPath(inst.settingsFileName);
    if (!inst.fileFound) {
        // A TAV.PRN here that could not be opened would be replaced on saving: leave it be.
        auto here = platform::MapDosName(inst.settingsFileName.View(), false);
        // A directory named TAV.PRN does not stop the run here; SaveSettings refuses it later with
        // its own message.
        if (here && here->exists && here->device == platform::DeviceKind::None &&
            !platform::IsHostDirectory(here->path))
            ReportUnreadable(inst);
        inst.fileFormat = common::SettingsFormat::FormatNone;
        platform::GotoXY(1, 23);
        return;
    }
    // Comes before the save target and the format are worked out, so both steps deal with a file
    // that could be read.
    if (!CanReadSettingsFile(inst.settingsFileName)) ReportUnreadable(inst);
    ChooseSaveTarget(inst);
    inst.fileFormat = common::ClassifySettingsFile(inst.settingsFileName);
    if (inst.fileFormat == common::SettingsFormat::FormatCurrent) {
        common::ReadCurrentSettings(inst.settingsFileName, inst.settings);
        return;
    }
    if (ShowWarning(inst)) {
        // The fixed words take 7 + 12 = 19 columns, which leaves 60 for the name. The row is two
        // below the prompt, which ShowWarning puts on row 22 for an old file and 21 for a foreign
        // one.
        CentreLine(base::ShortString("Okay.  ") + common::FittedName(inst.settingsFileName, 79 - 19) + " left as is.",
                   IsOldFormat(inst.fileFormat) ? 24 : 23);
        RestoreScreenAndEnd(inst);
    }
    // Set before the conversion, so that anything ConvertOldSettings writes to these fields
    // stands. For a foreign file they are the only changes to the starting values.
    inst.settings.picaColumns = 79;
    inst.settings.eliteColumns = 95;
    if (IsOldFormat(inst.fileFormat))
        common::ConvertOldSettings(inst.settingsFileName, inst.fileFormat, common::PageControlPair::B, inst.settings);
}

// Needs fileFormat to be set already. After Esc the warning stays on the screen for the caller's
// closing line; after another key the screen is cleared for the form.
bool ShowWarning(Installer& inst) {
    bool old = IsOldFormat(inst.fileFormat);
    int shift = old ? 0 : 1; // the foreign file's text is one row shorter
    platform::SetTextAttr(WarningColours);
    CentreLine("WARNING!", 2);
    platform::SetTextAttr(NormalColours);
    CentreLine(base::ShortString("Printer file found is ") + common::FittedName(inst.settingsFileName, 79 - 22), 3);
    if (old) {
        CentreBlockLine("It's an old file in the format used by versions of TAV", 5);
        CentreBlockLine(inst.fileFormat == common::SettingsFormat::FormatBefore200
                            ? "earlier than 2.00.   If you update that file with this"
                            : "between 2.00 & 2.10. If you update that file with this",
                        6);
        CentreBlockLine("program, it will be converted to the current format, &", 7);
        CentreBlockLine("it will not be usable by older TAV's.", 8);
    } else {
        CentreBlockLine("It isn't a proper TAV printer file, and I have no idea", 5);
        CentreBlockLine("what it is. If you continue TAVINST now, the file will", 6);
        CentreBlockLine("be over-written.", 7);
    }
    CentreBlockLine("When looking for TAV.PRN, TAV searches through all the", 10 - shift);
    CentreBlockLine("directories on the path.  Therefore:", 11 - shift);
    CentreBlockLine("To PRESERVE this file:", 13 - shift);
    CentreBlockLine("            (1) Exit TAVINST now, and", 15 - shift);
    CentreBlockLine("            (2) RENAME the file or", 16 - shift);
    CentreBlockLine("                MOVE it to a directory OFF the path.", 17 - shift);
    CentreBlockLine("To CONVERT this file: Just continue with this program.", 19 - shift);
    WriteAt(25, 21 - shift, "To exit now, press <");
    WriteHighlighted("Esc");
    WriteText(">");
    WriteAt(25, 22 - shift, "To continue, press any other key. ");

    uint8_t key = platform::ReadKey();
    if (key == 27) {
        WriteText("<Esc>");
        return true;
    }
    // An extended key is one key: its scan code must not reach the form as a typed character.
    if (key == 0) platform::ReadKey();
    ClearScreen();
    return false;
}

// The kept file is tested first: an old file that is also kept will not be converted, so the
// question is about a new TAV.PRN and the conversion reminder is left out.
void AskToSave(Installer& inst) {
    platform::SetTextAttr(NormalColours);
    BlankRows(18, 25);
    if (inst.keptFile != KeptFile::None) {
        CentreLine(inst.keptFile == KeptFile::Shipped
                       ? "The TAV.PRN found is the one shipped with TAV; it stays as it is."
                       : "The TAV.PRN found can't be written; it stays as it is.",
                   18);
        CentreLine("Your data can go into a new TAV.PRN in the current directory.", 19);
        CentreLine("Do you want this data saved in a new TAV.PRN here?  ", 20);
    } else if (IsOldFormat(inst.fileFormat)) {
        // An old file is converted by saving: say so before asking.
        platform::SetTextAttr(HighlightColours);
        CentreLine("Remember, this was an old style file.  If you update ", 20);
        CentreLine("it now, the file will be converted to the new format.", 21);
        platform::SetTextAttr(NormalColours);
        CentreLine("Do you want to update it? ", 24);
    } else {
        CentreLine(inst.fileFound ? "Do you want TAV.PRN updated with this new data?  "
                                  : "Do you want this data saved in TAV.PRN?  ",
                   20);
    }
    // Leaves only on Y, N or the end of the keys; other keys beep and ask again, with the cursor
    // left after the colon for the answer.
    for (;;) {
        uint8_t key = platform::ReadKey();
        bool extended = key == 0;
        if (extended) platform::ReadKey(); // one key, not two
        if (!extended && (key == 'y' || key == 'Y' || key == 'n' || key == 'N')) {
            bool yes = key == 'y' || key == 'Y';
            WriteText(yes ? "Y" : "N");
            if (yes) SaveSettings(inst);
            else ReportIgnored(inst);
            return;
        }
        // Tested after the key itself, so a Y or N that is the last key of a script still counts.
        if (NoMoreKeys()) {
            // No answer can come any more: nothing is written without an explicit Y.
            ReportIgnored(inst);
            return;
        }
        BlankRows(25, 25);
        common::ErrorBeep();
        WriteAt(28, 25, "You must answer ");
        WriteHighlighted("Y");
        WriteText(" or ");
        WriteHighlighted("N");
        WriteText(":");
    }
}

// Writes the settings and reports the outcome on rows 22 and 23. With a kept file the name is
// plain TAV.PRN, not the name of the file found, which is how the kept file stays untouched.
void SaveSettings(Installer& inst) {
    bool here = inst.keptFile != KeptFile::None;
    base::ShortString name(here || inst.settingsFileName.Empty() ? base::ShortString("TAV.PRN")
                                                                 : inst.settingsFileName);
    uint8_t record[sizeof(common::PrinterSettings)];
    // The file is the memory image of PrinterSettings, so a change to the order, size or padding
    // of its fields changes the file format.
    std::memcpy(record, &inst.settings, sizeof record);
    bool directory = IsDirectoryName(name);
    platform::ReplaceWay way = platform::ReplaceWay::Renamed;
    // For a directory or a refused save ReplaceFile is not called at all; the error is set by hand
    // so that both take the failure path below.
    int error = directory || inst.saveRefused ? static_cast<int>(platform::kAccessDenied)
                                              : platform::ReplaceFile(name.View(), record, way);
    platform::SetTextAttr(NormalColours);
    if (error != 0) {
        // The directory message wins over the refusal, and only a real ReplaceFile error reaches
        // SaveFailureReason.
        CentreLine("Bungled!  Couldn't write to file.", 22);
        CentreLine(directory ? common::FittedName(name, 79 - 28) + " is a directory, not a file."
                   : inst.saveRefused
                       ? base::ShortString("It is the one shipped with TAV: save it from another directory.")
                       : base::ShortString(SaveFailureReason(error)),
                   23);
        return;
    }
    BlankRows(22, 25);
    // The test of here matters because a kept file also has fileFound set, yet the file just
    // written is a new one.
    if (!inst.fileFound || here) CentreLine("Okay, new TAV.PRN file created & data stored in it", 22);
    else if (inst.fileFormat == common::SettingsFormat::FormatCurrent) CentreLine("Okay, data in TAV.PRN updated", 22);
    else CentreLine("Okay, TAV.PRN converted to new format & updated", 22);
    if (here) CentreLine("in the current directory; the TAV.PRN found is unchanged.", 23);
    else if (way == platform::ReplaceWay::InPlaceLinked) CentreLine("Written in place, as the file has other links.", 23);
    else if (way == platform::ReplaceWay::InPlaceDirectory) CentreLine("Written in place, as its directory can't be written.", 23);
}

// Serves both an N and keys that ran out, so it must not suggest that the user answered.
void ReportIgnored(const Installer& inst) {
    platform::SetTextAttr(NormalColours);
    BlankRows(22, 25);
    CentreLine(inst.fileFound ? "Okay, new data are ignored.  TAV.PRN is unchanged."
                              : "Okay, new data are ignored.  No TAVX.PRN created.",
               22);
}

void ReportNothingChanged() {
    platform::SetTextAttr(NormalColours);
    BlankRows(16, 25);
    CentreLine("Nothing changed; nothing saved.", 21);
    CentreLine("Nothing venture, nothing win.", 22);
}

// The common way out, also after a failed save or an unreadable file, and it passes 0 in each
// case. A startAttr of 0x87 becomes 0x07.
void RestoreScreenAndEnd(const Installer& inst) {
    platform::SetTextAttr(static_cast<uint8_t>(inst.startAttr & 0x7F)); // the blink bit stays off
    platform::GotoXY(1, 25);
    platform::ConsoleWrite(std::string_view("\r\n"));
    platform::EndProgram(0);
}

// The order matters: InitInstaller supplies startAttr, FindSettingsFile the values that
// EditSettings shows, and dataChanged decides whether the save question comes up at all.
void InstallerMain() {
    Installer inst;
    InitInstaller(inst);
    FindSettingsFile(inst);
    EditSettings(inst);
    if (inst.dataChanged) AskToSave(inst);
    else ReportNothingChanged();
    RestoreScreenAndEnd(inst);
}

} // namespace installer
