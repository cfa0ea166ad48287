// The lister's main sequence: console, start values, set-up, the settings check, the
// key-word table, the listing and the end of the run.
#include <memory>
#include <new>

#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "lister/listing_driver.h"
#include "lister/setup/dialogue.h"
#include "lister/setup/key_words.h"

namespace lister {

namespace {

// The state is made fresh for every run, so the output's progress starts with nothing sent
// and the set-up starts with no file named.
void RunLister(Lister& lister) {
    const RunEnd end = lister.End();
    ConsoleStart(lister.screen);
    HideCursor();
    SetDefaults(lister);
    SetUpScreen(lister.screen);
    RunSetUp(lister.printer, lister.reservedLines, lister.options, lister.texts, lister.flags, end);

    const ListOptions& options = lister.options;
    bool needsKeyWords = options.markKeyWords || options.crossReference;
    if (options.numberLines || needsKeyWords) {
        // Marking and the cross-reference need the printer's codes; stop before any output
        // is opened, so nothing reaches the printer.
        if (needsKeyWords && !lister.printer.settingsLoaded) FatalError(end, "TAV.PRN", "Can't find it on path");
        ApplyListOptions(lister.options, lister.markStart, lister.markStop, lister.printer.settings);
        if (needsKeyWords) BuildKeyWordTable(lister.keyWords, lister.olderDialect, end);
    }
    ClearRows(lister.screen, 9, 16);
    RunListing(lister);
    FinishRun(end);
}

} // namespace

void SetDefaults(Lister& lister) {
    lister.screen.messageForeground = 7; // light grey
    lister.screen.titleForeground = 6;   // brown
    lister.screen.background = 1;        // blue
    lister.reservedLines = 4;
    lister.texts.outputName = "PRN";
    lister.olderDialect = false;
}

void ListerMain() {
    // The state is large (tables of the listing and the cross-reference): keep it off the stack.
    auto lister = std::make_unique<Lister>();
    // The one place the system's code catches an exception: the heap running out anywhere in
    // the run (key words, identifiers, occurrences) ends it like any other fatal error, with
    // the output finished and the screen handed back. The program's own end (EndProgram)
    // passes through untouched.
    try {
        RunLister(*lister);
    } catch (const std::bad_alloc&) {
        FatalError(lister->End(), "", "Out of memory");
    }
}

} // namespace lister
