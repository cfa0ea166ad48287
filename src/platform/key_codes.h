// The bytes ReadKey gives: a character, or 0 followed by one of the scan codes below for a
// key without a character.
#pragma once

#include <cstdint>

namespace platform {

// Keys with a character of their own.
constexpr uint8_t kKeyBackspace = 8, kKeyCtrlEnter = 10, kKeyEnter = 13, kKeyEscape = 27;

// PC scan codes of the keys without a character; F1 to F10 follow one another.
constexpr uint8_t kScanF1 = 59, kScanF10 = 68;
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77;
constexpr uint8_t kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;

} // namespace platform
