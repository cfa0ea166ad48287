// The lister's 80 x 25 screen: adapter detection, the two attributes, the banner, the
// message-line operations and the cursor shapes.
#pragma once

#include <cstdint>

#include "base/short_string.h"

namespace lister {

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

/// The attribute of a foreground on a background; pure.
uint8_t Attribute(uint8_t foreground, uint8_t background);

// A message naming files, built to fit width columns (the frame's message width): the names
// are shortened in the middle as far as needed, the longer one first; the rest stays whole.
/// The message with one name fitted to width; pure.
base::ShortString MessageNaming(const base::ShortString& before, const base::ShortString& name,
                                const base::ShortString& after, int width = MessageWidth);
/// The message with two names fitted to width; pure.
base::ShortString MessageNaming(const base::ShortString& before, const base::ShortString& first,
                                const base::ShortString& between, const base::ShortString& second,
                                const base::ShortString& after, int width = MessageWidth);

/// Detects the adapter and the colour DOS left into screen; never ends the run.
void ConsoleStart(ScreenState& screen);
/// Sets the attributes in screen (the console's text colour too) and draws the banner; never ends the run.
void SetUpScreen(ScreenState& screen);
/// Draws the frame and the title; changes only the screen.
void ShowBanner(const ScreenState& screen);
/// Writes text on the screen; changes only the screen.
void ShowAt(const base::ShortString& text, int row, int column, uint8_t attribute);
/// Writes text centred in its row over a blanked width; changes only the screen.
void ShowCentred(const base::ShortString& text, int row, uint8_t attribute, uint8_t blankWidth);
/// Blanks the rows inside the frame; changes only the screen.
void ClearRows(const ScreenState& screen, int firstRow, int lastRow);
/// Hides the cursor; changes only the screen.
void HideCursor();
/// Shows the cursor in the adapter's shape; changes only the screen.
void ShowCursor(const ScreenState& screen);
/// Hands the screen back in the start attribute; changes only the screen.
void RestoreScreen(const ScreenState& screen);
// A number at the console cursor: right-aligned in 5 columns in the console's text attribute.
/// Writes a number on the screen; changes only the screen.
void ShowNumberAt(int column, int row, int32_t value);

// Screen images.
/// Fills the image with blanks in the attribute; changes only the image.
void ClearImage(ScreenImage& image, uint8_t attribute);
// The lines of a frame: its sides, and its top and bottom, are drawn single or double.
enum class FrameStyle : uint8_t { Single = 1, Double = 2 };
/// Draws a frame into the image; changes only the image.
void DrawFrame(ScreenImage& image, int top, int left, int bottom, int right, uint8_t attribute,
               FrameStyle sideStyle, FrameStyle lineStyle);
/// Writes text into the image; changes only the image.
void PutText(ScreenImage& image, const base::ShortString& text, int row, int column, uint8_t attribute);
/// Writes text centred into the image over a blanked width; changes only the image.
void PutCentred(ScreenImage& image, const base::ShortString& text, int row, uint8_t attribute, uint8_t blankWidth);
/// Copies the image to video memory; changes only the screen.
void ShowImage(const ScreenState& screen, const ScreenImage& image);

} // namespace lister
