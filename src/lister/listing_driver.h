// The listing run: opens the output, lists every line of the source and its include files,
// and runs the cross-reference phase when it was asked for.
#pragma once

#include "base/short_string.h"
#include "lister/console/screen.h"
#include "lister/engine/listing_state.h"
#include "lister/run/list_options.h"

namespace lister {

struct Lister;

// Changes the listing state, the output, the progress, and the page length and tab size that
// header commands set.
/// Lists the whole source and then the report when asked for; ends the run on a write error or a refused output.
void RunListing(Lister& lister);
// The progress moves on at each step: output opened, source opened, listing set up.
/// Opens the output and the source, sends the set-up, starts a fresh listing state; a failed or refused open, or Esc, ends the run.
void OpenListing(Lister& lister);
/// Shows what the run does; changes only the screen.
void ShowRunTitle(const ScreenState& screen, const ListOptions& options, const SetupTexts& texts);
/// Shows the counters' labels; changes only the screen.
void ShowCounterLabels(const ScreenState& screen, const ListOptions& options);
/// Shows that the report is being sent; changes only the screen.
void ShowCrossReferenceTitle(const ScreenState& screen, const base::ShortString& outputName);
/// Closes every open source and include file; never ends the run.
void CloseSources(ListingState& state);

} // namespace lister
