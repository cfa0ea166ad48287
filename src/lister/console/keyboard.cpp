// The keyboard: single keys, the one-line editor of the dialogue, the Esc poll of the
// listing, and the three sounds of the PC speaker.
#include "lister/console/keyboard.h"

#include <algorithm>

#include "lister/console/screen.h"
#include "platform/pc.h"

namespace lister {

namespace {

constexpr uint8_t CtrlC = 3;
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;
constexpr uint8_t LeftArrow = 75;

bool IsStopKey(uint8_t code) { return code == CtrlC || code == EscKey; }

// Takes the last character off the text and off the screen.
void RubOut(base::ShortString& text) {
    if (text.Empty()) {
        common::ErrorBeep();
        return;
    }
    text.SetLength(text.Length() - 1);
    platform::ConsoleWrite(std::string_view("\b \b"));
}

} // namespace

uint8_t ReadKeyCode(uint8_t& extended) {
    uint8_t code = platform::ReadKey();
    if (code != 0) {
        extended = 0;
        return code;
    }
    // A key without a character: the scan code follows.
    extended = 1;
    return platform::ReadKey();
}

void EditLine(const ScreenState& screen, base::ShortString& text, uint8_t maximum) {
    // A text that cannot hold maximum characters ends where it is full, so what is on
    // screen is always what was kept.
    uint8_t limit = std::min(maximum, text.Maximum());
    text.Clear();
    ShowCursor(screen);
    uint8_t code = 0;
    do {
        int column = platform::WhereX();
        int row = platform::WhereY();
        uint8_t extended = 0;
        code = ReadKeyCode(extended);
        platform::GotoXY(column, row);
        if (extended != 0) {
            if (code == LeftArrow)
                RubOut(text);
            else
                common::ErrorBeep();
        } else if (code == BackspaceKey) {
            RubOut(text);
        } else if (IsStopKey(code)) {
            // The callers take the lone Esc as the order to stop the run.
            text.Clear();
            text.Append(static_cast<char>(EscKey));
        } else if (code != EnterKey) {
            char c = static_cast<char>(code);
            text.Append(c);
            platform::ConsoleWrite(std::string_view(&c, 1));
        }
    } while (text.Length() < limit && code != CtrlC && code != EnterKey && code != EscKey);
    HideCursor();
}

bool DropKeysToStopKey() {
    // Every waiting byte before a stop key is dropped; what was typed after it stays.
    do {
        if (IsStopKey(platform::ReadKey())) return true;
    } while (platform::KeyPressed());
    return false;
}

// Left sounding: the caller's messages go up while it plays, FatalTones ends it.
void AlarmTone() { platform::Sound(456); }

void FatalTones() {
    platform::Delay(100);
    platform::NoSound();
    platform::Delay(150);
    platform::Sound(362);
    platform::Delay(400);
    platform::NoSound();
}

} // namespace lister
