// The PC character set (code page 437) on a Linux terminal: each byte's Unicode character,
// its UTF-8 form, a plain ASCII stand-in for terminals whose locale is not UTF-8, and the
// way back from a typed Unicode character to its byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The character a byte shows on a PC screen. 0x00 shows as a blank, 0xFF as a no-break space.
char32_t Cp437ToUnicode(uint8_t byte);

// The UTF-8 bytes of Cp437ToUnicode(byte).
std::string_view Cp437Utf8(uint8_t byte);

// A one-byte ASCII stand-in: printable ASCII as itself, blanks as a space, box drawing as
// '+', '-' or '|', everything else as '?'.
char Cp437Ascii(uint8_t byte);

// The code page 437 byte of a Unicode character, or -1 when the PC character set has none.
// Only characters from 0x80 up are mapped back; ASCII is handled by the caller.
int UnicodeToCp437(char32_t character);

// Appends the UTF-8 encoding of a character.
void AppendUtf8(std::string& out, char32_t character);

// True when the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8. The program's own locale
// is left as it was.
bool LocaleIsUtf8();

// Screen bytes for the host: every byte through Cp437Utf8 or Cp437Ascii.
std::string Cp437ToHost(std::string_view bytes, bool utf8);
// The same, appended to out.
void AppendCp437ToHost(std::string& out, std::string_view bytes, bool utf8);

} // namespace platform
