// Sounds both programs make.
#pragma once

namespace common {

// The short high-low-high chirp for a key or an answer that is refused.
void ErrorBeep();

} // namespace common
