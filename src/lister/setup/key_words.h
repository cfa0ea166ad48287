// The key words from TAV.WDS, in one chain per first letter, and the marking codes.
#pragma once

#include <cstdint>
#include <deque>

#include "base/short_string.h"
#include "common/settings/printer_settings.h"
#include "lister/console/ending.h"
#include "lister/run/list_options.h"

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

/// Whether the word is in the table; changes nothing.
bool IsKeyWord(const KeyWordTable& table, const ShortString& word);
// The same test on length characters in place (upper case, no blanks).
/// Changes nothing.
bool IsKeyWord(const KeyWordTable& table, const char* word, int length);
/// Adds the word (cut at 20 characters) to its chain; never ends the run.
void AddKeyWord(KeyWordTable& table, const ShortString& word);
// The next key word of wordLine (upper case, words apart by blanks) after scanPosition: its
// length (0 when none); it stands in wordLine from wordStart on. scanPosition is left after
// the words passed.
/// Changes only its two positions.
int FindNextKeyWord(const KeyWordTable& table, const ShortString& wordLine, int& scanPosition, int& wordStart);
// FindNextKeyWord, the word made (empty when none).
/// Changes only its two positions.
ShortString NextKeyWord(const KeyWordTable& table, const ShortString& wordLine, int& scanPosition, int& wordStart);
/// Reads TAV.WDS into the list and sets olderDialect (a short list); ends the run when the file is missing or unreadable.
void LoadKeyWordFile(KeyWordList& list, bool& olderDialect, const RunEnd& end);
/// Builds the table from TAV.WDS and sets olderDialect; ends the run as LoadKeyWordFile does.
void BuildKeyWordTable(KeyWordTable& table, bool& olderDialect, const RunEnd& end);
/// Sets the marking codes (the underline codes with M, else none), drops F without a form feed; never ends the run.
void ApplyListOptions(ListOptions& options, ShortString& markStart, ShortString& markStop,
                      const PrinterSettings& settings);
