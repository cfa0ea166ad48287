// The lister's 80 x 25 screen: adapter detection, the two attributes, the banner, the
// message-line operations and the cursor shapes.
#pragma once

#include <cstdint>

#include "base/short_string.h"

struct Lister;

enum class AdapterKind : uint8_t { Mono = 0, Cga = 1, EgaOrBetter = 2 };

// An off-screen image laid out exactly like video memory.
struct ScreenImage {
    uint8_t cells[4000];
};

struct ScreenState {
    AdapterKind adapterKind = AdapterKind::EgaOrBetter;
    uint16_t videoSegment = 0xB800;
    uint8_t messageForeground = 7;
    uint8_t titleForeground = 6;
    uint8_t background = 1;
    uint8_t messageAttr = 0x17;
    uint8_t titleAttr = 0x16;
    uint8_t startAttr = 0x07;
};

constexpr uint8_t MessageWidth = 58;

uint8_t Attribute(uint8_t foreground, uint8_t background);

// A message naming files, built to fit width columns (the frame's message width): the names
// are shortened in the middle as far as needed, the longer one first; the rest stays whole.
ShortString MessageNaming(const ShortString& before, const ShortString& name, const ShortString& after,
                          int width = MessageWidth);
ShortString MessageNaming(const ShortString& before, const ShortString& first, const ShortString& between,
                          const ShortString& second, const ShortString& after, int width = MessageWidth);

void ConsoleStart(Lister& lister);
void SetUpScreen(Lister& lister);
void ShowBanner(Lister& lister);
void ShowAt(const ShortString& text, int row, int column, uint8_t attribute);
void ShowCentred(const ShortString& text, int row, uint8_t attribute, uint8_t blankWidth);
void ClearRows(const Lister& lister, int firstRow, int lastRow);
void HideCursor();
void ShowCursor(const Lister& lister);
void RestoreScreen(const Lister& lister);
// A number at the console cursor: right-aligned in 5 columns in the console's text attribute.
void ShowNumberAt(int column, int row, int32_t value);

// Screen images.
void ClearImage(ScreenImage& image, uint8_t attribute);
void DrawFrame(ScreenImage& image, int top, int left, int bottom, int right, uint8_t attribute,
               uint8_t sideStyle, uint8_t lineStyle);
void PutText(ScreenImage& image, const ShortString& text, int row, int column, uint8_t attribute);
void PutCentred(ScreenImage& image, const ShortString& text, int row, uint8_t attribute, uint8_t blankWidth);
void ShowImage(const Lister& lister, const ScreenImage& image);
