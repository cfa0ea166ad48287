// The key-word list from TAV.WDS, its lookup table, and the codes the options call for.
#include "lister/setup/key_words.h"

#include <cstring>

#include "common/files/file_names.h"
#include "lister/console/ending.h"
#include "lister/lister.h"
#include "platform/dos_files.h"

namespace {

constexpr int kMaxEntries = 100;
constexpr uint8_t kMaxWord = 20;
constexpr int kNewerDialectLines = 45; // shorter lists are the older dialect's

} // namespace

void LoadKeyWordFile(Lister& lister, KeyWordList& list) {
    ShortString name("TAV.WDS");
    if (!FindDataFileOnPath(name)) FatalError(lister, "TAV.WDS", "Can't find it on path.");
    platform::TextFile file;
    file.OpenDataFile(name.View());
    int count = 0;
    // The list has room for 100 entries; further lines are left unread.
    while (count < kMaxEntries && !file.AtEnd()) {
        ShortString line(kMaxWord);
        file.ReadLine(line, kMaxWord);
        list.entries[count] = UpperCased(line);
        ++count;
    }
    list.keyWordCount = count;
    file.Close();
    lister.olderDialect = count < kNewerDialectLines;
}

void BuildKeyWordTable(Lister& lister) {
    KeyWordList list;
    LoadKeyWordFile(lister, list);
    KeyWordTable& table = lister.keyWords;
    ClearKeyWords(table);
    for (int j = 0; j < list.keyWordCount; ++j) {
        const ShortString& entry = list.entries[j];
        if (KeyWordChain(entry.First()) < 0) continue; // empty, blank, digit ...: never findable
        AddKeyWord(table, entry);
        if (entry.Length() > table.longestKeyWord) table.longestKeyWord = entry.Length();
    }
}

void ApplyListOptions(Lister& lister) {
    const PrinterSettings& settings = lister.printer.settings;
    if (settings.pageControl != FormFeedPageControl) lister.options.feedBlankPage = false;
    if (lister.options.markKeyWords) {
        lister.markStart = CodeText(settings.underlineStart);
        lister.markStop = CodeText(settings.underlineStop);
    } else {
        lister.markStart.Clear();
        lister.markStop.Clear();
    }
    lister.endOfRunCodes = CodeText(settings.afterPrinting);
}
