// The renderers a program hands its machine: a listing named *.PDF becomes a PDF, a printer
// port without a port becomes a CUPS job, and the console on the screen's terminal gets the
// listing as terminal text. Each feeds the byte stream through the printer emulation; the
// PDF and the job are made by the rendering module, loaded when one is first asked for.
#pragma once

#include "platform/rendered_output.h"

namespace printer {

const platform::OutputRenderers& ListingRenderers();

} // namespace printer
