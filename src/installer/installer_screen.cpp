// The installer's own screen helpers: everything is written at the console cursor in the
// console's colours, as a text-mode program of its kind does.
#include <algorithm>

#include "installer/installer.h"
#include "platform/pc.h"

namespace installer {

void ClearScreen() {
    // Video memory directly: a cursor write into the last cell would scroll the screen.
    uint8_t* cells = platform::VideoMemory(platform::BiosVideoMode() == 7 ? 0xB000 : 0xB800);
    uint8_t attribute = platform::TextAttr();
    for (int cell = 0; cell < 2000; ++cell) {
        cells[cell * 2] = ' ';
        cells[cell * 2 + 1] = attribute;
    }
    platform::VideoWritten();
    platform::GotoXY(1, 1);
}

void WriteText(const base::ShortString& text) {
    // Clipped at column 80; on the bottom row at column 79, so that no write scrolls.
    int last = platform::WhereY() == 25 ? 79 : 80;
    int room = std::max(0, last - platform::WhereX() + 1);
    platform::ConsoleWrite(text.View().substr(0, static_cast<size_t>(room)));
}

void WriteText(const char* text) { WriteText(base::ShortString(text)); }

void WriteAt(int column, int row, const base::ShortString& text) {
    platform::GotoXY(column, row);
    WriteText(text);
}

void WriteAt(int column, int row, const char* text) { WriteAt(column, row, base::ShortString(text)); }

void WriteHighlighted(const base::ShortString& text) {
    platform::SetTextAttr(HighlightColours);
    WriteText(text);
    platform::SetTextAttr(NormalColours);
}

void BlankRows(int firstRow, int lastRow) {
    base::ShortString blanks = base::Repeated(' ', 79);
    for (int row = firstRow; row <= lastRow; ++row) WriteAt(1, row, blanks);
}

void CentreLine(const base::ShortString& text, int row) {
    base::ShortString line(text.View(), 79);
    BlankRows(row, row);
    WriteAt(41 - line.Length() / 2, row, line);
}

base::ShortString PaddedTo(const base::ShortString& text, int width) {
    base::ShortString padded(text.View());
    while (padded.Length() < width) padded.Append(' ');
    return padded;
}

} // namespace installer
