// What the programs expect of the PC: video memory, the BIOS video and keyboard services,
// the adapter ports, the speaker and clock, and the console's cursor output. All act on the
// current machine (machine.h). Rows and columns are 1-based, as on the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace platform {

// --- Video memory and the BIOS data area
// The 4000 bytes of text video memory at the segment (0xB800 colour, 0xB000 mono). A segment
// where the machine's adapter has no memory gives a scratch area whose writes show nowhere.
uint8_t* VideoMemory(uint16_t segment);
// Tells the front end that video memory was written (direct writes do not go through a call).
void VideoWritten();
uint8_t BiosVideoMode(); // byte 0040:0049

// --- BIOS video services
void SetCursorType(uint8_t startLine, uint8_t endLine);           // 0x20 in startLine hides
void ReadCharAttrAtCursor(uint8_t& character, uint8_t& attribute); // at the console cursor
// Scrolls the window (rows top..bottom, columns left..right) up by lines; the new rows are
// blanks in attribute.
void ScrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute);
// EGA information: returns BH as the service leaves it (changed only on EGA or better).
uint8_t EgaInformation(uint8_t bhIn);

// --- Ports
uint8_t PortIn(uint16_t port);             // 0x3DA toggles its retrace bit (bit 3) per read
void PortOut(uint16_t port, uint8_t value); // recorded

// --- Console: cursor output in the text attribute
void GotoXY(int column, int row);          // refused (nothing moves) outside 1..80 / 1..25
int WhereX();
int WhereY();
void SetTextAttr(uint8_t attribute);
uint8_t TextAttr();
// Writes at the cursor: backspace moves left, CR to column 1, LF down (scrolling at row 25),
// BEL rings; other bytes are characters. Checks Ctrl-Break first when the check is on.
void ConsoleWrite(std::string_view text);
inline void ConsoleWrite(const base::ShortString& text) { ConsoleWrite(text.View()); }
inline void ConsoleWrite(const char* text) { ConsoleWrite(std::string_view(text)); }
// GotoXY(column, row), then ConsoleWrite(text), in one call: the listing's counters. The
// text holds characters only (no BEL, BS, LF or CR).
void ConsoleWriteAt(int column, int row, std::string_view text);
// ConsoleWriteAt(column, row, the value right-aligned in width columns): a counter shown
// after every listed line. When the value is one more than the last one this wrote, at the
// same place and in the same attribute, and nothing else was written to the screen since
// (direct writes to video memory count through VideoWritten), only the digits that moved
// are written: the screen is the same either way.
void ConsoleWriteNumberAt(int column, int row, int32_t value, int width);
void SetBreakCheck(bool on);

// --- Keyboard (BIOS services)
bool KeyPressed();   // a byte is waiting; never waits
uint8_t ReadKey();   // waits; an extended key gives 0, then its scan code on the next call
// No key is waiting and none can come any more: the keys of a script or test are used up, or
// the terminal's input has ended. Never waits.
bool InputEnded();

// --- Speaker and clock
void Sound(uint16_t hertz);
void NoSound();
// Waits; at once when no one watches the machine (no terminal), as nobody hears the tone.
void Delay(uint16_t milliseconds);

// --- Memory
// Accounts for a large block the program takes from the heap (a pool of the cross-reference);
// throws std::bad_alloc when the machine's memory would be exceeded.
void TakeHeap(size_t bytes);

} // namespace platform
