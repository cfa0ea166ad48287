// TAV.PRN: the printer settings record, the three layouts of the file told apart by size,
// their readers and the conversion of the older ones. Shared by the lister and the installer.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace common {

// The form-feed character. As the page control it means that every page ends with one; any
// other value is the page's length in lines.
constexpr uint8_t FormFeed = 12;

// One printer control sequence: a length 0..7 and seven code slots.
struct PrinterCode {
    uint8_t length = 0;
    uint8_t codes[7] = {0, 0, 0, 0, 0, 0, 0};
};

// The 51-byte record, in file order.
struct PrinterSettings {
    PrinterCode underlineStart;
    PrinterCode underlineStop;
    PrinterCode picaStart;
    PrinterCode eliteStart;
    PrinterCode beforePrinting;
    PrinterCode afterPrinting;
    uint8_t pageControl = FormFeed;
    uint8_t picaColumns = 79;
    uint8_t eliteColumns = 95;

    // The six codes by index 0..5, in the order above (a larger index gives afterPrinting).
    PrinterCode& Code(int index);
    const PrinterCode& Code(int index) const;
};
static_assert(sizeof(PrinterCode) == 8);
static_assert(sizeof(PrinterSettings) == 51);

enum class SettingsFormat : uint8_t {
    FormatBefore200 = 0, // 28 bytes
    Format200To210 = 1,  // 72 bytes
    FormatCurrent = 2,   // 51 bytes
    FormatForeign = 3,   // any other size
    FormatNone = 4,      // no file found
};

// Which page-control pair of an old file decides: the lister reads A, the installer B.
enum class PageControlPair : uint8_t { A, B };

// The codes of a PrinterCode as text (only as many as the field holds).
base::ShortString CodeText(const PrinterCode& code);

// The readers use the plain file operations: a file that cannot be opened or read ends the
// program with the standard input/output error report.
SettingsFormat ClassifySettingsFile(const base::ShortString& name);
// The layout a file of that many bytes has.
SettingsFormat FormatOfSize(int32_t size);
// The largest layout (2.00 to 2.10), in bytes.
constexpr int kOldLayoutMaxSize = 72;
// Reads the 51-byte record; a length byte above 7 is taken as 7, so every code in memory is
// one that its field can hold.
void ReadCurrentSettings(const base::ShortString& name, PrinterSettings& settings);
// The record the installer starts from and old files are converted onto: empty codes (slots
// filled with 255), page control 12, columns 79 and 95.
PrinterSettings ConversionBase();
// Reads an old file (FormatBefore200 or Format200To210; other formats change nothing) onto
// settings, which the caller has set to ConversionBase(). A length byte above what the old
// field holds (3 or 7) gives only the codes the field holds.
void ConvertOldSettings(const base::ShortString& name, SettingsFormat format, PageControlPair pair,
                        PrinterSettings& settings);
// The same three steps on bytes already read: the 51-byte record, and an old file's first
// OldSettingsBytesUsed bytes.
void DecodeCurrentSettings(const uint8_t* record, PrinterSettings& settings);
int OldSettingsBytesUsed(SettingsFormat format, PageControlPair pair);
void DecodeOldSettings(const uint8_t* bytes, SettingsFormat format, PageControlPair pair, PrinterSettings& settings);

// What the lister keeps after loading TAV.PRN at start-up.
struct LoadedSettings {
    PrinterSettings settings;
    SettingsFormat format = SettingsFormat::FormatNone;
    bool settingsLoaded = false;
    bool noUnderline = true;
    uint8_t bodyLines = 62;
};

// The lister's start-up step: search TAV.PRN on the path and read it in whatever layout it
// has, or take the plain values. bodyLines is PageLength less reservedLines, never below 0.
void LoadPrinterSettings(LoadedSettings& loaded, uint8_t reservedLines);
// What LoadPrinterSettings gives for a TAV.PRN found with these bytes (for a program that
// reads the file itself, outside the machine).
void SettingsFromFileBytes(std::string_view bytes, LoadedSettings& loaded, uint8_t reservedLines);
// The page length a pageControl gives: 66 for a form feed (12), else the value (at least 5).
uint8_t PageLength(uint8_t pageControl);

} // namespace common
