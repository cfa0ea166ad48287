// TAV.PRN of every size and content: classified, read in its own layout (the old ones
// converted with either page-control pair), then loaded as the lister does at start-up.
#include <string>

#include "common/settings/printer_settings.h"
#include "fuzz_support.h"

namespace {

void CheckCodes(const common::PrinterSettings& settings) {
    for (int i = 0; i < 6; ++i) {
        if (settings.Code(i).length > 7) __builtin_trap(); // more codes than the field holds
        (void)common::CodeText(settings.Code(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0; // three layouts of 28, 51 and 72 bytes; anything longer is foreign
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::PlaceFile("TAV.PRN", &bytes);
    fuzz::Machine().Run([&] {
        const base::ShortString name("TAV.PRN");
        common::SettingsFormat format = common::ClassifySettingsFile(name);
        if (format == common::SettingsFormat::FormatCurrent) {
            common::PrinterSettings settings;
            common::ReadCurrentSettings(name, settings);
            CheckCodes(settings);
        } else if (format == common::SettingsFormat::FormatBefore200 ||
                   format == common::SettingsFormat::Format200To210) {
            for (common::PageControlPair pair : {common::PageControlPair::A, common::PageControlPair::B}) {
                common::PrinterSettings settings = common::ConversionBase();
                common::ConvertOldSettings(name, format, pair, settings);
                CheckCodes(settings);
            }
        }
        for (uint8_t reserved : {uint8_t{0}, uint8_t{4}, uint8_t{200}}) {
            common::LoadedSettings loaded;
            common::LoadPrinterSettings(loaded, reserved);
            if (loaded.settingsLoaded) CheckCodes(loaded.settings);
            int expected = common::PageLength(loaded.settings.pageControl) - reserved;
            if (loaded.settingsLoaded && loaded.bodyLines != (expected < 0 ? 0 : expected)) __builtin_trap();
        }
    });
    return 0;
}
