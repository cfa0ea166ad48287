#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/write_all.h"

// terminfo; its header defines many lower-case macros, so it comes last.
#include <term.h>

namespace platform {

namespace {

// What a signal handler needs to hand the terminal back; filled before it is armed.
struct EmergencyState {
    volatile sig_atomic_t active = 0;
    int fd = -1;
    termios saved{};
    termios raw{};
    char reset[160]{};
    size_t length = 0;
    char resume[96]{};
    size_t resumeLength = 0;
};
EmergencyState emergency;
volatile sig_atomic_t resized = 0;

constexpr int64_t kFrameMs = 33;            // about 30 draws a second
constexpr int kPositionAnswerMs = 300;      // how long the start waits for the cursor report

// PC colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string TermString(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

} // namespace

std::string SgrFor(uint8_t attribute, bool sixteenColours, bool monochrome) {
    if (attribute == 0x07) return "0";
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    std::string sgr = "0";
    if (monochrome) {
        if (foreground & 0x08) sgr += ";1";
        if (attribute & 0x80) sgr += ";5";
        const int ink = foreground & 0x07;
        if (background == 7 && ink == 0) sgr += ";7";       // reverse video
        else if (background == 0 && ink == 0) sgr += ";8";  // the adapter shows nothing
        else if (ink == 1) sgr += ";4";                     // underline
        return sgr;
    }
    if (attribute & 0x80) sgr += ";5";
    // Appended piece by piece: no temporary strings for the separators.
    if (foreground >= 8) {
        sgr += sixteenColours ? ";" : ";1;";
        sgr += std::to_string((sixteenColours ? 90 : 30) + AnsiColour(foreground & 7));
    } else {
        sgr += ';';
        sgr += std::to_string(30 + AnsiColour(foreground));
    }
    sgr += ';';
    sgr += std::to_string(40 + AnsiColour(background));
    return sgr;
}

// --- ScreenRenderer

void ScreenRenderer::SetSize(int rowCount, int columnCount) {
    if (rowCount < 1) rowCount = 1;
    if (columnCount < 1) columnCount = 1;
    if (rowCount != rows_ || columnCount != columns_) shadowValid_ = false;
    rows_ = rowCount;
    columns_ = columnCount;
}

void ScreenRenderer::AssumeBlank() {
    for (auto& row : shadow_)
        for (Cell& cell : row) cell = Cell{' ', 0x07};
    shadowValid_ = true;
    noticeDrawn_ = false;
    atRow_ = atColumn_ = 0;
    currentAttr_ = -1;
}

void ScreenRenderer::MoveTo(std::string& out, int row, int column) {
    if (row == atRow_ && column == atColumn_) return;
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    atRow_ = row;
    atColumn_ = column;
}

std::string ScreenRenderer::Draw(const Machine& machine) {
    std::string out;
    const bool monochrome = machine.pc.videoMode == 7;
    if (monochrome != monochrome_) {
        monochrome_ = monochrome;
        shadowValid_ = false;
    }
    if (!shadowValid_) {
        // The terminal's content is unknown: clear it all, then every cell is drawn.
        out += "\x1b[0m\x1b[H\x1b[2J";
        AssumeBlank();
        atRow_ = atColumn_ = 1;
        currentAttr_ = 0x07;
    }
    const int drawRows = ScreenRows();
    const int drawColumns = columns_ < 80 ? columns_ : 80;
    bool hidCursor = false;
    if (TooSmall() && !noticeDrawn_) {
        // The notice stands on the terminal's bottom row, which the screen never reaches
        // while it is shown: drawn once after every clear, gone with the resize's clear.
        noticeDrawn_ = true;
        out += "\x1b[?25l";
        cursorShown_ = 0;
        hidCursor = true;
        MoveTo(out, rows_, 1);
        out += "\x1b[0;7m" + SizeNotice() + "\x1b[0m";
        currentAttr_ = 0x07;
        atRow_ = atColumn_ = 0;
    }
    for (int row = 1; row <= drawRows; ++row) {
        for (int column = 1; column <= drawColumns; ++column) {
            Cell cell{machine.CharAt(row, column), machine.AttrAt(row, column)};
            if (cell.character == 0x00) cell.character = ' ';
            Cell& shown = shadow_[row - 1][column - 1];
            if (cell == shown) continue;
            if (!hidCursor && cursorShown_ != 0) {
                out += "\x1b[?25l"; // no cursor flying over the screen while it is drawn
                cursorShown_ = 0;
            }
            hidCursor = true;
            MoveTo(out, row, column);
            if (cell.attribute != currentAttr_) {
                out += "\x1b[" + SgrFor(cell.attribute, sixteenColours_, monochrome_) + "m";
                currentAttr_ = cell.attribute;
            }
            if (utf8_) {
                std::string_view glyph = Cp437Utf8(cell.character);
                out += glyph;
                // A terminal may give a symbol two columns; place the next one afresh.
                if (glyph.size() == 1) ++atColumn_;
                else atRow_ = atColumn_ = 0;
            } else {
                out += Cp437Ascii(cell.character);
                ++atColumn_;
            }
            if (atColumn_ > columns_) atRow_ = atColumn_ = 0; // the terminal's pending wrap
            shown = cell;
        }
    }
    const bool cursorVisible = !machine.CursorHidden() && machine.pc.cursorRow >= 1 &&
                               machine.pc.cursorRow <= drawRows && machine.pc.cursorColumn >= 1 &&
                               machine.pc.cursorColumn <= drawColumns;
    if (cursorVisible) {
        MoveTo(out, machine.pc.cursorRow, machine.pc.cursorColumn);
        if (cursorShown_ != 1) {
            out += "\x1b[?25h";
            cursorShown_ = 1;
        }
    } else if (cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    return out;
}

int ScreenRenderer::ScreenRows() const {
    if (rows_ > 25) return 25;
    return TooSmall() ? rows_ - 1 : rows_;
}

std::string ScreenRenderer::SizeNotice() const {
    const std::string size = std::to_string(columns_) + " x " + std::to_string(rows_);
    std::string notice = " The terminal must be 80 x 25 or larger; it is " + size + ". ";
    if (static_cast<int>(notice.size()) > columns_) notice = " Needs 80 x 25, is " + size + " ";
    if (static_cast<int>(notice.size()) > columns_) notice = "80x25>" + std::to_string(columns_) + "x" + std::to_string(rows_);
    notice.resize(static_cast<size_t>(columns_), ' '); // the whole row, so it reads as a bar
    return notice;
}

std::string ScreenRenderer::Leave(const Machine& machine) {
    std::string out = "\x1b[0m";
    currentAttr_ = -1;
    // The line the shell goes on with: below the last row the program left anything on
    // (text, or colour other than the terminal's own), and below the machine cursor (the
    // next line when the cursor stands after text on its row).
    int lastUsed = 0;
    for (int row = 1; row <= 25 && lastUsed < row; ++row)
        for (int column = 1; column <= 80; ++column) {
            const uint8_t character = machine.CharAt(row, column);
            if ((character != ' ' && character != 0) || machine.AttrAt(row, column) != 0x07) {
                lastUsed = row;
                break;
            }
        }
    int row = machine.pc.cursorRow;
    if (machine.pc.cursorColumn > 1) ++row;
    if (row <= lastUsed) row = lastUsed + 1;
    const int shownRows = ScreenRows();
    if (TooSmall() && rows_ <= 25) {
        // The notice's row is wiped; the shell starts there, or below the part shown.
        MoveTo(out, rows_, 1);
        out += "\x1b[2K";
        MoveTo(out, row < rows_ ? row : rows_, 1);
    } else if (row > shownRows) {
        MoveTo(out, shownRows, 1);
        out += "\r\n";
        atRow_ = atColumn_ = 0;
    } else {
        MoveTo(out, row, 1);
    }
    out += "\x1b[?25h";
    cursorShown_ = 1;
    return out;
}

std::string ScreenRenderer::LeaveAtBottom() const {
    if (TooSmall() && rows_ <= 25) return "\x1b[0m\x1b[" + std::to_string(rows_) + ";1H\x1b[2K";
    return "\x1b[0m\x1b[" + std::to_string(ScreenRows()) + ";1H\r\n";
}

// --- TerminalFrontEnd

int64_t TerminalFrontEnd::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TerminalFrontEnd::TerminalFrontEnd() {
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (tcgetattr(fd_, &saved_) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }

    int colours = 8;
    int error = 0;
    if (setupterm(nullptr, fd_, &error) == 0) { // 0 is terminfo's OK
        int count = tigetnum("colors");
        if (count > 0) colours = count;
        keypadOn_ = TermString("smkx");
        keypadOff_ = TermString("rmkx");
        if (TermString("cup").empty()) {
            // A terminal that cannot place its cursor (TERM=dumb, an editor's shell buffer)
            // cannot show the screen: the batch front end serves it instead.
            close(fd_);
            fd_ = -1;
            return;
        }
    } else {
        // A terminal the database does not know (or no TERM at all): nothing says how to
        // place its cursor, so it is served as one that cannot.
        close(fd_);
        fd_ = -1;
        return;
    }
    const bool utf8 = LocaleIsUtf8();
    renderer_ = ScreenRenderer(utf8, colours >= 16);
    decoder_ = KeyDecoder(utf8);
    if (error == 1) {
        static const struct {
            const char* name;
            uint8_t scanCode;
        } kKeys[] = {
            {"kcuu1", kScanUp},   {"kcud1", kScanDown}, {"kcub1", kScanLeft}, {"kcuf1", kScanRight},
            {"khome", kScanHome}, {"kend", kScanEnd},   {"kpp", kScanPgUp},   {"knp", kScanPgDn},
            {"kich1", kScanIns},  {"kdch1", kScanDel},
        };
        for (const auto& key : kKeys) decoder_.AddSequence(TermString(key.name), key.scanCode);
        // F1 to F10: their scan codes follow one another.
        static const char* const kFunctionKeys[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                                    "kf6", "kf7", "kf8", "kf9", "kf10"};
        for (uint8_t n = 0; n < 10; ++n) decoder_.AddSequence(TermString(kFunctionKeys[n]), static_cast<uint8_t>(kScanF1 + n));
    }

    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = raw;
    if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    ReadSize();
    PrepareEmergencyReset();
    Write(keypadOn_ + "\x1b[?25l");
    ClearForStart();
}

// Makes room for the program's screen: what the shell showed above the cursor is scrolled
// into the terminal's history (kept there, not wiped), then the screen is cleared.
void TerminalFrontEnd::ClearForStart() {
    Write("\x1b[6n"); // where is the cursor?
    std::string got;
    int shellRow = 0, shellColumn = 0;
    const int64_t deadline = NowMs() + kPositionAnswerMs;
    size_t answerAt = std::string::npos, answerEnd = 0;
    while (answerAt == std::string::npos) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
        // The answer is ESC [ row ; column R; anything around it was typed ahead.
        for (size_t at = got.find("\x1b["); at != std::string::npos; at = got.find("\x1b[", at + 1)) {
            size_t i = at + 2;
            int row = 0, column = 0;
            while (i < got.size() && got[i] >= '0' && got[i] <= '9') row = row * 10 + (got[i++] - '0');
            if (i >= got.size() || got[i] != ';') continue;
            ++i;
            while (i < got.size() && got[i] >= '0' && got[i] <= '9') column = column * 10 + (got[i++] - '0');
            if (i >= got.size() || got[i] != 'R' || row == 0 || column == 0) continue;
            shellRow = row;
            shellColumn = column;
            answerAt = at;
            answerEnd = i + 1;
            break;
        }
    }
    if (answerAt != std::string::npos) got.erase(answerAt, answerEnd - answerAt);
    decoder_.Feed(got, earlyKeys_);

    int scroll = renderer_.Rows();
    if (shellRow > 0) scroll = shellColumn > 1 ? shellRow : shellRow - 1;
    std::string out = "\x1b[0m\x1b[" + std::to_string(renderer_.Rows()) + ";1H";
    out.append(static_cast<size_t>(scroll), '\n');
    out += "\x1b[H\x1b[2J";
    Write(out);
    renderer_.AssumeBlank();
}

TerminalFrontEnd::~TerminalFrontEnd() {
    if (fd_ < 0) return;
    if (!finished_) {
        // Ended without Finish (an unexpected way out): hand the modes back at least.
        if (!dead_) Write("\x1b[0m\x1b[?25h" + keypadOff_ + "\r\n");
        Restore();
    }
    close(fd_);
}

void TerminalFrontEnd::Write(const std::string& text) {
    if (!dead_ && WriteAll(fd_, text) != 0) dead_ = true; // hung up: nothing more can be shown
}

void TerminalFrontEnd::ReadSize() {
    winsize size{};
    int rowCount = 25, columnCount = 80;
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rowCount = size.ws_row;
        columnCount = size.ws_col;
    }
    renderer_.SetSize(rowCount, columnCount);
}

