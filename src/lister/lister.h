// The lister's program-wide state: one instance per run, made fresh by ListerMain. Only the
// parts that run the whole sequence (the main sequence and the listing driver) take it; every
// other operation takes the parts it reads and changes.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "common/settings/printer_settings.h"
#include "common/usage/usage_request.h"
#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/engine/listing_state.h"
#include "lister/page/paging.h"
#include "lister/run/list_options.h"
#include "lister/setup/key_words.h"
#include "lister/setup/setup_flags.h"
#include "platform/dos_files.h"

namespace lister {

struct Lister {
    ScreenState screen;
    ListOptions options;
    SetupTexts texts;
    SetupFlags flags;
    common::LoadedSettings printer;

    uint8_t reservedLines = 4;
    uint8_t tabSize = 8;
    bool olderDialect = false;
    KeyWordTable keyWords;
    base::ShortString markStart{7};
    base::ShortString markStop{7};

    platform::TextFile listingOutput;
    RunProgress progress;
    ListingState listing;

    // The parts the ending routines read and finish.
    RunEnd End() { return {screen, options, texts, printer.settings, listingOutput, progress}; }
    // The frame the listing's and the report's pages are printed in.
    PageFrame Frame() { return {listing.page, printer, End()}; }
};

/// Runs the lister on the current machine; never returns, the run always ends through the ending routines.
void ListerMain();
extern const common::ProgramUsage ListerUsage; // what --help prints
/// Sets the start values of the screen, the page and the output name; never ends the run.
void SetDefaults(Lister& lister);

} // namespace lister
