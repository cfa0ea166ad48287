// The key words from TAV.WDS, in one chain per first letter, and the marking codes.
#pragma once

#include <cstdint>
#include <deque>

#include "base/short_string.h"

struct Lister;

struct KeyWordNode {
    ShortString text{20};
    KeyWordNode* next = nullptr;
};

struct KeyWordTable {
    KeyWordNode* heads[26] = {};
    uint8_t longestKeyWord = 0;
    // Kept beside the chains by AddKeyWord for a quick answer: bit n of lengths[c] is set when
    // chain c holds a word of n characters.
    uint32_t lengths[26] = {};
    std::deque<KeyWordNode> nodes; // owns the nodes; never shrinks during a run
};

struct KeyWordList {
    ShortString entries[100];
    int keyWordCount = 0;
};

bool IsKeyWord(const KeyWordTable& table, const ShortString& word);
// The same test on length characters in place (upper case, no blanks).
bool IsKeyWord(const KeyWordTable& table, const char* word, int length);
void AddKeyWord(KeyWordTable& table, const ShortString& word);
void LoadKeyWordFile(Lister& lister, KeyWordList& list);
void BuildKeyWordTable(Lister& lister);
void ApplyListOptions(Lister& lister);
