// The option flags and the texts that the run set-up leaves for the rest of the lister: set
// during the set-up, read by every later part and changed by none.
#pragma once

#include <cstdint>

#include "base/short_string.h"

struct ListOptions {
    bool numberLines = false;        // L
    bool markKeyWords = false;       // M
    bool crossReference = false;     // X
    bool crossReferenceOnly = false; // X without P, L or M
    bool plainText = false;          // V
    bool plainKeyWords = false;      // P
    bool feedBlankPage = false;      // F
    bool batchRun = false;           // BAT
};

struct SetupTexts {
    ShortString fileToList{255};
    ShortString outputName{"PRN", 40};
    ShortString optionText{128};
    ShortString sourceDirectory{255};
    ShortString fileDate{20};
    ShortString fileTime{10};
    ShortString printDate{20};
    ShortString printTime{10};
    ShortString identification{25};
};
