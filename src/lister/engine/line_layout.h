// Laying out one line: the width, long lines cut and carried over, tabs, number columns.
#pragma once

#include <cstdint>

#include "base/short_string.h"
#include "common/settings/printer_settings.h"
#include "lister/engine/listing_state.h"
#include "lister/engine/printed_line.h"
#include "lister/engine/source_scanner.h"
#include "lister/run/list_options.h"
#include "platform/dos_files.h"

namespace lister {

/// Sets state.lineWidth from the options and settings; never ends the run.
void SetLineWidth(ListingState& state, const common::LoadedSettings& printer, const ListOptions& options);
/// Cuts the current line at width, the rest held for the next line; never ends the run.
void SplitLine(ListingState& state, int width);
/// Expands the tabs of the current line, what passes the width held; never ends the run.
void ExpandTabs(ListingState& state, uint8_t tabSize);
/// Indents the held text under the line it came from; never ends the run.
void IndentRemainder(ListingState& state);
/// Turns characters 0 of the line into blanks; never ends the run.
void NulsToBlanks(base::ShortString& line);

} // namespace lister
