// The key words from TAV.WDS, read into the key-word table, and the marking codes.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "lister/setup/key_word_table.h"

struct Lister;

struct KeyWordList {
    ShortString entries[100];
    int keyWordCount = 0;
};

/// Reads TAV.WDS into the list and sets the dialect; ends the run when the file is missing or unreadable.
void LoadKeyWordFile(Lister& lister, KeyWordList& list);
/// Builds lister.keyWords from TAV.WDS; ends the run as LoadKeyWordFile does.
void BuildKeyWordTable(Lister& lister);
/// Sets the marking and end-of-run codes, drops F without a form feed; never ends the run.
void ApplyListOptions(Lister& lister);
