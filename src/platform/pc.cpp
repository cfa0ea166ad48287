// The PC as the programs see it: video memory, BIOS video and keyboard services, the adapter
// ports, the speaker and the console's cursor output.
#include "platform/pc.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

// How many KeyPressed calls pass between two looks at the clock, and how long the front end
// is left alone between two polls. The listing asks after every line, so most calls must
// cost no more than a counter.
constexpr uint32_t kPollCallsPerClockLook = 128;
constexpr int64_t kPollIntervalNs = 5'000'000;

uint8_t* Cell(Machine& m, int row, int column) { return &m.video[((row - 1) * 80 + (column - 1)) * 2]; }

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
    ++m.videoChanges;
}

void LineFeed(Machine& m) {
    if (m.cursorRow < 25)
        ++m.cursorRow;
    else
        ScrollWindow(m, 1, 1, 1, 25, 80, m.textAttr);
}

void PutByte(Machine& m, uint8_t c) {
    switch (c) {
    case 7:
        if (m.frontEnd) m.frontEnd->Bell();
        break;
    case 8:
        if (m.cursorColumn > 1) --m.cursorColumn;
        break;
    case 10:
        LineFeed(m);
        break;
    case 13:
        m.cursorColumn = 1;
        break;
    default: {
        uint8_t* cell = Cell(m, m.cursorRow, m.cursorColumn);
        cell[0] = c;
        cell[1] = m.textAttr;
        if (++m.cursorColumn > 80) {
            m.cursorColumn = 1;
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
    const size_t room = m.cursorColumn < 80 ? static_cast<size_t>(80 - m.cursorColumn) : 0;
    const size_t run = length < room ? length : room;
    uint8_t* cell = Cell(m, m.cursorRow, m.cursorColumn);
    const uint8_t attribute = m.textAttr;
    size_t i = 0;
    for (; i < run; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c <= 13 && (c == 7 || c == 8 || c == 10 || c == 13)) break;
        cell[2 * i] = c;
        cell[2 * i + 1] = attribute;
    }
    m.cursorColumn = static_cast<uint8_t>(m.cursorColumn + i);
    for (; i < length; ++i) PutByte(m, static_cast<uint8_t>(text[i]));
    if (m.setup.recordConsole) m.consoleLog.append(text);
    ++m.videoChanges;
}

void CheckBreak(Machine& m) {
    if (!m.breakCheck || !m.breakPending.load()) return;
    m.breakPending = false;
    m.keyboard.clear();
    RawConsoleWrite(m, "^C\r\n");
    EndProgram(255);
}

} // namespace internal

// --- Video memory and the BIOS data area

uint8_t* VideoMemory(uint16_t segment) {
    Machine& m = CurrentMachine();
    uint16_t own = m.setup.adapter == Adapter::Mono ? 0xB000 : 0xB800;
    return segment == own ? m.video : scratchVideo;
}

void VideoWritten() { ++CurrentMachine().videoChanges; }

uint8_t BiosVideoMode() { return CurrentMachine().videoMode; }

// --- BIOS video services

void SetCursorType(uint8_t startLine, uint8_t endLine) {
    Machine& m = CurrentMachine();
    m.cursorStart = startLine;
    m.cursorEnd = endLine;
    ++m.videoChanges;
}

void ReadCharAttrAtCursor(uint8_t& character, uint8_t& attribute) {
    Machine& m = CurrentMachine();
    character = m.CharAt(m.cursorRow, m.cursorColumn);
    attribute = m.AttrAt(m.cursorRow, m.cursorColumn);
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
        m.retraceBit = !m.retraceBit;
        return m.retraceBit ? 0x09 : 0x00; // bit 3 vertical retrace, bit 0 display enable
    }
    return 0xFF;
}

void PortOut(uint16_t port, uint8_t value) {
    Machine& m = CurrentMachine();
    if (m.setup.recordPortWrites) m.portWrites.push_back({port, value});
}

