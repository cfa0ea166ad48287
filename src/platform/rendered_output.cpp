/*
 * Stores the listing description in the current machine's process state, each call overwriting the
 * last.
 */
#include "platform/rendered_output.h"

#include "platform/machine.h"

namespace platform {

void DescribeListing(const ListingDescription& listing) { CurrentMachine().process.listing = listing; }

} // namespace platform
