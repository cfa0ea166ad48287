// The lister's program-wide state: one instance per run, passed by reference to every part.
#pragma once

#include <cstdint>

#include "common/settings/printer_settings.h"
#include "base/short_string.h"
#include "common/usage/usage_request.h"
#include "lister/console/screen.h"
#include "lister/engine/listing_state.h"
#include "lister/setup/key_words.h"
#include "lister/setup/list_options.h"
#include "platform/dos_files.h"

struct Lister {
    ScreenState screen;
    ListOptions options;
    SetupTexts texts;
    SetupFlags flags;
    LoadedSettings printer;

    uint8_t reservedLines = 4;
    uint8_t tabSize = 8;
    bool olderDialect = false;
    KeyWordTable keyWords;
    ShortString markStart{7};
    ShortString markStop{7};
    ShortString endOfRunCodes{255};
    bool setupSent = false;
    bool aborted = false;

    platform::TextFile listingOutput;
    ListingState listing;
};

// The lister's main sequence; ends through the ending routines.
/// Runs the lister on the current machine; never returns, the run always ends through the ending routines.
void ListerMain();
extern const ProgramUsage ListerUsage; // what --help prints
// Start-up values of a run.
/// Sets the start values of the screen, the page and the output name; never ends the run.
void SetDefaults(Lister& lister);
