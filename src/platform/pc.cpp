// The PC as the programs see it: video memory, BIOS video and keyboard services, the adapter
// ports, the speaker and the console's cursor output.
#include "platform/pc.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "base/number_text.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

// How many KeyPressed calls pass between two looks at the clock, and how long the front end
// is left alone between two polls. The listing asks after every line, so most calls must
// cost no more than a counter.
constexpr uint32_t kPollCallsPerClockLook = 128;
constexpr int64_t kPollIntervalNs = 5'000'000;

uint8_t* Cell(Machine& m, int row, int column) { return &m.pc.video[((row - 1) * 80 + (column - 1)) * 2]; }

void ScrollWindow(Machine& m, int lines, int top, int left, int bottom, int right, uint8_t attribute) {
    top = std::max(top, 1);
    left = std::max(left, 1);
    bottom = std::min(bottom, 25);
    right = std::min(right, 80);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height; // 0 blanks the whole window, as the BIOS does
    size_t width = static_cast<size_t>(right - left + 1) * 2;
    for (int row = top; row <= bottom - lines; ++row) std::memcpy(Cell(m, row, left), Cell(m, row + lines, left), width);
    for (int row = bottom - lines + 1; row <= bottom; ++row) {
        uint8_t* cell = Cell(m, row, left);
        for (int column = left; column <= right; ++column, cell += 2) {
            cell[0] = ' ';
            cell[1] = attribute;
        }
    }
    ++m.link.videoChanges;
}

void LineFeed(Machine& m) {
    if (m.pc.cursorRow < 25)
        ++m.pc.cursorRow;
    else
        ScrollWindow(m, 1, 1, 1, 25, 80, m.pc.textAttr);
}

void PutByte(Machine& m, uint8_t c) {
    switch (c) {
    case 7:
        if (m.link.frontEnd) m.link.frontEnd->Bell();
        break;
    case 8:
        if (m.pc.cursorColumn > 1) --m.pc.cursorColumn;
        break;
    case 10:
        LineFeed(m);
        break;
    case 13:
        m.pc.cursorColumn = 1;
        break;
    default: {
        uint8_t* cell = Cell(m, m.pc.cursorRow, m.pc.cursorColumn);
        cell[0] = c;
        cell[1] = m.pc.textAttr;
        if (++m.pc.cursorColumn > 80) {
            m.pc.cursorColumn = 1;
            LineFeed(m);
        }
    }
    }
}

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

thread_local uint8_t scratchVideo[4000];

} // namespace

namespace internal {

void RawConsoleWrite(Machine& m, std::string_view text) {
    // Plain characters go straight into the cells up to column 79 (the listing's counters
    // take this path after every line); a control byte, and a character that reaches the
    // row's end and wraps, go through PutByte.
    const size_t length = text.size();
    const size_t room = m.pc.cursorColumn < 80 ? static_cast<size_t>(80 - m.pc.cursorColumn) : 0;
    const size_t run = length < room ? length : room;
    uint8_t* cell = Cell(m, m.pc.cursorRow, m.pc.cursorColumn);
    const uint8_t attribute = m.pc.textAttr;
    size_t i = 0;
    for (; i < run; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c <= 13 && (c == 7 || c == 8 || c == 10 || c == 13)) break;
        cell[2 * i] = c;
        cell[2 * i + 1] = attribute;
    }
    m.pc.cursorColumn = static_cast<uint8_t>(m.pc.cursorColumn + i);
    for (; i < length; ++i) PutByte(m, static_cast<uint8_t>(text[i]));
    if (TestHooks* hooks = HooksOf(m); hooks != nullptr && hooks->options.recordConsole) hooks->consoleLog.append(text);
    ++m.link.videoChanges;
}

void CheckBreak(Machine& m) {
    if (!m.pc.breakCheck || !m.pc.breakPending.load()) return;
    m.pc.breakPending = false;
    m.pc.keyboard.clear();
    RawConsoleWrite(m, "^C\r\n");
    EndProgram(255);
}

} // namespace internal

// --- Video memory and the BIOS data area

uint8_t* VideoMemory(uint16_t segment) {
    Machine& m = CurrentMachine();
    uint16_t own = m.setup.adapter == Adapter::Mono ? 0xB000 : 0xB800;
    return segment == own ? m.pc.video : scratchVideo;
}

