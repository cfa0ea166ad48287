// The key-word table and its lookup.
#include "lister/setup/key_word_table.h"

#include <array>
#include <cstring>
#include <string_view>

namespace lister {

namespace {

constexpr uint8_t kMaxWord = internal::MaxWord;

constexpr std::array<std::array<uint64_t, 3>, kMaxWord + 1> MakeProbeMasks() {
    std::array<std::array<uint64_t, 3>, kMaxWord + 1> masks{};
    for (int length = 0; length <= kMaxWord; ++length)
        for (int i = 0; i < 3; ++i) {
            const int kept = length - 8 * i; // bytes of this number that belong to the word
            masks[length][i] = kept >= 8 ? ~uint64_t{0} : kept <= 0 ? 0 : (uint64_t{1} << (8 * kept)) - 1;
        }
    return masks;
}

} // namespace

namespace internal {

const std::array<std::array<uint64_t, 3>, kMaxWord + 1> ProbeMasks = MakeProbeMasks();

} // namespace internal

namespace {

using internal::IndexStart;
using internal::MakeProbe;
using internal::Probe;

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

// The slot of the index where a lookup of probe ends: the first copy of a text added twice.
size_t SlotOfIndex(const KeyWordTable& table, const Probe& probe) {
    size_t i = IndexStart(internal::ProbeHash(probe));
    while (table.index[i].node != nullptr && (table.index[i].text[0] != probe.text[0] ||
                                             table.index[i].text[1] != probe.text[1] ||
                                             table.index[i].text[2] != probe.text[2]))
        i = (i + 1) % KeyWordTable::IndexSize;
    return i;
}

bool DirectTaken(const KeyWordTable& table, size_t place) {
    return (table.directTaken[place / 64] >> (place % 64) & 1u) != 0;
}

// Puts the key word of the index slot at into the direct table: Put, or Taken when another key
// word has its value, or Unparted when that one has the same head and length, which every
// seed places alike.
enum class DirectPut { Put, Taken, Unparted };
DirectPut PutDirect(KeyWordTable& table, size_t at) {
    const KeyWordSlot& slot = table.index[at];
    const Probe probe{{slot.text[0], slot.text[1], slot.text[2]}};
    const size_t first = SlotOfIndex(table, probe);
    const size_t place =
        internal::DirectPlace(probe.text[0], static_cast<int>(probe.text[2] >> 56), table.directSeed);
    if (DirectTaken(table, place)) {
        const KeyWordSlot& other = table.index[table.direct[place]];
        if (table.direct[place] == first) return DirectPut::Put;
        const bool alike = other.text[0] == slot.text[0] && other.text[2] >> 56 == slot.text[2] >> 56;
        return alike ? DirectPut::Unparted : DirectPut::Taken;
    }
    table.direct[place] = static_cast<uint8_t>(first);
    table.directTaken[place / 64] |= uint64_t{1} << (place % 64);
    return DirectPut::Put;
}

// The next seed of a fixed sequence (odd, as the hash multiplies by it): runs stay alike.
uint64_t NextDirectSeed(KeyWordTable& table) {
    ++table.directSeedsTried;
    uint64_t z = static_cast<uint64_t>(table.directSeedsTried) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) | 1u;
}

// Puts the key word of slot at into the direct table, seeking a new seed for all of them
// when its value is taken; the direct table is given up for two words no seed parts, or past
// a bound of seeds (a full index of 128 words is parted by one seed in some 55).
constexpr int MaxDirectSeeds = 1024;
void AddDirect(KeyWordTable& table, size_t at) {
    if (!table.directComplete) return;
    DirectPut put = PutDirect(table, at);
    while (put == DirectPut::Taken && table.directSeedsTried < MaxDirectSeeds) {
        table.directSeed = NextDirectSeed(table);
        std::memset(table.directTaken, 0, sizeof table.directTaken);
        put = DirectPut::Put;
        for (size_t i = 0; i < KeyWordTable::IndexSize && put == DirectPut::Put; ++i)
            if (table.index[i].node != nullptr) put = PutDirect(table, i);
    }
    if (put != DirectPut::Put) table.directComplete = false;
}

} // namespace

void ClearKeyWords(KeyWordTable& table) {
    for (KeyWordNode*& head : table.heads) head = nullptr;
    for (uint32_t& lengths : table.lengths) lengths = 0;
    for (KeyWordSlot& slot : table.index) slot = KeyWordSlot{};
    table.indexed = 0;
    table.indexComplete = true;
    for (uint64_t& bits : table.filter) bits = 0;
    std::memset(table.direct, 0, sizeof table.direct);
    std::memset(table.directTaken, 0, sizeof table.directTaken);
    table.directSeedsTried = 0;
    table.directSeed = KeyWordTable::FirstDirectSeed;
    table.directComplete = true;
    for (KeyWordKind& kind : table.slotKinds) kind = KeyWordKind::Plain;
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
    if (length <= 0 || length > kMaxWord) return nullptr;
    char padded[KeyWordReadBytes] = {};
    std::memcpy(padded, word, static_cast<size_t>(length));
    return FindKeyWordInPlace(table, padded, length);
}

const KeyWordNode* FindKeyWordInPlace(const KeyWordTable& table, const char* word, int length) {
    const int chain = KeyWordChain(static_cast<uint8_t>(word[0]));
    if (chain < 0 || table.heads[chain] == nullptr || length > table.longestKeyWord) return nullptr;
    return internal::FindInChain(table, chain, word, length);
}

namespace internal {

const KeyWordNode* WalkChain(const KeyWordTable& table, int chain, const char* word, int length) {
    for (const KeyWordNode* node = table.heads[chain]; node != nullptr; node = node->next)
        if (node->text.Length() == length && std::memcmp(node->text.Data(), word, static_cast<size_t>(length)) == 0)
            return node;
    return nullptr;
}

} // namespace internal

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
        table.directComplete = false;
        return;
    }
    // A text added twice is found where it was placed first, as in its chain.
    char padded[KeyWordReadBytes] = {};
    std::memcpy(padded, text.Data(), text.Length());
    const Probe probe = MakeProbe(padded, text.Length());
    const uint64_t hash = internal::ProbeHash(probe);
    size_t i = IndexStart(hash);
    while (table.index[i].node != nullptr) i = (i + 1) % KeyWordTable::IndexSize;
    table.index[i] = KeyWordSlot{{probe.text[0], probe.text[1], probe.text[2]}, &node};
    table.slotKinds[i] = node.kind;
    AddDirect(table, i);
    const size_t bit = internal::FilterBit(probe.text[0], text.Length());
    table.filter[bit / 64] |= uint64_t{1} << (bit % 64);
    ++table.indexed;
}

} // namespace lister
