// Printed pages as terminal text.
#include "printer/terminal_text.h"

#include "platform/cp437.h"

namespace printer {

namespace {

void AppendCharacter(std::string& out, uint8_t character, bool utf8) {
    if (character < 32) character = ' '; // never a control byte on the terminal
    if (utf8) out.append(platform::Cp437Utf8(character));
    else out.push_back(platform::Cp437Ascii(character));
}

void AppendRule(std::string& out, int pageNumber, bool utf8, bool crlf) {
    // Dim and reversed, so it cannot be taken for a line of the listing.
    std::string label = " page " + std::to_string(pageNumber) + " ";
    out += "\x1b[2;7m";
    for (int i = 0; i < 8; ++i) out += utf8 ? "\u2500" : "-";
    out += label;
    for (int i = 8 + static_cast<int>(label.size()); i < 79; ++i) out += utf8 ? "\u2500" : "-";
    out += crlf ? "\x1b[0m\r\n" : "\x1b[0m\n";
}

} // namespace

void AppendTerminalPage(std::string& out, const PrintedPage& page, const TerminalStyle& style) {
    if (style.rules && page.number > 1) AppendRule(out, page.number, style.utf8, style.crlf);
    for (const PrintedLine& line : page.lines) {
        int column = 0;
        bool underline = false, bold = false;
        for (const PrintedCell& cell : line.cells) {
            const int at = cell.x / (cell.width ? cell.width : kPicaWidth);
            if (at > column && (underline || bold)) {
                out += "\x1b[0m";
                underline = bold = false;
            }
            for (; column < at; ++column) out.push_back(' ');
            if (cell.underline != underline || cell.bold != bold) {
                out += "\x1b[0";
                if (cell.bold) out += ";1";
                if (cell.underline) out += ";4";
                out += "m";
                underline = cell.underline;
                bold = cell.bold;
            }
            // Two different characters printed over each other: the later one shows.
            AppendCharacter(out, cell.over ? cell.over : cell.character, style.utf8);
            column = std::max(column, at) + 1;
        }
        if (underline || bold) out += "\x1b[0m";
        if (style.crlf) out.push_back('\r');
        out.push_back('\n');
    }
}

} // namespace printer