void VideoWritten() { ++CurrentMachine().link.videoChanges; }

uint8_t BiosVideoMode() { return CurrentMachine().pc.videoMode; }

// --- BIOS video services

void SetCursorType(uint8_t startLine, uint8_t endLine) {
    Machine& m = CurrentMachine();
    m.pc.cursorStart = startLine;
    m.pc.cursorEnd = endLine;
    ++m.link.videoChanges;
}

void ReadCharAttrAtCursor(uint8_t& character, uint8_t& attribute) {
    Machine& m = CurrentMachine();
    character = m.CharAt(m.pc.cursorRow, m.pc.cursorColumn);
    attribute = m.AttrAt(m.pc.cursorRow, m.pc.cursorColumn);
}

void ScrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
    ScrollWindow(CurrentMachine(), lines, top, left, bottom, right, attribute);
}

uint8_t EgaInformation(uint8_t bhIn) {
    // An EGA or better answers with BH = 0 (colour mode); older adapters leave BH alone.
    return CurrentMachine().setup.adapter == Adapter::EgaOrBetter ? 0 : bhIn;
}

// --- Ports

uint8_t PortIn(uint16_t port) {
    Machine& m = CurrentMachine();
    if (port == 0x3DA) {
        m.pc.retraceBit = !m.pc.retraceBit;
        return m.pc.retraceBit ? 0x09 : 0x00; // bit 3 vertical retrace, bit 0 display enable
    }
    return 0xFF;
}

void PortOut(uint16_t port, uint8_t value) {
    Machine& m = CurrentMachine();
    if (TestHooks* hooks = internal::HooksOf(m); hooks != nullptr && hooks->options.recordPortWrites)
        hooks->portWrites.push_back({port, value});
}

// --- Console

void GotoXY(int column, int row) {
    if (column < 1 || column > 80 || row < 1 || row > 25) return;
    Machine& m = CurrentMachine();
    m.pc.cursorColumn = static_cast<uint8_t>(column);
    m.pc.cursorRow = static_cast<uint8_t>(row);
    ++m.link.videoChanges;
}

int WhereX() { return CurrentMachine().pc.cursorColumn; }
int WhereY() { return CurrentMachine().pc.cursorRow; }
void SetTextAttr(uint8_t attribute) { CurrentMachine().pc.textAttr = attribute; }
uint8_t TextAttr() { return CurrentMachine().pc.textAttr; }

void ConsoleWrite(std::string_view text) {
    Machine& m = CurrentMachine();
    if (m.pc.breakPending.load(std::memory_order_relaxed) && m.pc.breakCheck) internal::CheckBreak(m);
    internal::RawConsoleWrite(m, text);
}

namespace {

// ConsoleWriteAt on the machine; true when the text went straight into the cells of its row
// at the place asked for (no refused move, no wrap).
bool WriteAt(Machine& m, int column, int row, std::string_view text) {
    const bool placed = column >= 1 && column <= 80 && row >= 1 && row <= 25;
    if (placed) {
        m.pc.cursorColumn = static_cast<uint8_t>(column);
        m.pc.cursorRow = static_cast<uint8_t>(row);
    }
    if (m.pc.breakPending.load(std::memory_order_relaxed) && m.pc.breakCheck) internal::CheckBreak(m);
    // Characters only: where they end before column 80 they go straight into the cells.
    assert(std::none_of(text.begin(), text.end(), [](char c) { return c == 7 || c == 8 || c == 10 || c == 13; }));
    const size_t length = text.size();
    if (m.pc.cursorColumn + length >= 80) {
        internal::RawConsoleWrite(m, text);
        return false;
    }
    uint8_t* cell = Cell(m, m.pc.cursorRow, m.pc.cursorColumn);
    const uint8_t attribute = m.pc.textAttr;
    for (size_t i = 0; i < length; ++i) {
        cell[2 * i] = static_cast<uint8_t>(text[i]);
        cell[2 * i + 1] = attribute;
    }
    m.pc.cursorColumn = static_cast<uint8_t>(m.pc.cursorColumn + length);
    if (TestHooks* hooks = internal::HooksOf(m); hooks != nullptr && hooks->options.recordConsole) hooks->consoleLog.append(text);
    ++m.link.videoChanges;
    return placed;
}

} // namespace

