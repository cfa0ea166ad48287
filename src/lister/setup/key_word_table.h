// The key-word table: the key words in one chain per first letter, and their lookup.
#pragma once

#include <cstdint>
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
    const KeyWordNode* index[IndexSize] = {};
    int indexed = 0;
    bool indexComplete = true;
};

/// Empties the table; never ends the run.
void ClearKeyWords(KeyWordTable& table);
/// The key word of length characters in place (upper case), or nullptr; changes nothing.
const KeyWordNode* FindKeyWord(const KeyWordTable& table, const char* word, int length);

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
