// The terminal front end: shows the machine's 80 x 25 screen at the top left of the user's
// terminal (the normal screen, no alternate one, so the last screen stays when the program
// ends) and reads the user's keys in raw mode. Terminal capabilities come from terminfo
// (setupterm only: key strings, keypad transmit, colour count); the drawing is our own ANSI
// output of the cells that changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <termios.h>

#include "platform/key_decoder.h"
#include "platform/machine.h"

namespace platform {

// How a PC attribute is written as ANSI select-graphic-rendition parameters ("0;34;41").
// Colour: PC colours swap the red and blue bits of the ANSI order; bright foregrounds are
// 90-97 on terminals with 16 colours or more, otherwise bold; bit 7 is blink. Attribute 0x07
// (the DOS screen's own) is the terminal's default colours. Monochrome: attributes as the
// monochrome adapter shows them (bright as bold, underline, reverse), no colours at all.
std::string SgrFor(uint8_t attribute, bool sixteenColours, bool monochrome);

// Turns the machine's screen into the terminal output that brings the terminal up to date:
// a shadow of what the terminal shows, and ANSI output for the cells that differ from it.
class ScreenRenderer {
public:
    ScreenRenderer(bool utf8, bool sixteenColours) : utf8_(utf8), sixteenColours_(sixteenColours) {}

    // The terminal's size; cells beyond it are not drawn. Changing it redraws everything.
    void SetSize(int rowCount, int columnCount);
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // The terminal shows something unknown (after a resize): the next draw covers every cell.
    void Invalidate() { shadowValid_ = false; }
    // The terminal is known to show blanks in its default colours (after it was cleared).
    void AssumeBlank();

    // Output for the cells that changed since the last draw, then the cursor: shown at the
    // machine's cursor unless hidden or off the terminal. Empty when nothing changed.
    std::string Draw(const Machine& machine);

    // Output that leaves the terminal for the shell: default colours, the terminal cursor at
    // column 1 of a line of its own below the kept screen (below its last row that is not
    // blank in the default colours, and below the machine cursor's text), the cursor visible.
    std::string Leave(const Machine& machine);
    // The same for an end that cannot look at the machine (a fatal signal): below the screen.
    std::string LeaveAtBottom() const;

    // A terminal smaller than 80 x 25 shows what fits of the screen and, on its bottom row
    // in reverse video, how large it must be and how large it is.
    bool TooSmall() const { return rows_ < 25 || columns_ < 80; }
    std::string SizeNotice() const;

private:
    struct Cell {
        uint8_t character;
        uint8_t attribute;
        bool operator==(const Cell&) const = default;
    };
    void MoveTo(std::string& out, int row, int column);
    int ScreenRows() const; // rows of the machine's screen the terminal shows

    bool utf8_;
    bool sixteenColours_;
    int rows_ = 25, columns_ = 80;
    Cell shadow_[25][80]{};
    bool shadowValid_ = false;
    bool noticeDrawn_ = false;       // the size notice stands on the bottom row since the last clear
    int atRow_ = 0, atColumn_ = 0;   // terminal cursor (1-based), 0 when unknown
    int currentAttr_ = -1;           // attribute the terminal writes in; -1 unknown
    int cursorShown_ = -1;           // -1 unknown, 0 hidden, 1 shown
    bool monochrome_ = false;
};

// Lets a run of beeps ring the terminal bell only once.
struct BellLimiter {
    static constexpr int64_t kGapMs = 250;
    int64_t lastMs = -kGapMs;
    bool Allow(int64_t nowMs) {
        if (nowMs - lastMs < kGapMs) return false;
        lastMs = nowMs;
        return true;
    }
};

class TerminalFrontEnd : public FrontEnd {
public:
    // Opens /dev/tty and sets it up; Ready() tells whether that worked.
    TerminalFrontEnd();
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    bool Ready() const { return fd_ >= 0; }

    void Refresh(const Machine& machine, bool force) override;
    bool FetchKeys(Machine& machine, bool wait) override;
    void Bell() override;
    void Finish(const Machine& machine) override;

private:
    void Write(const std::string& text);
    void ReadSize();
    void PrepareEmergencyReset();
    void Restore();
    void ClearForStart();
    // Reads what the terminal has; waitMs < 0 blocks. False on end of input.
    bool ReadInput(Machine& machine, int waitMs);
    void TakeKeys(Machine& machine, DecodedKeys& decoded);
    static int64_t NowMs();

    int fd_ = -1;
    bool dead_ = false;              // the terminal went away (hang-up): no more output
    bool finished_ = false;
    termios saved_{};
    termios raw_{};
    std::string keypadOn_, keypadOff_;
    ScreenRenderer renderer_{true, false};
    KeyDecoder decoder_;
    DecodedKeys earlyKeys_;          // typed before the program asked
    BellLimiter bell_;
    int64_t lastDrawMs_ = 0;
    int64_t lastByteMs_ = 0;
};

// Async-signal-safe: puts the terminal back into the modes it had before the front end
// started (saved modes, default colours, cursor shown, keypad transmit off). Does nothing
// when no terminal front end is active.
void EmergencyTerminalRestore() noexcept;

// Async-signal-safe: the process is being stopped (job control): the terminal gets the
// user's modes back; ResumeTerminal, once it goes on, raw mode again and a full redraw.
void SuspendTerminal() noexcept;
void ResumeTerminal() noexcept;

// Async-signal-safe: the terminal changed its size; the next refresh redraws everything.
void NoteTerminalResized() noexcept;

} // namespace platform
