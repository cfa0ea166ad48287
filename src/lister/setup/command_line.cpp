// The command line: the file to list, the option letters and a quoted output name.
#include "lister/setup/command_line.h"

#include "common/files/file_names.h"
#include "lister/console/ending.h"
#include "lister/console/keyboard.h"
#include "lister/lister.h"
#include "platform/dos.h"

namespace {

constexpr uint8_t kOptionTextMax = 128;
constexpr int kOutputNameMax = 40;

void RefuseLongOutputName(Lister& lister) {
    if (lister.flags.outputNameTooLong)
        FatalError(lister, "", "Output name too long (over " + NumberToText(kOutputNameMax, 0) + " characters)");
}

} // namespace

ShortString TakeQuotedName(Lister& lister, const ShortString& text) {
    ShortString rest(kOptionTextMax);
    rest = text;
    int at = Pos('"', rest);
    if (at == 0) return rest;
    Delete(rest, at, 1);
    ShortString name;
    while (at <= rest.Length() && rest[at] != '"') {
        name += static_cast<char>(rest[at]);
        Delete(rest, at, 1);
    }
    if (at <= rest.Length()) Delete(rest, at, 1); // the closing quote; it may be missing
    // A name cut to fit would be another file, perhaps one that exists: it is refused whole
    // (once the command line is read, so that a batch run ends as one).
    if (name.Length() > kOutputNameMax)
        lister.flags.outputNameTooLong = true;
    else if (!name.Empty())
        lister.texts.outputName = name;
    return rest;
}

void ParseOptionLetters(Lister& lister, const ShortString& text) {
    ListOptions& options = lister.options;
    bool& settled = lister.flags.optionsSettled;
    ShortString letters(kOptionTextMax);
    letters = UpperCased(text);
    settled = false;

    options.feedBlankPage = Contains(letters, 'F') && lister.printer.settings.pageControl == FormFeed;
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

void ReadCommandLine(Lister& lister) {
    SetupTexts& texts = lister.texts;
    texts.optionText.Clear();
    lister.flags.optionsSettled = false;

    int count = platform::ParamCount();
    if (count == 0) {
        texts.fileToList.Clear();
        return;
    }
    texts.fileToList = UpperCased(platform::ParamStr(1));
    if (Contains(texts.fileToList, '"')) texts.fileToList = TakeQuotedName(lister, texts.fileToList);
    if (!texts.fileToList.Empty()) lister.flags.extensionAdded = NormaliseFileName(texts.fileToList);
    if (count == 1) {
        RefuseLongOutputName(lister);
        return; // the options stay open for the menu
    }

    for (int i = 2; i <= count; ++i) texts.optionText += UpperCased(platform::ParamStr(i));
    if (Contains(texts.optionText, '"')) texts.optionText = TakeQuotedName(lister, texts.optionText);
    if (Contains(texts.optionText, "BAT")) lister.options.batchRun = true;
    RefuseLongOutputName(lister);
    if (EscPressed()) AbortRun(lister);
    ParseOptionLetters(lister, texts.optionText);
}
