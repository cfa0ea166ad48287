// The run set-up: printer settings, command line, and the questions the command line left
// open, all inside the banner's frame.
#include "lister/setup/dialogue.h"

#include "common/files/file_names.h"
#include "lister/console/ending.h"
#include "lister/console/keyboard.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "lister/setup/command_line.h"
#include "lister/setup/stamps.h"
#include "platform/pc.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kEnter = 13;

bool IsAbortKey(uint8_t key) { return key == kEsc || key == kCtrlC; }
bool IsYesKey(uint8_t key) { return key == kEnter || key == 'Y' || key == 'y'; }

void Show(const Lister& lister, const ShortString& text, int row, int column) {
    ShowAt(text, row, column, lister.screen.messageAttr);
}
void Centre(const Lister& lister, const ShortString& text, int row, uint8_t blankWidth = 0) {
    ShowCentred(text, row, lister.screen.messageAttr, blankWidth);
}

// One key at the cursor, shown only while it is awaited; the stop keys end the run here.
uint8_t AskKey(Lister& lister, int column, int row) {
    platform::GotoXY(column, row);
    ShowCursor(lister);
    uint8_t extended = 0;
    uint8_t key = ReadKeyCode(extended); // the flag is of no interest: only the code counts
    HideCursor();
    if (IsAbortKey(key)) AbortRun(lister);
    return key;
}

void Echo(uint8_t key) {
    char c = static_cast<char>(key);
    platform::ConsoleWrite(std::string_view(&c, 1));
}

} // namespace

void RunSetUp(Lister& lister) {
    lister.options = ListOptions{};
    lister.flags = SetupFlags{};
    lister.printer.settingsLoaded = false;
    // The option letters read the settings' page control (F feeds only by form feed), so the
    // settings are loaded before the command line is read.
    LoadPrinterSettings(lister.printer, lister.reservedLines);
    ReadCommandLine(lister);

    SetupFlags& flags = lister.flags;
    if (lister.texts.fileToList.Empty()) {
        AskForFile(lister);
    } else {
        flags.fileFromCommandLine = true;
        CheckFile(lister);
        if (flags.fileToListFound) {
            ShowFileFound(lister);
        } else {
            ReportMissingFile(lister);
            AskForFile(lister);
        }
    }

    if (flags.optionsSettled && !ConfirmSummary(lister)) {
        flags.optionsSettled = false;
        if (!flags.fileConfirmed && !ConfirmFile(lister)) AskForFile(lister);
        do AskOptions(lister);
        while (!ConfirmSummary(lister));
    }
    if (!flags.optionsSettled) {
        AskOptions(lister);
        if (!ConfirmSummary(lister)) {
            if (!flags.fileConfirmed && flags.fileFromCommandLine && !ConfirmFile(lister)) AskForFile(lister);
            do AskOptions(lister);
            while (!ConfirmSummary(lister));
        }
        flags.optionsSettled = true;
    }

    ReadIdentification(lister);
    lister.texts.printTime = NowText();
    lister.texts.printDate = TodayText();
}

void AskForFile(Lister& lister) {
    for (;;) {
        PromptForFile(lister);
        CheckFile(lister);
        if (!lister.flags.fileToListFound) {
            ReportMissingFile(lister);
            continue;
        }
        lister.flags.fileConfirmed = ConfirmFile(lister);
        if (!lister.flags.fileConfirmed) continue;
        ShowFileFound(lister);
        return;
    }
}

void PromptForFile(Lister& lister) {
    ShortString& file = lister.texts.fileToList;
    ClearRows(lister, 10, 17);
    Centre(lister, "What File do you want to list?", 10);
    platform::GotoXY(34, 12);
    EditLine(lister, file, 40);
    if (IsAbortKey(file.First())) AbortRun(lister);
    // An empty answer becomes "C:.PAS", which is not found, so the question comes again.
    lister.flags.extensionAdded = NormaliseFileName(file);
}

void CheckFile(Lister& lister) {
    SetupTexts& texts = lister.texts;
    const ShortString named = texts.fileToList;
    lister.flags.fileToListFound = FindOnPath(texts.fileToList);
    // Named without an extension and no .PAS there: a Free Pascal source ends in .PP.
    if (!lister.flags.fileToListFound && lister.flags.extensionAdded) {
        ShortString other = WithExtension(named, ".PP");
        if (FindOnPath(other)) {
            texts.fileToList = other;
            lister.flags.fileToListFound = true;
        }
    }
    if (lister.flags.fileToListFound) {
        StampFile(lister, texts.fileToList);
        int last = 0;
        for (int i = 1; i <= texts.fileToList.Length(); ++i)
            if (texts.fileToList[i] == ':' || texts.fileToList[i] == '\\') last = i;
        texts.sourceDirectory = Copy(texts.fileToList, 1, last);
    } else if (lister.options.batchRun) {
        AbortRun(lister);
    }
}

