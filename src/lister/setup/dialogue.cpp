// The run set-up: printer settings, command line, and the questions the command line left
// open, all inside the banner's frame.
#include "lister/setup/dialogue.h"

#include "common/files/file_names.h"
#include "lister/console/keyboard.h"
#include "lister/console/screen.h"
#include "lister/setup/command_line.h"
#include "lister/setup/stamps.h"
#include "platform/pc.h"

namespace lister {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kEnter = 13;

// Also tested against the first character of an edited line, where a stop key typed into EditLine
// shows up.
bool IsAbortKey(uint8_t key) { return key == kEsc || key == kCtrlC; }
// Enter alone accepts, and any key outside these three counts as a no, not as a mistake to ask
// about again.
bool IsYesKey(uint8_t key) { return key == kEnter || key == 'Y' || key == 'y'; }

void Show(const Dialogue& dialogue, const base::ShortString& text, int row, int column) {
    ShowAt(text, row, column, dialogue.end.screen.messageAttr);
}
void Centre(const Dialogue& dialogue, const base::ShortString& text, int row, uint8_t blankWidth = 0) {
    ShowCentred(text, row, dialogue.end.screen.messageAttr, blankWidth);
}

// One key at the cursor, shown only while it is awaited; the stop keys end the run here.
uint8_t AskKey(const Dialogue& dialogue, int column, int row) {
    // The column comes before the row here, as in GotoXY; Show and Centre take the row first.
    platform::GotoXY(column, row);
    ShowCursor(dialogue.end.screen);
    uint8_t extended = 0;
    uint8_t key = ReadKeyCode(extended); // the flag is of no interest: only the code counts
    HideCursor();
    // Tested after the cursor is hidden, so callers get only keys that answer the question.
    if (IsAbortKey(key)) AbortRun(dialogue.end);
    return key;
}

void Echo(uint8_t key) {
    char c = static_cast<char>(key);
    platform::ConsoleWrite(std::string_view(&c, 1));
}

} // namespace

// Finds a file first, then settles the options, then takes the stamps. The summary is the last
// word on both: refusing it reopens the file, if that was never confirmed, and then the options
// until a summary is accepted.
void RunSetUp(common::LoadedSettings& printer, uint8_t reservedLines, ListOptions& options, SetupTexts& texts,
              SetupFlags& flags, const RunEnd& end) {
    // ReadCommandLine only ever raises batchRun and outputNameTooLong, so both must start out
    // false. The texts are not reset here: the output name stays as the caller left it unless a
    // quoted name replaces it.
    options = ListOptions{};
    flags = SetupFlags{};
    // StartPage sends printer codes only while this is true, so no earlier value may outlast the
    // load.
    printer.settingsLoaded = false;
    // The option letters read the settings' page control (F feeds only by form feed), so the
    // settings are loaded before the command line is read.
    common::LoadPrinterSettings(printer, reservedLines);
    ReadCommandLine(options, texts, flags, printer.settings.pageControl, end);

    // pageControl is copied, so the dialogue can be built only after the settings are loaded; the
    // options, texts and flags are references, and answers reach the caller directly.
    Dialogue dialogue{options, texts, flags, printer.settings.pageControl, end};
    if (texts.fileToList.Empty()) {
        AskForFile(dialogue);
    } else {
        // Such a file is found but not yet confirmed; the user is asked about it only if the
        // summary is refused.
        flags.fileFromCommandLine = true;
        CheckFile(dialogue);
        if (flags.fileToListFound) {
            ShowFileFound(dialogue);
        } else {
            ReportMissingFile(dialogue);
            AskForFile(dialogue);
        }
    }

    // With the options still open there is nothing to sum up, and the test stops before showing a
    // summary.
    if (flags.optionsSettled && !ConfirmSummary(dialogue)) {
        flags.optionsSettled = false;
        if (!flags.fileConfirmed && !ConfirmFile(dialogue)) AskForFile(dialogue);
        do AskOptions(dialogue);
        while (!ConfirmSummary(dialogue));
    }
    if (!flags.optionsSettled) {
        AskOptions(dialogue);
        if (!ConfirmSummary(dialogue)) {
            // A file that came through AskForFile is already confirmed and is not asked about
            // twice.
            if (!flags.fileConfirmed && flags.fileFromCommandLine && !ConfirmFile(dialogue)) AskForFile(dialogue);
            do AskOptions(dialogue);
            while (!ConfirmSummary(dialogue));
        }
        // Letters such as F alone leave the flag false in ParseOptionLetters; the accepted summary
        // settles them all the same.
        flags.optionsSettled = true;
    }

    // Taken after the last question, so the time spent answering does not make the print time
    // stale.
    ReadIdentification(texts.identification);
    texts.printTime = NowText();
    texts.printDate = TodayText();
}

