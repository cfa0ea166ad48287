// The ways a run of the lister ends, and what they need of the run. None of them returns.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "common/settings/printer_settings.h"
#include "lister/console/screen.h"
#include "lister/run/list_options.h"
#include "platform/dos_files.h"

namespace lister {

// How far the run got with its listing output. The closing codes and the name the last
// messages show follow from it; only opening the listing moves it on.
enum class OutputStage : uint8_t {
    NotOpened,    // no output yet
    Opened,       // the output is open, the printer's set-up sent; the source is being opened
    SourceOpened, // the source is open: the messages name it by its bare name
    Listing,      // everything is open: the listing's pages may begin
};

// The run's progress as the ending routines read it.
struct RunProgress {
    OutputStage stage = OutputStage::NotOpened;
    // The printer's set-up codes went out, so the closing codes are owed at the end. Cleared
    // when the output is thrown away or the print job refused: the codes would go nowhere.
    bool setupSent = false;
    bool aborted = false; // stopped with Esc or Ctrl-C
};

// What ending a run reads and finishes: the screen, the set-up's options and texts, the
// printer's codes, the listing output and the progress. Every operation that can end the
// run takes it; the program builds it from its state.
struct RunEnd {
    const ScreenState& screen;
    const ListOptions& options;
    const SetupTexts& texts;
    const common::PrinterSettings& settings;
    platform::TextFile& listingOutput;
    RunProgress& progress;
};

// Until the listing is set up, only the printer's reset that the list options (L, M or X)
// call for; from then on the page font switched back, then the reset.
/// The codes that close the printer's part of a run that got as far as stage; pure.
base::ShortString EndOfRunCodes(OutputStage stage, const ListOptions& options, const common::PrinterSettings& settings);
// As it was found until the source is open, its bare name from then on.
/// The name of the file to list as the messages show it at this stage; pure.
base::ShortString ListedName(const SetupTexts& texts, OutputStage stage);

/// Sends the closing codes, closes the output, shows the last message and ends the run.
[[noreturn]] void FinishRun(const RunEnd& end);
/// Marks the run stopped and ends it through FinishRun.
[[noreturn]] void AbortRun(const RunEnd& end);
/// Sounds the alarm, finishes what output there is, shows the message (and the file) and ends the run.
[[noreturn]] void FatalError(const RunEnd& end, const base::ShortString& file, const base::ShortString& message);
/// Closes the output without a check; never ends the run.
void CloseOutput(platform::TextFile& file);
/// Hands the screen back and ends the run with the code.
[[noreturn]] void EndWithCode(const ScreenState& screen, uint8_t code);

} // namespace lister