void ConsoleWriteAt(int column, int row, std::string_view text) { WriteAt(CurrentMachine(), column, row, text); }

namespace {

// ConsoleWriteNumberAt when the cells cannot simply count on: the whole text is written.
[[gnu::noinline]] void WriteNumberAfresh(Machine& m, int column, int row, int32_t value, int width) {
    EmulatedPc::ShownNumber& shown = m.pc.shownNumber;
    char buffer[base::NumberTextRoom];
    const std::string_view text = base::NumberText(value, width, buffer);
    const uint8_t attribute = m.pc.textAttr;
    if (WriteAt(m, column, row, text) && value >= 0) {
        shown.videoChanges = m.link.videoChanges;
        shown.value = value;
        shown.column = column;
        shown.row = row;
        shown.width = width;
        shown.attribute = attribute;
        shown.length = static_cast<uint8_t>(text.size());
        shown.lastDigit = static_cast<uint16_t>(((row - 1) * 80 + column - 1 + static_cast<int>(text.size()) - 1) * 2);
    } else {
        shown.videoChanges = ~uint64_t{0};
    }
}

// The console log of a test gets the whole text, however few cells were written.
[[gnu::noinline]] void LogNumber(TestHooks& hooks, int32_t value, int width) {
    char buffer[base::NumberTextRoom];
    hooks.consoleLog.append(base::NumberText(value, width, buffer));
}

// What a number counted on in its cells leaves besides them: the cursor after it, one more
// video change, and the test's log. Every call is in tail position, so the common case needs
// no stack frame.
inline void FinishCountedNumber(Machine& m, int column, int row, int32_t value, int width) {
    EmulatedPc::ShownNumber& shown = m.pc.shownNumber;
    m.pc.cursorColumn = static_cast<uint8_t>(column + shown.length);
    m.pc.cursorRow = static_cast<uint8_t>(row);
    shown.value = value;
    shown.videoChanges = ++m.link.videoChanges;
    if (TestHooks* hooks = internal::HooksOf(m); hooks != nullptr && hooks->options.recordConsole) [[unlikely]]
        LogNumber(*hooks, value, width);
}

// Counts the shown number's cells on past a 9 (value ends in 0): the trailing 9s turn into
// 0s and the digit before them goes up, unless the carry makes the text longer.
[[gnu::noinline]] void CountPastNine(Machine& m, int column, int row, int32_t value, int width) {
    const EmulatedPc::ShownNumber& shown = m.pc.shownNumber;
    int moved = 1;
    for (uint32_t r = static_cast<uint32_t>(value); r % 10 == 0; r /= 10) ++moved;
    if (moved > shown.length) return WriteNumberAfresh(m, column, row, value, width);
    uint8_t* cell = m.pc.video + shown.lastDigit;
    uint32_t rest = static_cast<uint32_t>(value);
    for (int i = 0; i < moved; ++i, rest /= 10, cell -= 2) *cell = static_cast<uint8_t>('0' + rest % 10);
    FinishCountedNumber(m, column, row, value, width);
}

} // namespace

void ConsoleWriteNumberAt(int column, int row, int32_t value, int width) {
    Machine& m = CurrentMachine();
    const EmulatedPc::ShownNumber& shown = m.pc.shownNumber;
    // The cells hold the text of the value shown as this would write it now: when value counts
    // on from it, only the digits that moved need writing (the text never holds a minus here,
    // as only a number >= 0 is remembered).
    // The same value again (a line carried over keeps its number) finds its text in the
    // cells already.
    const int64_t step = static_cast<int64_t>(value) - shown.value;
    if (shown.videoChanges != m.link.videoChanges || static_cast<uint64_t>(step) > 1 || shown.column != column ||
        shown.row != row || shown.width != width || shown.attribute != m.pc.textAttr ||
        (m.pc.breakPending.load(std::memory_order_relaxed) && m.pc.breakCheck))
        return WriteNumberAfresh(m, column, row, value, width);
    // The last cell holds the last digit of value - 1: below 9 it just counts on.
    uint8_t& last = m.pc.video[shown.lastDigit];
    if (step == 1) {
        if (last == '9') return CountPastNine(m, column, row, value, width);
        ++last;
    }
    FinishCountedNumber(m, column, row, value, width);
}

