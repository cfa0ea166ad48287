#include "platform/cp437.h"

#include <array>
#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace platform {

namespace {

constexpr std::array<char32_t, 256> kUnicode = {
    // 0x00: the control codes show as the PC's symbols
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20: ASCII
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80: accented letters and currency
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0: shades, box drawing, blocks
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0: Greek and mathematics
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// A sequence is one to three bytes for the characters in kUnicode, so length must go with bytes:
// no terminator is promised.
struct Utf8Table {
    std::array<char, 4> bytes[256];
    uint8_t length[256];
};

// Made by the compiler: the table costs a run nothing.
constexpr Utf8Table BuildUtf8Table() {
    // The braces zero the whole table, since shorter sequences leave the tail of their four bytes
    // unwritten and a constant may hold no undefined bytes.
    Utf8Table table{};
    for (int i = 0; i < 256; ++i) {
        const char32_t c = kUnicode[static_cast<size_t>(i)];
        std::array<char, 4>& out = table.bytes[i];
        if (c < 0x80) {
            out[0] = static_cast<char>(c);
            table.length[i] = 1;
        } else if (c < 0x800) {
            // Byte 0x82 is é, U+00E9: the top bits give 0xC0 | 3 = 0xC3, the low six give 0x80 |
            // 0x29 = 0xA9.
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
            table.length[i] = 2;
        } else if (c < 0x10000) {
            // Byte 0xB0 is U+2591, which becomes 0xE2 0x96 0x91.
            out[0] = static_cast<char>(0xE0 | (c >> 12));
            out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (c & 0x3F));
            table.length[i] = 3;
        } else {
            out[0] = static_cast<char>(0xF0 | (c >> 18));
            out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[3] = static_cast<char>(0x80 | (c & 0x3F));
            table.length[i] = 4;
        }
    }
    return table;
}

constexpr Utf8Table kUtf8 = BuildUtf8Table();

} // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kUnicode[byte]; }

// The view points into the constant table, so it stays valid for the whole run.
std::string_view Cp437Utf8(uint8_t byte) { return {kUtf8.bytes[byte].data(), kUtf8.length[byte]}; }

// One byte always gives one character, which keeps screen columns aligned. Control codes 0x01 to
// 0x1F come out as '?', so none reaches the terminal as a control.
char Cp437Ascii(uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
    if (byte == 0x00 || byte == 0xFF) return ' ';
    if (byte == 0xC4 || byte == 0xCD) return '-';       // horizontal lines
    if (byte == 0xB3 || byte == 0xBA) return '|';       // vertical lines
    // This range also holds 0xBA, 0xC4 and 0xCD, so the straight lines have to be tested before
    // it.
    if (byte >= 0xB4 && byte <= 0xDA) return '+';       // corners and junctions
    return '?';
}

int UnicodeToCp437(char32_t character) {
    if (character < 0x80) return -1;
    // The search starts at 0x80, so the symbols of the control codes, such as ☺, give -1 and not a
    // control byte.
    for (int i = 0x80; i < 256; ++i)
        if (kUnicode[i] == character) return i;
    return -1;
}

// Splits the bits as BuildUtf8Table does, but for characters outside the table too: U+1F600 is
// appended as 0xF0 0x9F 0x98 0x80.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool LocaleIsUtf8() {
    // Ask the user's locale without leaving it in force: the programs' own code runs in the
    // C locale, whatever the user's is.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // A copy, because the next setlocale call may overwrite the text that current points to.
    std::string saved = current != nullptr ? current : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        // The codeset is that of the locale in force, so it is read and compared before the saved
        // locale returns.
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

void AppendCp437ToHost(std::string& out, std::string_view bytes, bool utf8) {
    if (!utf8) {
        for (char c : bytes) out += Cp437Ascii(static_cast<uint8_t>(c));
        return;
    }
    for (char c : bytes) {
        // Where char is signed, 0x82 would be a negative index without this cast.
        const auto byte = static_cast<uint8_t>(c);
        out.append(kUtf8.bytes[byte].data(), kUtf8.length[byte]);
    }
}

std::string Cp437ToHost(std::string_view bytes, bool utf8) {
    std::string out;
    // Exact for ASCII output; UTF-8 may need up to three times as much, and the string then grows.
    out.reserve(bytes.size());
    AppendCp437ToHost(out, bytes, utf8);
    return out;
}

} // namespace platform