void TerminalFrontEnd::PrepareEmergencyReset() {
    emergency.active = 0;
    std::string reset = renderer_.LeaveAtBottom() + "\x1b[?25h" + keypadOff_;
    if (reset.size() > sizeof emergency.reset) reset.resize(sizeof emergency.reset);
    std::memcpy(emergency.reset, reset.data(), reset.size());
    emergency.length = reset.size();
    const std::string resume = keypadOn_ + "\x1b[?25l";
    if (resume.size() <= sizeof emergency.resume) {
        std::memcpy(emergency.resume, resume.data(), resume.size());
        emergency.resumeLength = resume.size();
    }
    emergency.fd = fd_;
    emergency.saved = saved_;
    emergency.raw = raw_;
    emergency.active = 1;
}

void TerminalFrontEnd::Restore() {
    emergency.active = 0;
    tcsetattr(fd_, TCSADRAIN, &saved_);
}

void TerminalFrontEnd::Refresh(const Machine& machine, bool force) {
    if (fd_ < 0 || dead_ || finished_) return;
    if (resized) {
        resized = 0;
        ReadSize();
        renderer_.Invalidate();
        PrepareEmergencyReset();
        force = true;
    }
    const int64_t now = NowMs();
    if (!force && now - lastDrawMs_ < kFrameMs) return;
    lastDrawMs_ = now;
    std::string out = renderer_.Draw(machine);
    if (!out.empty()) Write(out);
}

