// The key-word table and its lookup.
#include "lister/setup/key_word_table.h"

#include <cstring>
#include <string_view>

namespace lister {

namespace {

constexpr uint8_t kMaxWord = 20;

// The place in the index where the probe for a word starts.
size_t IndexStart(const char* word, int length) {
    const unsigned first = static_cast<uint8_t>(word[0]);
    const unsigned second = static_cast<uint8_t>(word[length > 1 ? 1 : 0]);
    const unsigned last = static_cast<uint8_t>(word[length - 1]);
    return (static_cast<unsigned>(length) * 37u + first * 11u + second * 3u + last * 7u) % KeyWordTable::IndexSize;
}

KeyWordKind KindOf(std::string_view w) {
    if (w == "BEGIN" || w == "REPEAT" || w == "CASE" || w == "TRY" || w == "ASM") return KeyWordKind::OpensBlock;
    if (w == "RECORD") return KeyWordKind::Record;
    if (w == "END") return KeyWordKind::End;
    if (w == "UNTIL") return KeyWordKind::Until;
    if (w == "CLASS" || w == "OBJECT" || w == "INTERFACE" || w == "DISPINTERFACE" || w == "OBJCCLASS" ||
        w == "OBJCPROTOCOL" || w == "OBJCCATEGORY")
        return KeyWordKind::TypeBody;
    if (w == "PACKED") return KeyWordKind::Packed;
    if (w == "UNIT") return KeyWordKind::Unit;
    if (w == "IMPLEMENTATION") return KeyWordKind::Implementation;
    if (w == "PROCEDURE" || w == "FUNCTION" || w == "CONSTRUCTOR" || w == "DESTRUCTOR") return KeyWordKind::Procedure;
    return KeyWordKind::Plain;
}

} // namespace

void ClearKeyWords(KeyWordTable& table) {
    for (KeyWordNode*& head : table.heads) head = nullptr;
    for (uint32_t& lengths : table.lengths) lengths = 0;
    for (const KeyWordNode*& place : table.index) place = nullptr;
    table.indexed = 0;
    table.indexComplete = true;
    table.nodes.clear();
    table.longestKeyWord = 0;
}

bool IsKeyWord(const KeyWordTable& table, const base::ShortString& word) {
    return IsKeyWord(table, word.Data(), word.Length());
}

bool IsKeyWord(const KeyWordTable& table, const char* word, int length) {
    return FindKeyWord(table, word, length) != nullptr;
}

const KeyWordNode* FindKeyWord(const KeyWordTable& table, const char* word, int length) {
    if (length <= 0) return nullptr;
    int chain = KeyWordChain(static_cast<uint8_t>(word[0]));
    if (chain < 0 || table.heads[chain] == nullptr) return nullptr;
    if (length > table.longestKeyWord) return nullptr;
    // No text of the chain has this length, so the walk could find none (texts have at most
    // 20 characters).
    if (length > kMaxWord || (table.lengths[chain] >> length & 1u) == 0) return nullptr;
    auto same = [&](const KeyWordNode* node) {
        return node->text.Length() == length && std::memcmp(node->text.Data(), word, static_cast<size_t>(length)) == 0;
    };
    if (table.indexComplete) {
        for (size_t i = IndexStart(word, length); table.index[i] != nullptr; i = (i + 1) % KeyWordTable::IndexSize)
            if (same(table.index[i])) return table.index[i];
        return nullptr;
    }
    for (const KeyWordNode* node = table.heads[chain]; node != nullptr; node = node->next)
        if (same(node)) return node;
    return nullptr;
}

int FindNextKeyWord(const KeyWordTable& table, const base::ShortString& wordLine, int& scanPosition, int& wordStart) {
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

base::ShortString NextKeyWord(const KeyWordTable& table, const base::ShortString& wordLine, int& scanPosition,
                              int& wordStart) {
    base::ShortString word{kMaxWord};
    const int n = FindNextKeyWord(table, wordLine, scanPosition, wordStart);
    if (n > 0) word.Assign(std::string_view(wordLine.Data() + wordStart - 1, static_cast<size_t>(n)));
    return word;
}

void AddKeyWord(KeyWordTable& table, const base::ShortString& word) {
    base::ShortString text(kMaxWord);
    text = word;
    int chain = KeyWordChain(text.First());
    if (chain < 0) return; // no chain could ever hold it
    KeyWordNode& node = table.nodes.emplace_back();
    node.text = text;
    node.kind = KindOf(text.View());
    table.lengths[chain] |= 1u << text.Length();
    KeyWordNode** link = &table.heads[chain];
    while (*link != nullptr) link = &(*link)->next;
    *link = &node;
    if (!table.indexComplete) return;
    if ((table.indexed + 1) * 2 > KeyWordTable::IndexSize) {
        table.indexComplete = false;
        return;
    }
    // A text added twice is found where it was placed first, as in its chain.
    size_t i = IndexStart(text.Data(), text.Length());
    while (table.index[i] != nullptr) i = (i + 1) % KeyWordTable::IndexSize;
    table.index[i] = &node;
    ++table.indexed;
}

} // namespace lister
