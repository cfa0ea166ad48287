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

namespace {

// Reads TAV.WDS found on the path, each of its first 100 lines (cut to a key word's length)
// upper-cased and handed to take, and sets olderDialect; ends the run when the file is
// missing or unreadable. Further lines are left unread.
template <typename Take>
void ReadKeyWordLines(bool& olderDialect, const RunEnd& end, Take&& take) {
    base::ShortString name("TAV.WDS");
    if (!common::FindDataFileOnPath(name)) FatalError(end, "TAV.WDS", "Can't find it on path.");
    platform::TextFile file;
    file.OpenDataFile(name.View());
    int count = 0;
    base::ShortString line(kMaxWord);
    while (count < kMaxEntries && !file.AtEnd()) {
        file.ReadLine(line, kMaxWord);
        take(common::UpperCased(line));
        ++count;
    }
    file.Close();
    olderDialect = count < kNewerDialectLines;
}

} // namespace

void LoadKeyWordFile(KeyWordList& list, bool& olderDialect, const RunEnd& end) {
    int count = 0;
    ReadKeyWordLines(olderDialect, end, [&](const base::ShortString& entry) { list.entries[count++] = entry; });
    list.keyWordCount = count;
}

// The lines go into the table as they are read: no list of 100 texts is built on the way.
void BuildKeyWordTable(KeyWordTable& table, bool& olderDialect, const RunEnd& end) {
    ClearKeyWords(table);
    ReadKeyWordLines(olderDialect, end, [&](const base::ShortString& entry) {
        if (KeyWordChain(entry.First()) < 0) return; // empty, blank, digit ...: never findable
        AddKeyWord(table, entry);
        if (entry.Length() > table.longestKeyWord) table.longestKeyWord = entry.Length();
    });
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
