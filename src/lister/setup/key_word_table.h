// The key-word table: the key words in one chain per first letter, and their lookup.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>

#include "base/short_string.h"

namespace lister {

/// The chain of a first character (A..Z), or -1: a word starting otherwise is never a key word; pure.
inline int KeyWordChain(uint8_t first) { return first >= 'A' && first <= 'Z' ? first - 'A' : -1; }

// What a key word does besides being marked: the words that open or close a block for the
// B/E count, and those that steer the collection of procedures. Taken from its text when it
// is added, so the scanner asks the table once for each word.
enum class KeyWordKind : uint8_t {
    Plain,
    OpensBlock, // BEGIN, REPEAT, CASE, TRY, ASM
    Record,
    End,
    Until,
    TypeBody, // CLASS, OBJECT, INTERFACE and their kin: a body after "="
    Packed,
    Unit,
    Implementation,
    Procedure, // PROCEDURE, FUNCTION, CONSTRUCTOR, DESTRUCTOR
};

struct KeyWordNode {
    base::ShortString text{20};
    KeyWordNode* next = nullptr;
    KeyWordKind kind = KeyWordKind::Plain;
};

// A key word as the index holds it: its characters in 24 bytes, zero after them, and its
// length in the last byte, so a lookup compares three numbers.
struct KeyWordSlot {
    uint64_t text[3] = {};
    const KeyWordNode* node = nullptr; // nullptr: the slot is free
};

struct KeyWordTable {
    KeyWordNode* heads[26] = {};
    uint8_t longestKeyWord = 0;
    // Kept beside the chains by AddKeyWord for a quick answer: bit n of lengths[c] is set when
    // chain c holds a word of n characters.
    uint32_t lengths[26] = {};
    std::deque<KeyWordNode> nodes; // owns the nodes; never shrinks during a run
    // Every node by a hash of its length and characters, so a lookup walks no chain. Kept
    // at most half full; past that (never with TAV.WDS's 100 lines) lookups walk the chains.
    static constexpr int IndexSize = 256;
    KeyWordSlot index[IndexSize] = {};
    int indexed = 0;
    bool indexComplete = true;
    // One bit per value of FilterBit, set for every indexed word: a word whose bit is clear,
    // as most are, is no key word without a look at the index.
    static constexpr int FilterBits = 1024;
    uint64_t filter[FilterBits / 64] = {};
    // For a lookup that walks nothing: a hash of the word's head and length, seeded so that
    // no two key words share a value, says whether a key word has that value and gives the
    // one slot of the index to compare the word with. Kept while the index is complete and a
    // seed that parts the words is found (none does for two of the same head and length);
    // the kinds stand beside the slots.
    static constexpr int DirectBits = 11;
    static constexpr int DirectSize = 1 << DirectBits;
    uint8_t direct[DirectSize] = {};
    uint64_t directTaken[DirectSize / 64] = {}; // the values a key word has
    static constexpr uint64_t FirstDirectSeed = 0x9E3779B97F4A7C15ull;
    uint64_t directSeed = FirstDirectSeed;
    int directSeedsTried = 0;
    bool directComplete = true;
    KeyWordKind slotKinds[IndexSize] = {};
};

/// Empties the table; never ends the run.
void ClearKeyWords(KeyWordTable& table);
/// The key word of length characters in place (upper case), or nullptr; changes nothing.
const KeyWordNode* FindKeyWord(const KeyWordTable& table, const char* word, int length);

// How many bytes from its start FindKeyWordInPlace reads of a word.
constexpr int KeyWordReadBytes = 24;
/// FindKeyWord for a word (upper case, at least one character) whose next bytes, to
/// KeyWordReadBytes from its start, are readable; what they hold does not matter. Pure.
const KeyWordNode* FindKeyWordInPlace(const KeyWordTable& table, const char* word, int length);

// The lookup's inside, inline for the scanner, which has checked the first character.
namespace internal {

constexpr int MaxWord = 20;
// Per length, the masks that keep a word's own bytes of the three numbers read.
extern const std::array<std::array<uint64_t, 3>, MaxWord + 1> ProbeMasks;

// A word as the index slots hold it (KeyWordSlot).
struct Probe {
    uint64_t text[3];
};
// A length past MaxWord (up to 255) gives a probe no slot holds.
// The word is read eight bytes at a time: the word line it stands in was just stored, and a
// wider read across two of its stores would wait for them to reach the cache.
inline Probe MakeProbe(const char* word, int length) {
    Probe probe;
    for (int k = 0; k < 3; ++k) std::memcpy(&probe.text[k], word + 8 * k, sizeof probe.text[k]);
    const std::array<uint64_t, 3>& masks = ProbeMasks[static_cast<size_t>(length < MaxWord ? length : MaxWord)];
    probe.text[0] &= masks[0];
    probe.text[1] &= masks[1];
    probe.text[2] = (probe.text[2] & masks[2]) | static_cast<uint64_t>(length) << 56;
    return probe;
}

// The hash of a probe: its top eight bits give the place in the index where the probe starts.
inline uint64_t ProbeHash(const Probe& probe) {
    const uint64_t mixed = probe.text[0] ^ probe.text[1] * 0x9E3779B97F4A7C15ull ^ probe.text[2];
    return mixed * 0xBF58476D1CE4E5B9ull;
}
inline size_t IndexStart(uint64_t hash) { return static_cast<size_t>(hash >> 56) % KeyWordTable::IndexSize; }
// A word's bit of the filter, from its first eight characters (head, zero after the word) and
// its length alone: the answer for most words then waits on one multiply.
inline size_t FilterBit(uint64_t head, int length) {
    static_assert(KeyWordTable::FilterBits == 1024);
    return static_cast<size_t>((head ^ static_cast<uint64_t>(length)) * 0x9E3779B97F4A7C15ull >> 54);
}

// The word of length characters in place (0 to 255; none of 0 or past 20 is found), read as
// FindKeyWordInPlace does, in a table whose index is complete. The filter answers for most
// words that are none, with one branch and no other test before it.
inline const KeyWordNode* FindInIndex(const KeyWordTable& table, const char* word, int length) {
    uint64_t head;
    std::memcpy(&head, word, sizeof head);
    head &= ProbeMasks[static_cast<size_t>(length < MaxWord ? length : MaxWord)][0];
    const size_t bit = FilterBit(head, length);
    if ((table.filter[bit / 64] >> (bit % 64) & 1u) == 0) return nullptr;
    const Probe probe = MakeProbe(word, length);
    const uint64_t hash = ProbeHash(probe);
    for (size_t i = IndexStart(hash);; i = (i + 1) % KeyWordTable::IndexSize) {
        const KeyWordSlot& slot = table.index[i];
        if (slot.node == nullptr) return nullptr;
        if (((slot.text[0] ^ probe.text[0]) | (slot.text[1] ^ probe.text[1]) | (slot.text[2] ^ probe.text[2])) == 0)
            return slot.node;
    }
}

// The word of length characters in place (1 to 255; none past 20 is found), read as
// FindKeyWordInPlace does, by the direct table: whether it is a key word and its kind (Plain
// when none). Most words that are none are told by one bit, known one multiply after the
// word is read; the others are compared with the one key word of their value. Only while
// table.directComplete.
struct DirectAnswer {
    bool found;
    KeyWordKind kind;
};
// From the word's first eight characters (zero after the word) and its length alone, as the
// filter: the place is known one multiply after the word is read.
inline size_t DirectPlace(uint64_t head, int length, uint64_t seed) {
    return static_cast<size_t>((head ^ static_cast<uint64_t>(length)) * seed >> (64 - KeyWordTable::DirectBits));
}
inline DirectAnswer FindDirect(const KeyWordTable& table, const char* word, int length) {
    const Probe probe = MakeProbe(word, length);
    const size_t place = DirectPlace(probe.text[0], length, table.directSeed);
    if ((table.directTaken[place / 64] >> (place % 64) & 1u) == 0) return {false, KeyWordKind::Plain};
    const size_t at = table.direct[place];
    const KeyWordSlot& slot = table.index[at];
    const bool found =
        ((slot.text[0] ^ probe.text[0]) | (slot.text[1] ^ probe.text[1]) | (slot.text[2] ^ probe.text[2])) == 0;
    const uint8_t kind = static_cast<uint8_t>(table.slotKinds[at]) & static_cast<uint8_t>(-static_cast<int>(found));
    return {found, static_cast<KeyWordKind>(kind)};
}

const KeyWordNode* WalkChain(const KeyWordTable& table, int chain, const char* word, int length);

// The word of chain (its first character's, which has a chain) in place, as FindKeyWordInPlace.
inline const KeyWordNode* FindInChain(const KeyWordTable& table, int chain, const char* word, int length) {
    // No text of the chain has this length, so none could match (texts have at most 20
    // characters).
    if (length > MaxWord || (table.lengths[chain] >> length & 1u) == 0) return nullptr;
    if (!table.indexComplete) return WalkChain(table, chain, word, length);
    return FindInIndex(table, word, length);
}

} // namespace internal

/// Whether the word is in the table; changes nothing.
bool IsKeyWord(const KeyWordTable& table, const base::ShortString& word);
// The same test on length characters in place (upper case, no blanks).
/// Changes nothing.
bool IsKeyWord(const KeyWordTable& table, const char* word, int length);
/// Adds the word (cut at 20 characters) to its chain; never ends the run.
void AddKeyWord(KeyWordTable& table, const base::ShortString& word);
// The next key word of wordLine (upper case, words apart by blanks) after scanPosition: its
// length (0 when none); it stands in wordLine from wordStart on. scanPosition is left after
// the words passed.
/// Changes only its two positions.
int FindNextKeyWord(const KeyWordTable& table, const base::ShortString& wordLine, int& scanPosition, int& wordStart);
// FindNextKeyWord, the word made (empty when none).
/// Changes only its two positions.
base::ShortString NextKeyWord(const KeyWordTable& table, const base::ShortString& wordLine, int& scanPosition,
                              int& wordStart);

} // namespace lister