void AskForFile(Dialogue& dialogue) {
    for (;;) {
        PromptForFile(dialogue);
        CheckFile(dialogue);
        if (!dialogue.flags.fileToListFound) {
            ReportMissingFile(dialogue);
            continue;
        }
        // ConfirmFile only returns the answer; storing it here keeps RunSetUp from asking about
        // this file again.
        dialogue.flags.fileConfirmed = ConfirmFile(dialogue);
        if (!dialogue.flags.fileConfirmed) continue;
        ShowFileFound(dialogue);
        return;
    }
}

void PromptForFile(Dialogue& dialogue) {
    base::ShortString& file = dialogue.texts.fileToList;
    ClearRows(dialogue.end.screen, 10, 17);
    Centre(dialogue, "What File do you want to list?", 10);
    platform::GotoXY(34, 12);
    EditLine(dialogue.end.screen, file, 40);
    // Must come before NormaliseFileName, which rewrites the name and could hide the stop key.
    if (IsAbortKey(file.First())) AbortRun(dialogue.end);
    // An empty answer becomes "C:.PAS", which is not found, so the question comes again.
    dialogue.flags.extensionAdded = common::NormaliseFileName(file);
}

void CheckFile(Dialogue& dialogue) {
    SetupTexts& texts = dialogue.texts;
    // Kept so that the .PP try starts from the name as given, whatever the first search leaves in
    // fileToList.
    const base::ShortString named = texts.fileToList;
    dialogue.flags.fileToListFound = common::FindOnPath(texts.fileToList);
    // Named without an extension and no .PAS there: a Free Pascal source ends in .PP.
    if (!dialogue.flags.fileToListFound && dialogue.flags.extensionAdded) {
        // SORT, searched for as SORT.PAS, is tried again as SORT.PP; an extension the user typed
        // is never replaced. The search runs on a separate string, so if it fails too, the message
        // still names the first file.
        base::ShortString other = common::WithExtension(named, ".PP");
        if (common::FindOnPath(other)) {
            texts.fileToList = other;
            dialogue.flags.fileToListFound = true;
        }
    }
    if (dialogue.flags.fileToListFound) {
        // Waits until the extension is decided, so the date and time belong to the file that will
        // be listed.
        StampFile(texts.fileToList, texts.fileDate, texts.fileTime, dialogue.end);
        // The directory runs up to and including the last colon or backslash: C:\SRC\A.PAS gives
        // last = 7 and C:\SRC\, while a bare name leaves 0 and an empty directory.
        int last = 0;
        for (int i = 1; i <= texts.fileToList.Length(); ++i)
            if (texts.fileToList[i] == ':' || texts.fileToList[i] == '\\') last = i;
        texts.sourceDirectory = Copy(texts.fileToList, 1, last);
    } else if (dialogue.options.batchRun) {
        // A batch run has nobody to ask for another name, so it ends before the missing file is
        // reported.
        AbortRun(dialogue.end);
    }
}

void ShowFileFound(const Dialogue& dialogue) {
    const SetupTexts& texts = dialogue.texts;
    // Needs the date and time that CheckFile stamped.
    Centre(dialogue, MessageNaming("", texts.fileToList, ", Created " + texts.fileTime + ", " + texts.fileDate), 7,
           MessageWidth);
    if (!dialogue.options.batchRun) Centre(dialogue, MessageNaming("Output will go to ", texts.outputName, ""), 8, MessageWidth);
}

void ReportMissingFile(Dialogue& dialogue) {
    AlarmTone();
    ClearRows(dialogue.end.screen, 8, 12);
    Centre(dialogue, MessageNaming("Can't find ", dialogue.texts.fileToList, ""), 7);
    FatalTones();
    if (dialogue.options.batchRun) AbortRun(dialogue.end);
}

