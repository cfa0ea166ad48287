// The key words from TAV.WDS, read into the key-word table, and the marking codes.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "common/settings/printer_settings.h"
#include "lister/console/ending.h"
#include "lister/run/list_options.h"
#include "lister/setup/key_word_table.h"

namespace lister {

struct KeyWordList {
    base::ShortString entries[100];
    int keyWordCount = 0;
};

/// Reads TAV.WDS into the list and sets olderDialect (a short list); ends the run when the file is missing or unreadable.
void LoadKeyWordFile(KeyWordList& list, bool& olderDialect, const RunEnd& end);
/// Builds the table from TAV.WDS and sets olderDialect; ends the run as LoadKeyWordFile does.
void BuildKeyWordTable(KeyWordTable& table, bool& olderDialect, const RunEnd& end);
/// Sets the marking codes (the underline codes with M, else none), drops F without a form feed; never ends the run.
void ApplyListOptions(ListOptions& options, base::ShortString& markStart, base::ShortString& markStop,
                      const common::PrinterSettings& settings);

} // namespace lister