void SetBreakCheck(bool on) { CurrentMachine().pc.breakCheck = on; }

// --- Keyboard

namespace {

// KeyPressed when a key may have to be fetched from the front end.
[[gnu::noinline]] bool PollFrontEnd(Machine& m) {
    m.link.pollCalls = 0;
    int64_t now = SteadyNs();
    if (m.link.lastPollNs != 0 && now - m.link.lastPollNs < kPollIntervalNs) return false;
    m.link.lastPollNs = now;
    m.link.frontEnd->Refresh(m, false);
    if (!m.link.frontEnd->FetchKeys(m, false)) m.link.inputEnded = true;
    internal::CheckBreak(m);
    return !m.pc.keyboard.empty();
}

// KeyPressed past the Ctrl-Break check.
inline bool KeyWaiting(Machine& m) {
    if (!m.pc.keyboard.empty()) return true;
    if (!m.link.frontEnd || m.link.inputEnded) return false;
    if (++m.link.pollCalls < kPollCallsPerClockLook && m.link.lastPollNs != 0) return false;
    return PollFrontEnd(m);
}

[[gnu::noinline]] bool KeyWaitingAfterBreak(Machine& m) {
    internal::CheckBreak(m);
    return KeyWaiting(m);
}

} // namespace

bool KeyPressed() {
    // The listing asks after every line: no key, no break and no poll due cost a few tests,
    // and every call is in tail position, so that needs no stack frame.
    Machine& m = CurrentMachine();
    if (m.pc.breakPending.load(std::memory_order_relaxed) && m.pc.breakCheck) [[unlikely]]
        return KeyWaitingAfterBreak(m);
    return KeyWaiting(m);
}

uint8_t ReadKey() {
    Machine& m = CurrentMachine();
    for (;;) {
        internal::CheckBreak(m);
        if (!m.pc.keyboard.empty()) break;
        if (!m.link.frontEnd || m.link.inputEnded) return 27; // no key can come: Esc, so nothing hangs
        m.link.frontEnd->Refresh(m, true);
        if (!m.link.frontEnd->FetchKeys(m, true)) m.link.inputEnded = true;
    }
    uint8_t key = m.pc.keyboard.front();
    m.pc.keyboard.pop_front();
    // The next KeyPressed polls the front end again at once.
    m.link.lastPollNs = 0;
    if (TestHooks* hooks = internal::HooksOf(m); hooks != nullptr && ++hooks->keysRead >= hooks->options.breakAfterKeys)
        m.pc.breakPending = true;
    return key;
}

bool InputEnded() {
    const Machine& m = CurrentMachine();
    return (!m.link.frontEnd || m.link.inputEnded) && m.pc.keyboard.empty();
}

// --- Speaker and clock

void Sound(uint16_t hertz) {
    Machine& m = CurrentMachine();
    if (hertz == 0) {
        internal::StopTone(m);
        return;
    }
    if (hertz == m.pc.soundingHz) return;
    bool wasSilent = m.pc.soundingHz == 0;
    internal::StopTone(m);
    if (TestHooks* hooks = internal::HooksOf(m)) hooks->tones.push_back({hertz, internal::ClockNow(m), 0});
    m.pc.soundingHz = hertz;
    // One bell for a sound, not one for each change of pitch within it.
    if (wasSilent && m.link.frontEnd) m.link.frontEnd->Bell();
}

void NoSound() { internal::StopTone(CurrentMachine()); }

void Delay(uint16_t milliseconds) {
    Machine& m = CurrentMachine();
    if (m.link.frontEnd) m.link.frontEnd->Refresh(m, true);
    TestHooks* hooks = internal::HooksOf(m);
    if (hooks != nullptr && hooks->options.virtualClock) {
        m.pc.clockMs += milliseconds;
    } else if (!m.link.frontEnd || m.link.frontEnd->Watched()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        if (hooks != nullptr) hooks->sleptMs += milliseconds;
    }
    m.link.lastPollNs = 0;
}

void TakeHeap(size_t bytes) {
    Machine& machine = CurrentMachine();
    const size_t limit = internal::OptionsOf(machine).heapLimit;
    if (limit != 0 && (bytes > limit || machine.process.heapTaken > limit - bytes)) throw std::bad_alloc();
    machine.process.heapTaken += bytes;
}

} // namespace platform
