// Letters of ASCII in the other case; every other byte (code page 437 letters too) as it is.
// DOS names and the key words are compared this way.
#pragma once

namespace base {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace base
