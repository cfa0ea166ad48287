// The key-word table and its lookup.
#include "lister/setup/key_word_table.h"

#include <cstring>
#include <string_view>

namespace {

constexpr uint8_t kMaxWord = 20;

} // namespace

bool IsKeyWord(const KeyWordTable& table, const ShortString& word) {
    return IsKeyWord(table, word.Data(), word.Length());
}

bool IsKeyWord(const KeyWordTable& table, const char* word, int length) {
    if (length <= 0) return false;
    int chain = KeyWordChain(static_cast<uint8_t>(word[0]));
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
    int chain = KeyWordChain(text.First());
    if (chain < 0) return; // no chain could ever hold it
    KeyWordNode& node = table.nodes.emplace_back();
    node.text = text;
    table.lengths[chain] |= 1u << text.Length();
    KeyWordNode** link = &table.heads[chain];
    while (*link != nullptr) link = &(*link)->next;
    *link = &node;
}