// --- Console

void GotoXY(int column, int row) {
    if (column < 1 || column > 80 || row < 1 || row > 25) return;
    Machine& m = CurrentMachine();
    m.cursorColumn = static_cast<uint8_t>(column);
    m.cursorRow = static_cast<uint8_t>(row);
    ++m.videoChanges;
}

int WhereX() { return CurrentMachine().cursorColumn; }
int WhereY() { return CurrentMachine().cursorRow; }
void SetTextAttr(uint8_t attribute) { CurrentMachine().textAttr = attribute; }
uint8_t TextAttr() { return CurrentMachine().textAttr; }

void ConsoleWrite(std::string_view text) {
    Machine& m = CurrentMachine();
    if (m.breakCheck && m.breakPending.load(std::memory_order_relaxed)) internal::CheckBreak(m);
    internal::RawConsoleWrite(m, text);
}

void SetBreakCheck(bool on) { CurrentMachine().breakCheck = on; }

// --- Keyboard

bool KeyPressed() {
    Machine& m = CurrentMachine();
    internal::CheckBreak(m);
    if (!m.keyboard.empty()) return true;
    if (!m.frontEnd || m.inputEnded) return false;
    if (++m.pollCalls < kPollCallsPerClockLook && m.lastPollNs != 0) return false;
    m.pollCalls = 0;
    int64_t now = SteadyNs();
    if (m.lastPollNs != 0 && now - m.lastPollNs < kPollIntervalNs) return false;
    m.lastPollNs = now;
    m.frontEnd->Refresh(m, false);
    if (!m.frontEnd->FetchKeys(m, false)) m.inputEnded = true;
    internal::CheckBreak(m);
    return !m.keyboard.empty();
}

uint8_t ReadKey() {
    Machine& m = CurrentMachine();
    for (;;) {
        internal::CheckBreak(m);
        if (!m.keyboard.empty()) break;
        if (!m.frontEnd || m.inputEnded) return 27; // no key can come: Esc, so nothing hangs
        m.frontEnd->Refresh(m, true);
        if (!m.frontEnd->FetchKeys(m, true)) m.inputEnded = true;
    }
    uint8_t key = m.keyboard.front();
    m.keyboard.pop_front();
    // The next KeyPressed polls the front end again at once.
    m.lastPollNs = 0;
    if (++m.keysRead >= m.breakAfterKeys) m.breakPending = true;
    return key;
}

bool InputEnded() {
    const Machine& m = CurrentMachine();
    return (!m.frontEnd || m.inputEnded) && m.keyboard.empty();
}

// --- Speaker and clock

void Sound(uint16_t hertz) {
    Machine& m = CurrentMachine();
    if (hertz == 0) {
        internal::StopTone(m);
        return;
    }
    if (hertz == m.soundingHz) return;
    bool wasSilent = m.soundingHz == 0;
    internal::StopTone(m);
    m.tones.push_back({hertz, internal::ClockNow(m), 0});
    m.soundingHz = hertz;
    // One bell for a sound, not one for each change of pitch within it.
    if (wasSilent && m.frontEnd) m.frontEnd->Bell();
}

void NoSound() { internal::StopTone(CurrentMachine()); }

void Delay(uint16_t milliseconds) {
    Machine& m = CurrentMachine();
    if (m.frontEnd) m.frontEnd->Refresh(m, true);
    if (m.setup.virtualClock) {
        m.clockMs += milliseconds;
    } else if (!m.frontEnd || m.frontEnd->Watched()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        m.sleptMs += milliseconds;
    }
    m.lastPollNs = 0;
}

void TakeHeap(size_t bytes) {
    Machine& machine = CurrentMachine();
    const size_t limit = machine.setup.heapLimit;
    if (limit != 0 && (bytes > limit || machine.heapTaken > limit - bytes)) throw std::bad_alloc();
    machine.heapTaken += bytes;
}

} // namespace platform
