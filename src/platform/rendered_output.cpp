#include "platform/rendered_output.h"

#include "platform/machine.h"

namespace platform {

void DescribeListing(const ListingDescription& listing) { CurrentMachine().listing = listing; }

} // namespace platform
