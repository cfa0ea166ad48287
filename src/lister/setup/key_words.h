// The key words from TAV.WDS, in one chain per first letter, and the marking codes.
#pragma once

#include <cstdint>
#include <deque>

#include "common/text/short_string.h"

struct Lister;

struct KeyWordNode {
    ShortString text{20};
    KeyWordNode* next = nullptr;
};

struct KeyWordTable {
    KeyWordNode* heads[26] = {};
    uint8_t longestKeyWord = 0;
    std::deque<KeyWordNode> nodes; // owns the nodes; never shrinks during a run
};

struct KeyWordList {
    ShortString entries[100];
    int keyWordCount = 0;
};

bool IsKeyWord(const KeyWordTable& table, const ShortString& word);
void AddKeyWord(KeyWordTable& table, const ShortString& word);
void LoadKeyWordFile(Lister& lister, KeyWordList& list);
void BuildKeyWordTable(Lister& lister);
void ApplyListOptions(Lister& lister);
