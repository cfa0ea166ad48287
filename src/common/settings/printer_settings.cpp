// TAV.PRN: classifying the file by its size, reading the current layout, converting the two
// older ones, and the lister's start-up load.
#include "common/settings/printer_settings.h"

#include <algorithm>
#include <cstring>

#include "common/files/file_names.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/pc.h"

namespace common {

namespace {

constexpr uint8_t kMaxCodes = 7;
constexpr uint8_t kMinPageLength = 5;

// A stored length byte past what its field holds gives only the codes the field holds.
void ClampLength(PrinterCode& code) { code.length = std::min(code.length, kMaxCodes); }

void EmptyAllCodes(PrinterSettings& settings) {
    for (int i = 0; i < 6; ++i) settings.Code(i).length = 0;
}

// Copies an old code onto a field: its length byte and the codes it holds; the other slots
// of the field keep what they held. slotCount is what the old layout's field holds.
void CopyOldCode(const uint8_t* oldCode, int slotCount, PrinterCode& field) {
    uint8_t length = std::min<uint8_t>(oldCode[0], static_cast<uint8_t>(slotCount));
    field.length = length;
    std::memcpy(field.codes, oldCode + 1, length);
}

} // namespace

PrinterCode& PrinterSettings::Code(int index) {
    switch (index) {
    case 0: return underlineStart;
    case 1: return underlineStop;
    case 2: return picaStart;
    case 3: return eliteStart;
    case 4: return beforePrinting;
    default: return afterPrinting;
    }
}

const PrinterCode& PrinterSettings::Code(int index) const {
    return const_cast<PrinterSettings&>(*this).Code(index);
}

base::ShortString CodeText(const PrinterCode& code) {
    uint8_t length = std::min(code.length, kMaxCodes);
    return base::ShortString(std::string_view(reinterpret_cast<const char*>(code.codes), length));
}

uint8_t PageLength(uint8_t pageControl) {
    if (pageControl == FormFeed) return 66;
    // Fewer than 5 lines leave no room for a page's body; such a page is taken as 5 lines.
    return std::max(pageControl, kMinPageLength);
}

SettingsFormat ClassifySettingsFile(const base::ShortString& name) {
    platform::RecordFile file;
    file.Open(name.View(), 1);
    int32_t size = file.Size();
    file.Close();
    return FormatOfSize(size);
}

SettingsFormat FormatOfSize(int32_t size) {
    switch (size) {
    case 28: return SettingsFormat::FormatBefore200;
    case 72: return SettingsFormat::Format200To210;
    case 51: return SettingsFormat::FormatCurrent;
    default: return SettingsFormat::FormatForeign;
    }
}

void ReadCurrentSettings(const base::ShortString& name, PrinterSettings& settings) {
    uint8_t record[sizeof(PrinterSettings)];
    platform::RecordFile file;
    file.Open(name.View(), sizeof(PrinterSettings));
    file.Read(record);
    file.Close();
    DecodeCurrentSettings(record, settings);
}

void DecodeCurrentSettings(const uint8_t* record, PrinterSettings& settings) {
    std::memcpy(&settings, record, sizeof(PrinterSettings));
    for (int i = 0; i < 6; ++i) ClampLength(settings.Code(i));
}

PrinterSettings ConversionBase() {
    PrinterSettings base;
    for (int i = 0; i < 6; ++i) {
        PrinterCode& code = base.Code(i);
        code.length = 0;
        std::fill(std::begin(code.codes), std::end(code.codes), uint8_t{255});
    }
    base.pageControl = FormFeed;
    base.picaColumns = 79;
    base.eliteColumns = 95;
    return base;
}

namespace {

// Work slots 0..7 for the old codes, 8 for the page-control pair (flag, lines).
using OldWork = uint8_t[9][8];

void PrepareWork(OldWork& work, int slotCount) {
    for (auto& slot : work) {
        std::fill(std::begin(slot), std::end(slot), uint8_t{0});
        std::fill(slot + 1, slot + 1 + slotCount, uint8_t{255});
    }
}

void ApplyOldWork(const OldWork& work, bool before200, PrinterSettings& settings);
void DeriveLoaded(LoadedSettings& loaded, uint8_t reservedLines);

} // namespace

void ConvertOldSettings(const base::ShortString& name, SettingsFormat format, PageControlPair pair,
                        PrinterSettings& settings) {
    if (format != SettingsFormat::FormatBefore200 && format != SettingsFormat::Format200To210) return;
    // The bytes the conversion uses, read one at a time as the old layouts are laid out.
    uint8_t bytes[kOldLayoutMaxSize];
    const int used = OldSettingsBytesUsed(format, pair);
    platform::RecordFile file;
    file.Open(name.View(), 1);
    for (int i = 0; i < used; ++i) file.Read({&bytes[i], 1});
    file.Close();
    DecodeOldSettings(bytes, format, pair, settings);
}

int OldSettingsBytesUsed(SettingsFormat format, PageControlPair pair) {
    const bool before200 = format == SettingsFormat::FormatBefore200;
    return (before200 ? 6 * 4 : 8 * 8) + (pair == PageControlPair::B ? 4 : 2);
}

void DecodeOldSettings(const uint8_t* bytes, SettingsFormat format, PageControlPair pair, PrinterSettings& settings) {
    if (format != SettingsFormat::FormatBefore200 && format != SettingsFormat::Format200To210) return;
    const bool before200 = format == SettingsFormat::FormatBefore200;
    const int slotCount = before200 ? 3 : 7;
    const int oldCodes = before200 ? 6 : 8;

    OldWork work;
    PrepareWork(work, slotCount);

    const uint8_t* next = bytes;
    for (int code = 0; code < oldCodes; ++code)
        for (int i = 0; i <= slotCount; ++i) work[code][i] = *next++;
    work[8][0] = *next++;
    work[8][1] = *next++;
    if (pair == PageControlPair::B) {
        // The second pair is read over the first.
        work[8][0] = *next++;
        work[8][1] = *next++;
    }
    ApplyOldWork(work, before200, settings);
}

namespace {

void ApplyOldWork(const OldWork& work, bool before200, PrinterSettings& settings) {
    const int slotCount = before200 ? 3 : 7;
    // The two small-print starts are compared over every stored byte, filler included.
    const bool sameSmallPrint = std::memcmp(work[2], work[4], static_cast<size_t>(slotCount + 1)) == 0;

    if (work[8][0] == 1) settings.pageControl = work[8][1];
    CopyOldCode(work[0], slotCount, settings.underlineStart);
    CopyOldCode(work[1], slotCount, settings.underlineStop);
    if (!before200) {
        CopyOldCode(work[6], slotCount, settings.beforePrinting);
        CopyOldCode(work[7], slotCount, settings.afterPrinting);
    }
    if (work[2][0] != 0) {
        CopyOldCode(work[2], slotCount, settings.eliteStart);
        CopyOldCode(work[3], slotCount, settings.picaStart);
    } else if (work[4][0] != 0) {
        CopyOldCode(work[4], slotCount, settings.eliteStart);
        CopyOldCode(work[5], slotCount, settings.picaStart);
        settings.eliteColumns = 131;
    }
    if (sameSmallPrint) settings.eliteColumns = 131;
}

// Steps shared by every way of loading: the plain values when nothing usable was found,
// then the values derived from the settings.
void DeriveLoaded(LoadedSettings& loaded, uint8_t reservedLines) {
    if (!loaded.settingsLoaded) {
        loaded.settings.pageControl = 66;
        loaded.settings.picaColumns = 79;
        loaded.settings.eliteColumns = 79;
        EmptyAllCodes(loaded.settings);
    }
    loaded.noUnderline = loaded.settings.underlineStart.length == 0 && loaded.settings.underlineStop.length == 0;
    uint8_t pageLength = PageLength(loaded.settings.pageControl);
    loaded.bodyLines = pageLength > reservedLines ? static_cast<uint8_t>(pageLength - reservedLines) : 0;
}

} // namespace

void SettingsFromFileBytes(std::string_view bytes, LoadedSettings& loaded, uint8_t reservedLines) {
    loaded.settingsLoaded = true;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    switch (bytes.size()) {
    case sizeof(PrinterSettings):
        loaded.format = SettingsFormat::FormatCurrent;
        DecodeCurrentSettings(data, loaded.settings);
        break;
    case 28:
    case 72:
        loaded.format = FormatOfSize(static_cast<int32_t>(bytes.size()));
        loaded.settings = ConversionBase();
        DecodeOldSettings(data, loaded.format, PageControlPair::A, loaded.settings); // pair A, as the lister reads it
        break;
    default:
        loaded.format = SettingsFormat::FormatForeign;
        loaded.settingsLoaded = false;
        break;
    }
    DeriveLoaded(loaded, reservedLines);
}

void LoadPrinterSettings(LoadedSettings& loaded, uint8_t reservedLines) {
    base::ShortString name("TAV.PRN");
    loaded.settingsLoaded = false;
    if (!FindDataFileOnPath(name)) {
        loaded.format = SettingsFormat::FormatNone;
        platform::GotoXY(1, 23);
    } else {
        loaded.settingsLoaded = true;
        // One read gives both the layout and the record, so a file replaced meanwhile (the
        // installer converting it) is read as one file or the other, never as a mixture.
        uint8_t bytes[kOldLayoutMaxSize + 1];
        size_t size = 0;
        if (int error = platform::TryReadDataFile(name.View(), bytes, size)) platform::IoErrorStop(error);
        loaded.format = FormatOfSize(static_cast<int32_t>(size));
        switch (loaded.format) {
        case SettingsFormat::FormatCurrent:
            DecodeCurrentSettings(bytes, loaded.settings);
            break;
        case SettingsFormat::FormatBefore200:
        case SettingsFormat::Format200To210:
            loaded.settings = ConversionBase();
            DecodeOldSettings(bytes, loaded.format, PageControlPair::A, loaded.settings);
            break;
        default:
            loaded.settingsLoaded = false;
            break;
        }
    }

    DeriveLoaded(loaded, reservedLines);
}

} // namespace common
