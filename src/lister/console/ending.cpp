// The ways a run of the lister ends: the output finished, a closing message in the frame,
// the screen handed back to DOS and the exit code.
#include "lister/console/ending.h"

#include "common/files/file_names.h"
#include "lister/console/keyboard.h"
#include "lister/console/screen.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace lister {

base::ShortString EndOfRunCodes(OutputStage stage, const ListOptions& options,
                                const common::PrinterSettings& settings) {
    base::ShortString codes(255);
    if (stage == OutputStage::Listing) {
        // A run ends with the page font switched back, then the printer's own reset.
        codes = common::CodeText(settings.picaStart);
        codes += common::CodeText(settings.afterPrinting);
    } else if (options.numberLines || options.markKeyWords || options.crossReference) {
        codes = common::CodeText(settings.afterPrinting);
    }
    return codes;
}

base::ShortString ListedName(const SetupTexts& texts, OutputStage stage) {
    return stage >= OutputStage::SourceOpened ? common::BareFileName(texts.fileToList) : texts.fileToList;
}

void FinishRun(const RunEnd& end) {
    const uint8_t messageAttr = end.screen.messageAttr;
    platform::TextFile& output = end.listingOutput;
    RunProgress& progress = end.progress;
    if (progress.setupSent) output.Write(EndOfRunCodes(progress.stage, end.options, end.settings));
    // A run stopped with Esc sends no print job.
    if (progress.aborted) output.CancelPrintJob();
    if (output.SendsPrintJob() && output.TryClose() != 0) {
        // The system's printer refused the job: as a printer that stopped answering.
        progress.setupSent = false;
        FatalError(end, "", "Printer's out");
    }
    // The last of the listing reaches the disk only here: a failure to write it, or an
    // output whose directory vanished during the run, is reported rather than "Done.".
    if (output.IsOpen()) output.Close();

    const base::ShortString listed = ListedName(end.texts, progress.stage);
    ClearRows(end.screen, 8, 9);
    ClearRows(end.screen, 18, 19);
    if (progress.aborted) {
        ShowCentred("That's it, then.", 18, messageAttr, 0);
    } else {
        ShowCentred(MessageNaming("Done.  ", listed, " sent to ", end.texts.outputName, "."), 10, messageAttr,
                    MessageWidth);
    }
    ShowCentred("Signing Off.", 19, messageAttr, 0);

    if (end.options.batchRun && progress.aborted) {
        ShowCentred(MessageNaming("Can't find ", listed, ""), 11, messageAttr, 0);
        EndWithCode(end.screen, 1);
    }
    RestoreScreen(end.screen);
    platform::EndProgram(0);
}

void AbortRun(const RunEnd& end) {
    end.progress.aborted = true;
    FinishRun(end);
}

void FatalError(const RunEnd& end, const base::ShortString& file, const base::ShortString& message) {
    const uint8_t messageAttr = end.screen.messageAttr;
    platform::TextFile& output = end.listingOutput;
    AlarmTone();
    output.CancelPrintJob();
    if (end.progress.setupSent) {
        // The run is failing already, often because the printer stopped answering: a failed
        // write of the closing codes must not hide the reason behind a general error report.
        output.Write(EndOfRunCodes(end.progress.stage, end.options, end.settings));
        (void)output.TryCheck();
    }
    CloseOutput(output);

    ClearRows(end.screen, 10, 18);
    ShowCentred("Can't continue", 10, messageAttr, 0);
    if (!file.Empty()) ShowCentred(MessageNaming("Error reading ", file, ""), 12, messageAttr, 0);
    ShowCentred(message, 13, messageAttr, 0);
    FatalTones();

    if (end.options.batchRun) EndWithCode(end.screen, 1);
    RestoreScreen(end.screen);
    platform::EndProgram(0);
}

void CloseOutput(platform::TextFile& file) {
    // Closing an output that was never opened, or one that already failed, is not an error
    // worth stopping the closing sequence for.
    (void)file.TryClose();
}

void EndWithCode(const ScreenState& screen, uint8_t code) {
    RestoreScreen(screen);
    // DOS 1 has no exit codes.
    if (platform::GetDosVersion().major == 0) platform::EndProgram(0);
    platform::EndProgram(code);
}

} // namespace lister
