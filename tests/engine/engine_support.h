// Shared set-up of the engine tests: a lister prepared as the run set-up leaves it, printer
// settings with readable codes, and a listing run on a test machine.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "lister/listing_driver.h"
#include "platform/test_machine.h"

namespace engine_test {

using platform::testing::TestMachine;

inline void SetCode(PrinterCode& code, const char* text) {
    code.length = static_cast<uint8_t>(std::strlen(text));
    for (int i = 0; i < code.length; ++i) code.codes[i] = static_cast<uint8_t>(text[i]);
}

// The values the lister runs with when no TAV.PRN is found.
inline void PlainPrinter(Lister& l) {
    LoadedSettings& p = l.printer;
    p.settings = PrinterSettings{};
    p.settings.pageControl = 66;
    p.settings.picaColumns = 79;
    p.settings.eliteColumns = 79;
    p.settingsLoaded = false;
    p.noUnderline = true;
    p.bodyLines = 62;
}

// A loaded TAV.PRN whose codes print as tags, so a listing shows where they went. Page length
// pageControl (12: form feed and 66 lines), pica and elite columns as given.
inline void TaggedPrinter(Lister& l, uint8_t pageControl, uint8_t pica, uint8_t elite, bool underline = true) {
    LoadedSettings& p = l.printer;
    p.settings = PrinterSettings{};
    if (underline) {
        SetCode(p.settings.underlineStart, "<U>");
        SetCode(p.settings.underlineStop, "</U>");
    }
    SetCode(p.settings.picaStart, "<P>");
    SetCode(p.settings.eliteStart, "<E>");
    SetCode(p.settings.beforePrinting, "<I>");
    SetCode(p.settings.afterPrinting, "<R>");
    p.settings.pageControl = pageControl;
    p.settings.picaColumns = pica;
    p.settings.eliteColumns = elite;
    p.settingsLoaded = true;
    p.noUnderline = !underline;
    p.bodyLines = static_cast<uint8_t>(PageLength(pageControl) - 4);
}

// The texts the set-up leaves for a source named name in the current directory.
inline void SourceTexts(Lister& l, const char* name, const char* output = "OUT.LST") {
    l.texts.fileToList = name;
    l.texts.outputName = output;
    l.texts.sourceDirectory = "C:\\";
    l.texts.fileDate = "21 Dec 2026";
    l.texts.fileTime = "2:05 pm";
    l.texts.printDate = "22 Dec 2026";
    l.texts.printTime = "9:30 am";
}

// Runs RunListing and FinishRun on a lister that configure prepared; returns the exit code.
inline int RunEngine(TestMachine& tm, Lister& l, const std::function<void(Lister&)>& configure) {
    return tm.Run([&] {
        ConsoleStart(l.screen);
        SetUpScreen(l.screen);
        configure(l);
        RunListing(l);
        FinishRun(l.End());
    });
}

} // namespace engine_test
