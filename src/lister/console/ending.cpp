// The ways a run of the lister ends: the output finished, a closing message in the frame,
// the screen handed back to DOS and the exit code.
#include "lister/console/ending.h"

#include "lister/console/keyboard.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "platform/dos.h"
#include "platform/machine.h"

void FinishRun(Lister& lister) {
    const uint8_t messageAttr = lister.screen.messageAttr;
    if (lister.setupSent) lister.listingOutput.Write(lister.endOfRunCodes);
    // A run stopped with Esc sends no print job.
    if (lister.aborted) lister.listingOutput.CancelPrintJob();
    if (lister.listingOutput.SendsPrintJob() && lister.listingOutput.TryClose() != 0) {
        // The system's printer refused the job: as a printer that stopped answering.
        lister.setupSent = false;
        FatalError(lister, "", "Printer's out");
    }
    // The last of the listing reaches the disk only here: a failure to write it, or an
    // output whose directory vanished during the run, is reported rather than "Done.".
    if (lister.listingOutput.IsOpen()) lister.listingOutput.Close();

    ClearRows(lister, 8, 9);
    ClearRows(lister, 18, 19);
    if (lister.aborted) {
        ShowCentred("That's it, then.", 18, messageAttr, 0);
    } else {
        ShowCentred(MessageNaming("Done.  ", lister.texts.fileToList, " sent to ", lister.texts.outputName, "."), 10,
                    messageAttr, MessageWidth);
    }
    ShowCentred("Signing Off.", 19, messageAttr, 0);

    if (lister.options.batchRun && lister.aborted) {
        ShowCentred(MessageNaming("Can't find ", lister.texts.fileToList, ""), 11, messageAttr, 0);
        EndWithCode(lister, 1);
    }
    RestoreScreen(lister);
    platform::EndProgram(0);
}

void AbortRun(Lister& lister) {
    lister.aborted = true;
    FinishRun(lister);
}

void FatalError(Lister& lister, const ShortString& file, const ShortString& message) {
    const uint8_t messageAttr = lister.screen.messageAttr;
    AlarmTone();
    lister.listingOutput.CancelPrintJob();
    if (lister.setupSent) {
        // The run is failing already, often because the printer stopped answering: a failed
        // write of the closing codes must not hide the reason behind a general error report.
        lister.listingOutput.Write(lister.endOfRunCodes);
        (void)lister.listingOutput.TryCheck();
    }
    CloseOutput(lister.listingOutput);

    ClearRows(lister, 10, 18);
    ShowCentred("Can't continue", 10, messageAttr, 0);
    if (!file.Empty()) ShowCentred(MessageNaming("Error reading ", file, ""), 12, messageAttr, 0);
    ShowCentred(message, 13, messageAttr, 0);
    FatalTones();

    if (lister.options.batchRun) EndWithCode(lister, 1);
    RestoreScreen(lister);
    platform::EndProgram(0);
}

void CloseOutput(platform::TextFile& file) {
    // Closing an output that was never opened, or one that already failed, is not an error
    // worth stopping the closing sequence for.
    (void)file.TryClose();
}

void EndWithCode(const Lister& lister, uint8_t code) {
    RestoreScreen(lister);
    // DOS 1 has no exit codes.
    if (platform::GetDosVersion().major == 0) platform::EndProgram(0);
    platform::EndProgram(code);
}
