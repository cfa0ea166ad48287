// The bytes ReadKey gives: a character, or 0 followed by one of the scan codes below for a
// key without a character.
#pragma once

#include <cstdint>

namespace platform {

// Keys with a character of their own.
namespace key {
constexpr uint8_t kBackspace = 8, kCtrlEnter = 10, kEnter = 13, kEscape = 27;
} // namespace key

// PC scan codes of the keys without a character.
namespace scan {
constexpr uint8_t kF1 = 59, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
} // namespace scan

} // namespace platform