void TerminalFrontEnd::TakeKeys(Machine& machine, DecodedKeys& decoded) {
    for (uint8_t key : decoded.keys) machine.pc.keyboard.push_back(key);
    if (decoded.ctrlBreak) machine.pc.breakPending = true;
    decoded = DecodedKeys{};
}

bool TerminalFrontEnd::ReadInput(Machine& machine, int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    if (ready < 0) return errno == EINTR || errno == EAGAIN;
    if (ready == 0) return true;
    if ((p.revents & POLLIN) == 0) return false; // hung up or in error
    char buffer[256];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    lastByteMs_ = NowMs();
    DecodedKeys decoded;
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), decoded);
    TakeKeys(machine, decoded);
    return true;
}

bool TerminalFrontEnd::FetchKeys(Machine& machine, bool wait) {
    if (fd_ < 0) {
        machine.link.inputEnded = true;
        return false;
    }
    if (!earlyKeys_.keys.empty() || earlyKeys_.ctrlBreak) TakeKeys(machine, earlyKeys_);
    const size_t before = machine.pc.keyboard.size();
    // A Ctrl-Break that arrives now wakes the wait; one already pending does not (with the
    // break check off it stays pending, and a wait must still wait).
    const bool breakBefore = machine.pc.breakPending;
    auto escPauseLeft = [&]() -> int {
        const int64_t left = KeyDecoder::kEscPauseMs - (NowMs() - lastByteMs_);
        return left > 0 ? static_cast<int>(left) : 0;
    };
    auto endOfInput = [&]() {
        // The terminal is gone (hang-up, read error): no key can come any more.
        machine.link.inputEnded = true;
        dead_ = true;
    };
    do {
        if (resized) Refresh(machine, true);
        if (decoder_.Pending() && escPauseLeft() == 0) {
            DecodedKeys decoded;
            decoder_.Timeout(decoded);
            TakeKeys(machine, decoded);
        }
        if (machine.pc.keyboard.size() > before || (machine.pc.breakPending && !breakBefore)) return true;
        if (!wait) {
            // A look only: whatever is there now; an Esc not yet known to be alone waits
            // for a later look.
            if (!ReadInput(machine, 0)) endOfInput();
            break;
        }
        if (!ReadInput(machine, decoder_.Pending() ? escPauseLeft() : -1)) endOfInput();
    } while (!machine.link.inputEnded);
    return machine.pc.keyboard.size() > before || !machine.link.inputEnded;
}