bool ConfirmFile(Dialogue& dialogue) {
    // This also wipes the file's lines on rows 7 and 8; a yes draws them again below.
    ClearRows(dialogue.end.screen, 7, 16);
    Centre(dialogue, MessageNaming("Listing: ", dialogue.texts.fileToList, ", OK? "), 11);
    uint8_t key = AskKey(dialogue, 39, 13);
    Echo(key == kEnter ? 'Y' : key);
    if (!IsYesKey(key)) return false;
    ShowFileFound(dialogue);
    return true;
}

void AskOptions(Dialogue& dialogue) {
    ClearRows(dialogue.end.screen, 9, 16);
    Show(dialogue, "Options: L for Line Numbering              ", 10, 23);
    Show(dialogue, "   M for Mark KeyWords               ", 11, 29);
    Show(dialogue, "   X for X-Ref (Cross-reference)     ", 12, 29);
    // The F line takes row 13 only with form feeds, so V stands on row 13 or 14 and the answer is
    // typed on row 15 or 16.
    int row = 13;
    if (dialogue.pageControl == common::FormFeed) Show(dialogue, "   F for Feed out a blank page       ", row++, 29);
    Show(dialogue, "   V for Vanilla (plain text)        ", row, 29);

    platform::GotoXY(37, row + 2);
    base::ShortString answer(5);
    EditLine(dialogue.end.screen, answer, 5);
    if (answer.Empty())
        answer = "P"; // the menu does not name P, but it is the answer to Enter alone
    else if (IsAbortKey(answer.First()))
        AbortRun(dialogue.end);
    platform::Delay(200);
    // Replaces every earlier choice except batchRun: answering L and later X leaves only X.
    ParseOptionLetters(dialogue.options, dialogue.flags.optionsSettled, dialogue.pageControl, answer);
}

int ShowSummary(const Dialogue& dialogue) {
    const ListOptions& options = dialogue.options;
    base::ShortString name = common::BareFileName(dialogue.texts.fileToList);
    ClearRows(dialogue.end.screen, 9, 17);
    // From here on row is the last row written, so each further line goes to ++row and the caller
    // can place its question below.
    int row = 10;
    if (options.plainText) {
        base::ShortString first = "You want to print " + name + " as plain text,";
        // Centres the first line about column 40 and aligns the others with it: 41 characters
        // start in column 20.
        int column = 40 - first.Length() / 2;
        Show(dialogue, first, 10, column);
        Show(dialogue, "with no inclusions or cross-ref, & nothing", 11, column);
        Show(dialogue, options.feedBlankPage ? "numbered or counted, but" : "marked, numbered or counted.", 12, column);
        row = options.feedBlankPage ? 13 : 12; // the F line then stands on row 14
    } else if (options.crossReferenceOnly) {
        Centre(dialogue, "You want to cross-reference " + name, 10);
        Centre(dialogue,
               options.feedBlankPage ? "without printing the source code and" : "without printing the source code", 11);
        row = 11;
    } else {
        Show(dialogue, "You want to list " + name + " and", 10, 24);
        // P is shown whenever M is off, even if the user typed only L or X with L.
        Show(dialogue, options.markKeyWords ? "M  Mark the key words" : "P  Leave the key words plain", ++row, 27);
        if (options.numberLines) {
            Show(dialogue, "L  Number the lines", ++row, 27);
            if (options.markKeyWords) Show(dialogue, "   & count B/E pairs", ++row, 27);
        } else {
            Show(dialogue, "   NOT numbering the lines", ++row, 27);
        }
        if (options.crossReference) Show(dialogue, "X  Cross-Reference the Identifiers  ", ++row, 27);
    }
    if (options.feedBlankPage) Show(dialogue, "F  Feed out a blank page first      ", ++row, 27);
    // The longest case, M, L, X and F together, fills rows 10 to 15 and returns 15.
    return row;
}

bool ConfirmSummary(Dialogue& dialogue) {
    // Counts as a yes without drawing anything, so a batch run never waits for a key here.
    if (dialogue.options.batchRun) return true;
    int last = ShowSummary(dialogue);
    // Leaves a blank row above the question: a summary ending on row 12 puts it on row 14, one
    // ending on row 15 on row 17.
    int question = last + 1 < 17 ? last + 2 : last + 1;
    Show(dialogue, "Is that correct? ", question, 24);
    uint8_t key = AskKey(dialogue, 41, question);
    Echo(key);
    ClearRows(dialogue.end.screen, 16, question);
    return IsYesKey(key);
}

} // namespace lister
