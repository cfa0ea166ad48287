// The key-word list from TAV.WDS, its lookup table, and the codes the options call for.
#include "lister/setup/key_words.h"

#include <cstring>

#include "common/files/file_names.h"
#include "platform/dos_files.h"

namespace {

constexpr int kMaxEntries = 100;
constexpr uint8_t kMaxWord = 20;
constexpr int kNewerDialectLines = 45; // shorter lists are the older dialect's

// The chain index of a first character, or -1 when no chain exists for it.
int ChainOf(uint8_t first) { return first >= 'A' && first <= 'Z' ? first - 'A' : -1; }

} // namespace

bool IsKeyWord(const KeyWordTable& table, const ShortString& word) {
    return IsKeyWord(table, word.Data(), word.Length());
}

bool IsKeyWord(const KeyWordTable& table, const char* word, int length) {
    if (length <= 0) return false;
    int chain = ChainOf(static_cast<uint8_t>(word[0]));
    if (chain < 0 || table.heads[chain] == nullptr) return false;
    if (length > table.longestKeyWord) return false;
    // No text of the chain has this length, so the walk could find none (texts have at most
    // 20 characters).
    if (length > kMaxWord || (table.lengths[chain] >> length & 1u) == 0) return false;
    for (const KeyWordNode* node = table.heads[chain]; node != nullptr; node = node->next)
        if (node->text.Length() == length && std::memcmp(node->text.Data(), word, static_cast<size_t>(length)) == 0)
            return true;
    return false;
}

int FindNextKeyWord(const KeyWordTable& table, const ShortString& wordLine, int& scanPosition, int& wordStart) {
    const int length = wordLine.Length();
    const char* w = wordLine.Data() - 1; // 1-based below
    int p = scanPosition;
    int found = 0;
    do {
        ++p;
        while (p <= length && w[p] == ' ') ++p;
        if (p > length) break;
        const uint8_t first = static_cast<uint8_t>(w[p]);
        if (first < 'A' || first > 'Z' || table.heads[first - 'A'] == nullptr) {
            while (p <= length && w[p] != ' ') ++p;
        } else if (p < length) {
            wordStart = p;
            const int begin = p;
            while (p <= length && w[p] != ' ') ++p;
            const int n = p - begin;
            // A word longer than every key word (at most 20 characters) is none.
            if (n <= table.longestKeyWord && IsKeyWord(table, w + begin, n)) found = n;
        }
    } while (found == 0 && p < length);
    scanPosition = p;
    return found;
}

ShortString NextKeyWord(const KeyWordTable& table, const ShortString& wordLine, int& scanPosition, int& wordStart) {
    ShortString word{kMaxWord};
    const int n = FindNextKeyWord(table, wordLine, scanPosition, wordStart);
    if (n > 0) word.Assign(std::string_view(wordLine.Data() + wordStart - 1, static_cast<size_t>(n)));
    return word;
}

void AddKeyWord(KeyWordTable& table, const ShortString& word) {
    ShortString text(kMaxWord);
    text = word;
    int chain = ChainOf(text.First());
    if (chain < 0) return; // no chain could ever hold it
    KeyWordNode& node = table.nodes.emplace_back();
    node.text = text;
    table.lengths[chain] |= 1u << text.Length();
    KeyWordNode** link = &table.heads[chain];
    while (*link != nullptr) link = &(*link)->next;
    *link = &node;
}

void LoadKeyWordFile(KeyWordList& list, bool& olderDialect, const RunEnd& end) {
    ShortString name("TAV.WDS");
    if (!FindDataFileOnPath(name)) FatalError(end, "TAV.WDS", "Can't find it on path.");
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
    olderDialect = count < kNewerDialectLines;
}

void BuildKeyWordTable(KeyWordTable& table, bool& olderDialect, const RunEnd& end) {
    KeyWordList list;
    LoadKeyWordFile(list, olderDialect, end);
    for (KeyWordNode*& head : table.heads) head = nullptr;
    for (uint32_t& lengths : table.lengths) lengths = 0;
    table.nodes.clear();
    table.longestKeyWord = 0;
    for (int j = 0; j < list.keyWordCount; ++j) {
        const ShortString& entry = list.entries[j];
        if (ChainOf(entry.First()) < 0) continue; // empty, blank, digit ...: never findable
        AddKeyWord(table, entry);
        if (entry.Length() > table.longestKeyWord) table.longestKeyWord = entry.Length();
    }
}

void ApplyListOptions(ListOptions& options, ShortString& markStart, ShortString& markStop,
                      const PrinterSettings& settings) {
    if (settings.pageControl != FormFeed) options.feedBlankPage = false;
    if (options.markKeyWords) {
        markStart = CodeText(settings.underlineStart);
        markStop = CodeText(settings.underlineStop);
    } else {
        markStart.Clear();
        markStop.Clear();
    }
}