void ShowFileFound(Lister& lister) {
    const SetupTexts& texts = lister.texts;
    Centre(lister, MessageNaming("", texts.fileToList, ", Created " + texts.fileTime + ", " + texts.fileDate), 7,
           MessageWidth);
    if (!lister.options.batchRun) Centre(lister, MessageNaming("Output will go to ", texts.outputName, ""), 8, MessageWidth);
}

void ReportMissingFile(Lister& lister) {
    AlarmTone();
    ClearRows(lister, 8, 12);
    Centre(lister, MessageNaming("Can't find ", lister.texts.fileToList, ""), 7);
    FatalTones();
    if (lister.options.batchRun) AbortRun(lister);
}

bool ConfirmFile(Lister& lister) {
    ClearRows(lister, 7, 16);
    Centre(lister, MessageNaming("Listing: ", lister.texts.fileToList, ", OK? "), 11);
    uint8_t key = AskKey(lister, 39, 13);
    Echo(key == kEnter ? 'Y' : key);
    if (!IsYesKey(key)) return false;
    ShowFileFound(lister);
    return true;
}

void AskOptions(Lister& lister) {
    ClearRows(lister, 9, 16);
    Show(lister, "Options: L for Line Numbering              ", 10, 23);
    Show(lister, "   M for Mark KeyWords               ", 11, 29);
    Show(lister, "   X for X-Ref (Cross-reference)     ", 12, 29);
    int row = 13;
    if (lister.printer.settings.pageControl == FormFeed) Show(lister, "   F for Feed out a blank page       ", row++, 29);
    Show(lister, "   V for Vanilla (plain text)        ", row, 29);

    platform::GotoXY(37, row + 2);
    ShortString answer(5);
    EditLine(lister, answer, 5);
    if (answer.Empty())
        answer = "P"; // the menu does not name P, but it is the answer to Enter alone
    else if (IsAbortKey(answer.First()))
        AbortRun(lister);
    platform::Delay(200);
    ParseOptionLetters(lister, answer);
}

int ShowSummary(Lister& lister) {
    const ListOptions& options = lister.options;
    ShortString name = BareFileName(lister.texts.fileToList);
    ClearRows(lister, 9, 17);
    int row = 10;
    if (options.plainText) {
        ShortString first = "You want to print " + name + " as plain text,";
        int column = 40 - first.Length() / 2;
        Show(lister, first, 10, column);
        Show(lister, "with no inclusions or cross-ref, & nothing", 11, column);
        Show(lister, options.feedBlankPage ? "numbered or counted, but" : "marked, numbered or counted.", 12, column);
        row = options.feedBlankPage ? 13 : 12; // the F line then stands on row 14
    } else if (options.crossReferenceOnly) {
        Centre(lister, "You want to cross-reference " + name, 10);
        Centre(lister,
               options.feedBlankPage ? "without printing the source code and" : "without printing the source code", 11);
        row = 11;
    } else {
        Show(lister, "You want to list " + name + " and", 10, 24);
        Show(lister, options.markKeyWords ? "M  Mark the key words" : "P  Leave the key words plain", ++row, 27);
        if (options.numberLines) {
            Show(lister, "L  Number the lines", ++row, 27);
            if (options.markKeyWords) Show(lister, "   & count B/E pairs", ++row, 27);
        } else {
            Show(lister, "   NOT numbering the lines", ++row, 27);
        }
        if (options.crossReference) Show(lister, "X  Cross-Reference the Identifiers  ", ++row, 27);
    }
    if (options.feedBlankPage) Show(lister, "F  Feed out a blank page first      ", ++row, 27);
    return row;
}

bool ConfirmSummary(Lister& lister) {
    if (lister.options.batchRun) return true;
    int last = ShowSummary(lister);
    int question = last + 1 < 17 ? last + 2 : last + 1;
    Show(lister, "Is that correct? ", question, 24);
    uint8_t key = AskKey(lister, 41, question);
    Echo(key);
    ClearRows(lister, 16, question);
    return IsYesKey(key);
}
