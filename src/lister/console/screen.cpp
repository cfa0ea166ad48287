// The lister's screen: adapter detection at start, the two attributes, the banner composed
// off screen, direct writes into video memory and the cursor shapes.
#include "lister/console/screen.h"

#include <algorithm>
#include <cstring>

#include "common/files/file_names.h"
#include "platform/pc.h"

namespace lister {

namespace {

constexpr uint16_t MonoSegment = 0xB000;
constexpr uint16_t ColourSegment = 0xB800;
constexpr uint16_t CgaStatusPort = 0x3DA;
constexpr uint16_t CgaModePort = 0x3D8;
constexpr uint8_t RetraceBit = 0x08;
constexpr uint8_t MonoMode = 7;
// The longest blank stretch a message line may ask for.
constexpr uint8_t BlankTextLength = 150;

// Column at which a stretch of the given length starts when centred. A text too long for
// the row starts at column 1, so its beginning stays readable; the rest is clipped.
int CentredColumn(int length) { return std::max(1, 41 - length / 2); }

// Writes cells into a 4000-byte screen buffer; cells off the screen are dropped.
void PutCells(uint8_t* cells, const char* text, int length, int row, int column, uint8_t attribute) {
    if (row < 1 || row > 25) return;
    for (int i = 0; i < length; ++i) {
        int c = column + i;
        if (c < 1) continue;
        if (c > 80) break;
        size_t at = static_cast<size_t>(((row - 1) * 80 + (c - 1)) * 2);
        cells[at] = static_cast<uint8_t>(text[i]);
        cells[at + 1] = attribute;
    }
}

// On a colour card, writing outside the vertical retrace shows as snow: wait for the start
// of the next retrace.
void WaitForRetrace() {
    while ((platform::PortIn(CgaStatusPort) & RetraceBit) != 0) {
    }
    while ((platform::PortIn(CgaStatusPort) & RetraceBit) == 0) {
    }
}

} // namespace

uint8_t Attribute(uint8_t foreground, uint8_t background) {
    return static_cast<uint8_t>((background % 8) * 16 + (foreground % 16));
}

base::ShortString MessageNaming(const base::ShortString& before, const base::ShortString& name,
                                const base::ShortString& after, int width) {
    return before + common::FittedName(name, width - before.Length() - after.Length()) + after;
}

base::ShortString MessageNaming(const base::ShortString& before, const base::ShortString& first,
                                const base::ShortString& between, const base::ShortString& second,
                                const base::ShortString& after, int width) {
    int room = width - before.Length() - between.Length() - after.Length();
    int firstWidth = first.Length();
    int secondWidth = second.Length();
    if (firstWidth + secondWidth > room) {
        // The longer name gives way first, but keeps at least half of the room.
        int half = room - room / 2;
        if (firstWidth >= secondWidth) {
            firstWidth = std::max(room - secondWidth, half);
            secondWidth = room - firstWidth;
        } else {
            secondWidth = std::max(room - firstWidth, half);
            firstWidth = room - secondWidth;
        }
    }
    return before + common::FittedName(first, firstWidth) + between + common::FittedName(second, secondWidth) + after;
}

void ConsoleStart(ScreenState& screen) {
    // The colour DOS left on screen: the cell at column 1 of the row above the cursor. On
    // row 1 the console refuses the move and the cell under the cursor is read instead.
    platform::GotoXY(1, platform::WhereY() - 1);
    uint8_t character = 0;
    uint8_t attribute = 0;
    platform::ReadCharAttrAtCursor(character, attribute);
    screen.startAttr = attribute;

    if (platform::BiosVideoMode() == MonoMode) {
        screen.adapterKind = AdapterKind::Mono;
        screen.videoSegment = MonoSegment;
    } else {
        screen.videoSegment = ColourSegment;
        // Only the EGA BIOS and later answer this service; older cards leave BH alone.
        screen.adapterKind =
            platform::EgaInformation(0xFF) != 0xFF ? AdapterKind::EgaOrBetter : AdapterKind::Cga;
    }
}

void SetUpScreen(ScreenState& screen) {
    platform::SetBreakCheck(true);

    if (screen.adapterKind != AdapterKind::Mono) {
        screen.messageForeground = static_cast<uint8_t>(screen.messageForeground % 16);
        screen.titleForeground = static_cast<uint8_t>(screen.titleForeground % 16);
        screen.background = static_cast<uint8_t>(screen.background % 8);
    } else {
        screen.messageForeground = 15;
        screen.titleForeground = 7;
        screen.background = 0;
    }
    screen.messageAttr = Attribute(screen.messageForeground, screen.background);
    screen.titleAttr = Attribute(screen.titleForeground, screen.background);

    // Numbers and the editor's echo go through the console: give them the message colour.
    platform::SetTextAttr(screen.messageAttr);
    ShowBanner(screen);
}

void ShowBanner(const ScreenState& screen) {
    ScreenImage image;
    ClearImage(image, screen.messageAttr);
    DrawFrame(image, 5, 10, 21, 70, screen.titleAttr, FrameStyle::Double, FrameStyle::Double);
    PutCentred(image, " TAV 2.14a Tavlist", 4, screen.titleAttr, MessageWidth);
    PutCentred(image, "To stop, press <Esc>", 19, screen.messageAttr, MessageWidth);
    ShowImage(screen, image);
}

void ShowAt(const base::ShortString& text, int row, int column, uint8_t attribute) {
    // The mode byte is read on every call, as the mode is what decides where the screen is.
    uint16_t segment = platform::BiosVideoMode() == MonoMode ? MonoSegment : ColourSegment;
    if (text.Empty()) return;
    if (segment == ColourSegment) WaitForRetrace();
    PutCells(platform::VideoMemory(segment), text.Data(), text.Length(), row, column, attribute);
    platform::VideoWritten();
}

void ShowCentred(const base::ShortString& text, int row, uint8_t attribute, uint8_t blankWidth) {
    if (blankWidth > 0) {
        base::ShortString blankText = base::Repeated(' ', std::min(blankWidth, BlankTextLength));
        ShowAt(blankText, row, 41 - blankText.Length() / 2, attribute);
    }
    ShowAt(text, row, CentredColumn(text.Length()), attribute);
}

void ClearRows(const ScreenState& screen, int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row) ShowCentred("", row, screen.messageAttr, MessageWidth);
}

