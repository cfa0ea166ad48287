// The option flags and the texts that the run set-up leaves for the rest of the lister: set
// during the set-up, read by every later part and changed by none.
#pragma once

#include <cstdint>

#include "base/short_string.h"

namespace lister {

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
    base::ShortString fileToList{255};
    base::ShortString outputName{"PRN", 40};
    base::ShortString optionText{128};
    base::ShortString sourceDirectory{255};
    base::ShortString fileDate{20};
    base::ShortString fileTime{10};
    base::ShortString printDate{20};
    base::ShortString printTime{10};
    base::ShortString identification{25};
};

} // namespace lister
