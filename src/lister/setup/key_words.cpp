// The key-word list from TAV.WDS read into the key-word table, and the codes the options call for.
#include "lister/setup/key_words.h"

#include "common/files/file_names.h"
#include "platform/dos_files.h"

namespace lister {

namespace {

constexpr int kMaxEntries = 100;
constexpr uint8_t kMaxWord = 20;
constexpr int kNewerDialectLines = 45; // shorter lists are the older dialect's

} // namespace

void LoadKeyWordFile(KeyWordList& list, bool& olderDialect, const RunEnd& end) {
    base::ShortString name("TAV.WDS");
    if (!common::FindDataFileOnPath(name)) FatalError(end, "TAV.WDS", "Can't find it on path.");
    platform::TextFile file;
    file.OpenDataFile(name.View());
    int count = 0;
    // The list has room for 100 entries; further lines are left unread.
    while (count < kMaxEntries && !file.AtEnd()) {
        base::ShortString line(kMaxWord);
        file.ReadLine(line, kMaxWord);
        list.entries[count] = common::UpperCased(line);
        ++count;
    }
    list.keyWordCount = count;
    file.Close();
    olderDialect = count < kNewerDialectLines;
}

void BuildKeyWordTable(KeyWordTable& table, bool& olderDialect, const RunEnd& end) {
    KeyWordList list;
    LoadKeyWordFile(list, olderDialect, end);
    ClearKeyWords(table);
    for (int j = 0; j < list.keyWordCount; ++j) {
        const base::ShortString& entry = list.entries[j];
        if (KeyWordChain(entry.First()) < 0) continue; // empty, blank, digit ...: never findable
        AddKeyWord(table, entry);
        if (entry.Length() > table.longestKeyWord) table.longestKeyWord = entry.Length();
    }
}

void ApplyListOptions(ListOptions& options, base::ShortString& markStart, base::ShortString& markStop,
                      const common::PrinterSettings& settings) {
    if (settings.pageControl != common::FormFeed) options.feedBlankPage = false;
    if (options.markKeyWords) {
        markStart = common::CodeText(settings.underlineStart);
        markStop = common::CodeText(settings.underlineStop);
    } else {
        markStart.Clear();
        markStop.Clear();
    }
}

} // namespace lister