void HideCursor() { platform::SetCursorType(0x20, 0); }

void ShowCursor(const ScreenState& screen) {
    switch (screen.adapterKind) {
    case AdapterKind::Mono:
        platform::SetCursorType(12, 13);
        break;
    case AdapterKind::Cga:
        platform::SetCursorType(6, 7);
        break;
    case AdapterKind::EgaOrBetter:
        platform::SetCursorType(7, 10);
        break;
    }
}

void RestoreScreen(const ScreenState& screen) {
    ShowCursor(screen);
    platform::GotoXY(1, 24);
    // Rows 24-25 move up one line, so the program's screen stays above the DOS prompt and the
    // new bottom row has the colour DOS had before.
    platform::ScrollUp(1, 24, 1, 25, 80, screen.startAttr);
}

void ShowNumberAt(int column, int row, int32_t value) {
    // The listing shows its line counter after every line: the console writes only the
    // digits that moved since the number shown before.
    platform::ConsoleWriteNumberAt(column, row, value, 5);
}

void ClearImage(ScreenImage& image, uint8_t attribute) {
    for (size_t at = 0; at < sizeof image.cells; at += 2) {
        image.cells[at] = ' ';
        image.cells[at + 1] = attribute;
    }
}

void DrawFrame(ScreenImage& image, int top, int left, int bottom, int right, uint8_t attribute,
               FrameStyle sideStyle, FrameStyle lineStyle) {
    const bool doubleSides = sideStyle == FrameStyle::Double;
    const bool doubleLines = lineStyle == FrameStyle::Double;
    char vertical = static_cast<char>(doubleSides ? 0xBA : 0xB3);
    char horizontal = static_cast<char>(doubleLines ? 0xCD : 0xC4);
    // Corners by [double sides][double lines]: top-left, top-right, bottom-left, bottom-right.
    static constexpr uint8_t Corners[2][2][4] = {
        {{0xDA, 0xBF, 0xC0, 0xD9}, {0xD5, 0xB8, 0xD4, 0xBE}},
        {{0xD6, 0xB7, 0xD3, 0xBD}, {0xC9, 0xBB, 0xC8, 0xBC}},
    };
    const uint8_t* corner = Corners[doubleSides][doubleLines];

    for (int column = left; column <= right; ++column) {
        PutCells(image.cells, &horizontal, 1, top, column, attribute);
        PutCells(image.cells, &horizontal, 1, bottom, column, attribute);
    }
    for (int row = top + 1; row < bottom; ++row) {
        PutCells(image.cells, &vertical, 1, row, left, attribute);
        PutCells(image.cells, &vertical, 1, row, right, attribute);
    }
    const char* cornerText = reinterpret_cast<const char*>(corner);
    PutCells(image.cells, cornerText + 0, 1, top, left, attribute);
    PutCells(image.cells, cornerText + 1, 1, top, right, attribute);
    PutCells(image.cells, cornerText + 2, 1, bottom, left, attribute);
    PutCells(image.cells, cornerText + 3, 1, bottom, right, attribute);
}

void PutText(ScreenImage& image, const base::ShortString& text, int row, int column, uint8_t attribute) {
    PutCells(image.cells, text.Data(), text.Length(), row, column, attribute);
}

void PutCentred(ScreenImage& image, const base::ShortString& text, int row, uint8_t attribute, uint8_t blankWidth) {
    if (blankWidth > 0) {
        base::ShortString blankText = base::Repeated(' ', blankWidth);
        PutText(image, blankText, row, 41 - blankWidth / 2, attribute);
    }
    PutText(image, text, row, CentredColumn(text.Length()), attribute);
}

void ShowImage(const ScreenState& screen, const ScreenImage& image) {
    bool cga = screen.adapterKind == AdapterKind::Cga;
    // A CGA card shows snow when its memory is written while it displays: switch the video
    // signal off (80 x 25 text) for the copy, then on again with blink.
    if (cga) platform::PortOut(CgaModePort, 0x05);
    std::memcpy(platform::VideoMemory(screen.videoSegment), image.cells, sizeof image.cells);
    if (cga) platform::PortOut(CgaModePort, 0x2D);
    platform::VideoWritten();
}

} // namespace lister
