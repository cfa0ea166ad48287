// The command line: the file to list, the option letters and a quoted output name.
#include "lister/setup/command_line.h"

#include "common/files/file_names.h"
#include "lister/console/keyboard.h"
#include "platform/dos.h"

namespace lister {

namespace {

constexpr uint8_t kOptionTextMax = 128;
constexpr int kOutputNameMax = 40;

void RefuseLongOutputName(const SetupFlags& flags, const RunEnd& end) {
    if (flags.outputNameTooLong)
        FatalError(end, "", "Output name too long (over " + common::NumberToText(kOutputNameMax, 0) + " characters)");
}

} // namespace

base::ShortString TakeQuotedName(const base::ShortString& text, base::ShortString& outputName,
                                 bool& outputNameTooLong) {
    base::ShortString rest(kOptionTextMax);
    rest = text;
    int at = Pos('"', rest);
    if (at == 0) return rest;
    Delete(rest, at, 1);
    base::ShortString name;
    while (at <= rest.Length() && rest[at] != '"') {
        name += static_cast<char>(rest[at]);
        Delete(rest, at, 1);
    }
    if (at <= rest.Length()) Delete(rest, at, 1); // the closing quote; it may be missing
    // A name cut to fit would be another file, perhaps one that exists: it is refused whole
    // (once the command line is read, so that a batch run ends as one).
    if (name.Length() > kOutputNameMax)
        outputNameTooLong = true;
    else if (!name.Empty())
        outputName = name;
    return rest;
}

void ParseOptionLetters(ListOptions& options, bool& settled, uint8_t pageControl, const base::ShortString& text) {
    base::ShortString letters(kOptionTextMax);
    letters = common::UpperCased(text);
    settled = false;

    options.feedBlankPage = Contains(letters, 'F') && pageControl == common::FormFeed;
    if (Contains(letters, 'V')) {
        // Vanilla: plain text, whatever else was asked for, but F.
        options.plainText = true;
        options.plainKeyWords = true;
        options.crossReference = false;
        options.crossReferenceOnly = false;
        options.numberLines = false;
        options.markKeyWords = false;
        settled = true;
        return;
    }
    options.plainText = false;
    options.crossReference = Contains(letters, 'X');
    if (Contains(letters, 'P')) {
        options.plainKeyWords = true;
        letters = "P"; // P hides L and M
    } else {
        options.plainKeyWords = false;
    }
    options.numberLines = Contains(letters, 'L');
    options.markKeyWords = Contains(letters, 'M');
    options.crossReferenceOnly =
        options.crossReference && !(options.plainKeyWords || options.numberLines || options.markKeyWords);
    if (options.plainKeyWords || options.numberLines || options.crossReference || options.markKeyWords)
        settled = true;
    if (!settled && options.batchRun) {
        options.plainKeyWords = true;
        settled = true;
    }
}

void ReadCommandLine(ListOptions& options, SetupTexts& texts, SetupFlags& flags, uint8_t pageControl,
                     const RunEnd& end) {
    texts.optionText.Clear();
    flags.optionsSettled = false;

    int count = platform::ParamCount();
    if (count == 0) {
        texts.fileToList.Clear();
        return;
    }
    texts.fileToList = common::UpperCased(platform::ParamStr(1));
    if (Contains(texts.fileToList, '"'))
        texts.fileToList = TakeQuotedName(texts.fileToList, texts.outputName, flags.outputNameTooLong);
    if (!texts.fileToList.Empty()) flags.extensionAdded = common::NormaliseFileName(texts.fileToList);
    if (count == 1) {
        RefuseLongOutputName(flags, end);
        return; // the options stay open for the menu
    }

    for (int i = 2; i <= count; ++i) texts.optionText += common::UpperCased(platform::ParamStr(i));
    if (Contains(texts.optionText, '"'))
        texts.optionText = TakeQuotedName(texts.optionText, texts.outputName, flags.outputNameTooLong);
    if (Contains(texts.optionText, "BAT")) options.batchRun = true;
    RefuseLongOutputName(flags, end);
    if (EscPressed()) AbortRun(end);
    ParseOptionLetters(options, flags.optionsSettled, pageControl, texts.optionText);
}

} // namespace lister
