// The listing run: the output opened and the printer set up, every line of the source and
// its include files listed (commands in the source obeyed, long lines carried over, pages
// broken), Esc polled between lines, and the cross-reference phase at the end.
#include "lister/listing_driver.h"

#include <cstring>
#include <memory>

#include "common/files/file_names.h"
#include "lister/console/ending.h"
#include "lister/console/keyboard.h"
#include "lister/console/screen.h"
#include "lister/engine/include_files.h"
#include "lister/engine/line_layout.h"
#include "lister/engine/overwrite_guard.h"
#include "lister/lister.h"
#include "lister/page/page_headers.h"
#include "lister/page/paging.h"
#include "lister/xref/report.h"
#include "platform/dos.h"
#include "platform/rendered_output.h"
#include "platform/dos_files.h"

namespace lister {

namespace {

// True when the output would be the file being listed: the same host path, or the same file
// reached another way (a link). Creating the output truncates it, so the source would be lost.
bool OutputIsSource(const base::ShortString& outputName, const base::ShortString& sourceName) {
    auto output = platform::MapDosName(outputName.View(), true);
    auto source = platform::MapDosName(sourceName.View(), false);
    if (!output || !source || output->device != platform::DeviceKind::None ||
        source->device != platform::DeviceKind::None)
        return false;
    return output->path == source->path || platform::SameFile(output->path, source->path);
}

// Steps an include file that has run out back to the file that included it. The marks of the
// level left behind must not stay on the lines that follow.
void LeaveEmptyInclude(ListingState& state) {
    state.sourceFiles[state.includeLevel].TryClose();
    --state.includeLevel;
    state.depthMarks.Clear();
    for (int level = 2; level <= state.includeLevel; ++level) state.depthMarks += '*';
}

// Closes the include file whose last line was just read and goes back to the file that
// included it. The line carries the "Finished" note, unless an include directive in it left
// a note of its own.
void FinishInclude(ListingState& state, bool directiveNote) {
    state.sourceFiles[state.includeLevel].TryClose();
    --state.includeLevel;
    if (!directiveNote) state.includeState = IncludeState::Finished;
    IncludeNote(state);
}

// Whether the line holds a tab or a character 0 (two library searches, many bytes a step).
bool HoldsTabOrFill(const base::ShortString& line) {
    const size_t length = static_cast<size_t>(line.Length());
    return std::memchr(line.Data(), '\t', length) != nullptr || std::memchr(line.Data(), '\0', length) != nullptr;
}

// Fills the carried-over text up with the next characters of a long source line. When the
// line ends there and it was the last of an include file, that file is finished here, as a
// short last line finishes it when it is read; if a directive in the line has opened a
// deeper file meanwhile, the line loop leaves the finished one once the deeper one is done.
void ReadOnInSourceLine(ListingState& state) {
    platform::TextFile& file = state.sourceFiles[state.sourceLineLevel];
    state.sourceLineGoesOn = !file.ReadLinePart(state.currentLine, 255);
    if (!state.sourceLineGoesOn && state.sourceLineLevel > 1 && state.sourceLineLevel == state.includeLevel &&
        file.AtEnd())
        FinishInclude(state, false);
}

// Takes the text carried over from the line before as the line to print, reading on in a
// long source line when it goes on; whether it holds a tab or a character 0.
[[gnu::noinline]] bool TakeHeldText(ListingState& state) {
    state.currentLine = state.heldText;
    state.heldPending = false;
    if (state.sourceLineGoesOn) ReadOnInSourceLine(state);
    return HoldsTabOrFill(state.currentLine);
}

// What a line read fresh does besides being printed: the header, paging and include commands
// in it (commands: it may hold some) and the end of the include file it was the last line of.
// Whether a paging command in it wants a new page.
[[gnu::noinline]] bool ObeyLine(Lister& lister, platform::TextFile& file, bool commands) {
    ListingState& state = lister.listing;
    const base::ShortString& line = state.currentLine;
    bool newPageWanted = false;
    const bool directive = commands && IsIncludeDirective(line);
    const bool lastOfInclude = state.includeLevel > 1 && !state.sourceLineGoesOn && file.AtEnd();
    // The last line of an include file normally closes it before the line is looked at.
    // When that line is itself an include directive, the file is closed only after the
    // directive: otherwise two files that include each other in their last lines would
    // never get deeper than one level, and the listing would never end.
    if (lastOfInclude && !directive) FinishInclude(state, false);
    if (commands) {
        if (Contains(line, "{.")) {
            if (Contains(line, HeaderKey))
                HeaderCommands(PageHeaders{state.page, lister.printer.bodyLines, lister.tabSize, lister.texts}, line);
            if (Contains(line, "{.C") || Contains(line, "{.P"))
                newPageWanted = PagingCommands(state.page, lister.printer.bodyLines, line);
        }
    }
    if (directive) {
        const uint8_t levelBefore = state.includeLevel;
        if (lastOfInclude) state.includeState = IncludeState::Nothing;
        IncludeDirective(state, lister.texts.sourceDirectory, lister.olderDialect, lister.End());
        // Opened: the finished file is left when the new one is done (the line loop).
        if (lastOfInclude && state.includeLevel == levelBefore) FinishInclude(state, state.includeState != IncludeState::Nothing);
    }
    return newPageWanted;
}

// Starts a page, ending the one before first when there is one to end.
[[gnu::noinline]] void BreakPage(Lister& lister, bool endPage) {
    const PageFrame frame = lister.Frame();
    if (endPage) EndPage(frame, lister.listing.page.linesOnPage);
    StartPage(frame);
}

// The layout of a line too long for its room or holding a tab or a character 0: what does not
// fit is held over, tabs are expanded and characters 0 become blanks. SplitLine only shortens
// the line and IndentRemainder changes only the remainder, so a line that holds neither a
// tab nor a character 0 holds none after them either.
[[gnu::noinline]] void LayOutLine(ListingState& state, uint8_t tabSize, bool tabOrFill) {
    base::ShortString& line = state.currentLine;
    if (line.Length() > state.availableWidth) SplitLine(state, state.availableWidth);
    if (tabOrFill && Contains(line, '\t')) ExpandTabs(state, tabSize);
    if (!state.heldText.Empty()) IndentRemainder(state);
    if (tabOrFill && Contains(line, '\0')) NulsToBlanks(line);
}

// Reads, lays out and prints the next line (or the held rest of one) under the run's scanner
// rules; can end the run through its writes and includes. Inline in the line loop, which runs
// it for every line.
[[gnu::always_inline]] inline void ListNextLine(Lister& lister, const ScanRules& rules) {
    ListingState& state = lister.listing;
    const ListOptions& options = lister.options;
    base::ShortString& line = state.currentLine;
    bool newPageWanted = false;
    // A paging command only breaks a page that was started before this line.
    const bool pageStarted = state.page.linesOnPage != -1;
    // Whether the line holds a tab or a character 0: the read says so for a line read fresh.
    bool tabOrFill;

    if (state.heldPending) [[unlikely]] {
        tabOrFill = TakeHeldText(state);
    } else {
        platform::TextFile& file = state.sourceFiles[state.includeLevel];
        line.Clear();
        platform::TextFile::LineMarks marks;
        state.sourceLineGoesOn = !file.ReadLinePart(line, 255, marks);
        state.sourceLineLevel = state.includeLevel;
        tabOrFill = marks.tabOrNul;
        // Commands and include directives start with a brace: a line without one holds none,
        // and in the file listed first no line is the last of an include file.
        const bool commands = !options.plainText && marks.brace;
        if (commands || state.includeLevel > 1) [[unlikely]]
            newPageWanted = ObeyLine(lister, file, commands);
        if (state.page.linesOnPage == -1) [[unlikely]]
            BreakPage(lister, false);
    }

    state.heldText.Clear();
    state.availableWidth = state.lineWidth - state.depthMarks.Length() - state.includeNote.Length();
    // A line that fits and holds neither a tab nor a character 0 is printed as it is.
    if (line.Length() > state.availableWidth || tabOrFill) [[unlikely]]
        LayOutLine(state, lister.tabSize, tabOrFill);
    // The layout keeps a line within 253 characters; should it ever not, the rest is carried
    // over rather than cut off by the blanks PrintLine puts round it for the word scanner.
    if (line.Length() > base::ShortString::kLimit - 2) SplitLine(state, base::ShortString::kLimit - 2);
    // The rest of a long source line always follows as carried-over text, never as a line of
    // its own with a number.
    if (state.sourceLineGoesOn) state.heldPending = true;

    if (!options.crossReferenceOnly &&
        (state.page.linesOnPage >= lister.printer.bodyLines || (newPageWanted && pageStarted))) [[unlikely]]
        BreakPage(lister, true);
    ++state.page.linesOnPage;
    PrintLine(state, options, rules, lister.listingOutput);
}

} // namespace

void RunListing(Lister& lister) {
    ListingState& state = lister.listing;
    const ListOptions& options = lister.options;
    RunProgress& progress = lister.progress;

    ShowRunTitle(lister.screen, options, lister.texts);
    progress.aborted = EscPressed();
    if (progress.aborted) return;
    OpenListing(lister);
    const PageFrame frame = lister.Frame();
    if (options.feedBlankPage) EndPage(frame, 0);
    if (!options.crossReferenceOnly) state.page.linesOnPage = -1;
    ShowCounterLabels(lister.screen, options);

    // The scanner's rules are the run's: made once, not for every line.
    const ScanRules rules{lister.keyWords,        lister.markStart,           lister.markStop,
                          options.markKeyWords,   lister.printer.noUnderline, options.numberLines};
    for (;;) {
        if (!state.heldPending) {
            while (state.includeLevel > 1 && state.sourceFiles[state.includeLevel].AtEnd()) LeaveEmptyInclude(state);
            if (state.sourceFiles[state.includeLevel].AtEnd()) break;
        }
        if (progress.aborted) break;
        ListNextLine(lister, rules);
        progress.aborted = EscPressed();
    }

    CloseSources(state);
    if (!options.crossReferenceOnly) EndPage(frame, state.page.linesOnPage);
    if (!options.crossReference || progress.aborted) return;

    ShowCrossReferenceTitle(lister.screen, lister.texts.outputName);
    CrossReferenceReport(state.xref, frame, state.lineNumber - 1, ReportRowWidth(options, state.lineWidth));
    ShowReportTotals(state.xref);
    EndPage(frame, state.page.linesOnPage);
}

void OpenListing(Lister& lister) {
    const SetupTexts& texts = lister.texts;
    const common::LoadedSettings& printer = lister.printer;
    const RunEnd end = lister.End();
    RunProgress& progress = lister.progress;

    if (OutputIsSource(texts.outputName, texts.fileToList))
        FatalError(end, "", "Output would overwrite " + common::BareFileName(texts.fileToList));

    // Asked before the output is opened too: one that has to be written in place is emptied
    // by the open.
    if (const std::string input = platform::FileReadAt(texts.outputName.View()); !input.empty())
        FatalError(end, "", "Output would overwrite " + common::BareFileName(base::ShortString(input)));
    // A listing that is rendered (a PDF, a print job, the terminal) is rendered for the
    // printer these settings describe.
    platform::ListingDescription description;
    std::memcpy(description.settings, &printer.settings, sizeof(description.settings));
    description.settingsLoaded = printer.settingsLoaded;
    description.title = std::string(common::BareFileName(texts.fileToList).View());
    platform::DescribeListing(description);
    if (int error = lister.listingOutput.TryCreateReplacing(texts.outputName.View())) {
        if (error == platform::kStoppedByKey) AbortRun(end);
        platform::IoErrorStop(error);
    }
    RefuseOverwrite(end);
    if (printer.settingsLoaded) lister.listingOutput.Write(common::CodeText(printer.settings.beforePrinting));
    progress.setupSent = printer.settingsLoaded;
    progress.stage = OutputStage::Opened;
    HideCursor();

    // The state is the run's own, as fresh as the lister: it is built once.
    ListingState& state = lister.listing;
    state.markStartLength = lister.markStart.Length();
    state.markStopLength = lister.markStop.Length();
    // No page is open; the line loop starts the first one unless only the report is printed.
    state.page.linesOnPage = 0;

    if (int error = state.sourceFiles[1].TryOpenRead(texts.fileToList.View())) {
        if (error == platform::kStoppedByKey) AbortRun(end);
        platform::IoErrorStop(error);
    }
    progress.stage = OutputStage::SourceOpened;
    const PageHeaders headers{state.page, lister.printer.bodyLines, lister.tabSize, texts};
    SetUpHeaders(headers, lister.options.plainText, lister.options.crossReferenceOnly, state.sourceFiles[1]);
    RefuseOverwrite(end);

    progress.stage = OutputStage::Listing;
    SetLineWidth(lister.listing, lister.printer, lister.options);
    state.availableWidth = state.lineWidth;
}

void ShowRunTitle(const ScreenState& screen, const ListOptions& options, const SetupTexts& texts) {
    const uint8_t attr = screen.messageAttr;
    if (options.crossReferenceOnly) {
        ClearRows(screen, 9, 12);
        ShowCentred(MessageNaming("Scanning ", texts.fileToList, ""), 10, attr, 0);
    } else if (options.crossReference) {
        ClearRows(screen, 8, 12);
        ShowCentred(MessageNaming("Scanning ", texts.fileToList, " and sending to ", texts.outputName, "."), 10, attr, 0);
    } else {
        ClearRows(screen, 8, 12);
        ShowCentred(MessageNaming("Sending ", texts.fileToList, " to ", texts.outputName, ""), 10, attr, 0);
    }
}

void ShowCounterLabels(const ScreenState& screen, const ListOptions& options) {
    const uint8_t attr = screen.messageAttr;
    if (options.crossReference) {
        ShowAt("Program lines:", 14, 15, attr);
    } else {
        ShowAt("--- Not Cross-Referencing ---", 14, 26, attr);
        ShowAt("    Printing Line: ", 16, 26, attr);
    }
}

void ShowCrossReferenceTitle(const ScreenState& screen, const base::ShortString& outputName) {
    ClearRows(screen, 8, 8);
    ShowCentred(MessageNaming("Sending cross-reference to ", outputName, ""), 10, screen.messageAttr, MessageWidth);
}

void CloseSources(ListingState& state) {
    for (int level = 1; level <= MaxIncludeLevel; ++level)
        if (state.sourceFiles[level].IsOpen()) state.sourceFiles[level].TryClose();
}

} // namespace lister