void TerminalFrontEnd::Bell() {
    if (fd_ < 0 || dead_) return;
    if (bell_.Allow(NowMs())) Write("\a");
}

void TerminalFrontEnd::Finish(const Machine& machine) {
    if (fd_ < 0 || finished_) return;
    if (!dead_) {
        if (resized) {
            resized = 0;
            ReadSize();
            renderer_.Invalidate();
        }
        // In this order: the hand-back moves from where the last draw left the cursor.
        std::string out = renderer_.Draw(machine);
        out += renderer_.Leave(machine);
        Write(out + keypadOff_);
    }
    Restore();
    finished_ = true;
}

void EmergencyTerminalRestore() noexcept {
    if (!emergency.active) return;
    emergency.active = 0;
    ssize_t ignored = write(emergency.fd, emergency.reset, emergency.length);
    (void)ignored;
    tcsetattr(emergency.fd, TCSANOW, &emergency.saved);
}

void SuspendTerminal() noexcept {
    if (!emergency.active) return;
    ssize_t ignored = write(emergency.fd, emergency.reset, emergency.length);
    (void)ignored;
    tcsetattr(emergency.fd, TCSANOW, &emergency.saved);
}

void ResumeTerminal() noexcept {
    if (!emergency.active) return;
    tcsetattr(emergency.fd, TCSANOW, &emergency.raw);
    ssize_t ignored = write(emergency.fd, emergency.resume, emergency.resumeLength);
    (void)ignored;
    resized = 1; // the shell drew over the screen meanwhile: draw it all again
}

void NoteTerminalResized() noexcept { resized = 1; }

} // namespace platform
