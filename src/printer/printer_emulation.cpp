// The printer emulation: codes matched against the stream, characters placed on lines, lines
// on pages.
#include "printer/printer_emulation.h"

#include <algorithm>

namespace printer {

namespace {

constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

std::string_view CodeBytes(const common::PrinterCode& code) {
    return std::string_view(reinterpret_cast<const char*>(code.codes), std::min<uint8_t>(code.length, 7));
}

} // namespace

PrinterModel ModelFor(const common::LoadedSettings& loaded) {
    PrinterModel model;
    model.settings = loaded.settings;
    model.settingsLoaded = loaded.settingsLoaded;
    return model;
}

PrinterEmulation::PrinterEmulation(const PrinterModel& model, PageOut pageOut)
    : pageOut_(std::move(pageOut)), model_(model) {
    if (!model_.settingsLoaded) {
        // The plain values: 66-line pages ended by line feeds, no codes.
        model_.settings.pageControl = 66;
        model_.settings.picaColumns = 79;
        model_.settings.eliteColumns = 79;
        for (int i = 0; i < 6; ++i) model_.settings.Code(i).length = 0;
    }
    const common::PrinterSettings& s = model_.settings;
    formFeed_ = s.pageControl == common::FormFeed;
    pageLength_ = common::PageLength(s.pageControl);
    lineWidth_ = std::max(s.picaColumns * kPicaWidth, s.eliteColumns * kEliteWidth);

    const uint8_t effects[6] = {kUnderlineOn, kUnderlineOff, kPica, kElite, 0, 0};
    for (int i = 0; i < 6; ++i) {
        std::string_view bytes = CodeBytes(s.Code(i));
        if (bytes.empty()) continue;
        auto same = std::find_if(codes_.begin(), codes_.end(), [&](const Code& c) { return c.bytes == bytes; });
        if (same != codes_.end()) {
            same->effects = static_cast<uint8_t>(same->effects | effects[i]);
        } else {
            codes_.push_back({bytes, effects[i]});
            startsCode_[static_cast<uint8_t>(bytes[0])] = true;
        }
    }
    // The longest code that matches wins, so ESC - 1 is not taken for a shorter ESC -.
    std::stable_sort(codes_.begin(), codes_.end(),
                     [](const Code& a, const Code& b) { return a.bytes.size() > b.bytes.size(); });
    // codes_ points into model_, which this object owns and never changes.
    page_.number = 1;
}

void PrinterEmulation::Feed(std::string_view bytes) {
    for (char c : bytes) {
        const uint8_t byte = static_cast<uint8_t>(c);
        if (pending_.empty() && !startsCode_[byte]) {
            Byte(byte);
            continue;
        }
        pending_.push_back(byte);
        Take(false);
    }
}

// Takes what the pending bytes allow: a code when one is complete and no longer one may still
// follow, otherwise the first byte as an ordinary one.
void PrinterEmulation::Take(bool streamEnded) {
    while (!pending_.empty()) {
        const std::string_view held(reinterpret_cast<const char*>(pending_.data()), pending_.size());
        bool mayGrow = false;
        const Code* complete = nullptr;
        for (const Code& code : codes_) {
            if (code.bytes.size() > held.size()) {
                if (code.bytes.substr(0, held.size()) == held) mayGrow = true;
            } else if (!complete && held.substr(0, code.bytes.size()) == code.bytes) {
                complete = &code;
            }
        }
        if (mayGrow && !streamEnded) return;
        if (mayGrow && !complete) notes_.endedInCode = true;
        size_t used = 1;
        if (complete) {
            ApplyCode(*complete);
            used = complete->bytes.size();
        } else {
            Byte(pending_[0]);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

void PrinterEmulation::ApplyCode(const Code& code) {
    if (code.effects & kUnderlineOn) underline_ = true;
    if (code.effects & kUnderlineOff) underline_ = false;
    if (code.effects & kPica) charWidth_ = kPicaWidth;
    if (code.effects & kElite) charWidth_ = kEliteWidth;
}

void PrinterEmulation::Byte(uint8_t byte) {
    switch (byte) {
    case kLineFeed: LineFeed(); return;
    case kCarriageReturn: x_ = 0; return;
    case common::FormFeed:
        // A form feed right after the page length was reached finds the paper at the top of
        // a new page already.
        if (topOfForm_ && PageEmpty()) {
            topOfForm_ = false;
            return;
        }
        EndPage();
        return;
    default: break;
    }
    if (byte < 32) {
        ++notes_.unknownCodes;
        return;
    }
    Print(byte);
}

bool PrinterEmulation::PageEmpty() const { return page_.lines.empty() && x_ == 0; }

void PrinterEmulation::Print(uint8_t character) {
    if (page_.lines.empty()) page_.lines.emplace_back();
    topOfForm_ = false;
    std::vector<PrintedCell>& cells = page_.lines.back().cells;
    const int x = x_;
    x_ += charWidth_;
    if (x > 0xFFFF - 16) return; // a line miles wide: the carriage goes no further
    if (character == ' ' && !underline_) return; // a blank moves the head and prints nothing

    PrintedCell cell;
    cell.x = static_cast<uint16_t>(x);
    cell.width = static_cast<uint8_t>(charWidth_);
    cell.character = character;
    cell.underline = underline_ || character == '_';
    if (character == '_') cell.character = ' ';

    if (cells.empty() || cells.back().x < x) {
        cells.push_back(cell);
        return;
    }
    auto at = std::lower_bound(cells.begin(), cells.end(), x,
                               [](const PrintedCell& c, int position) { return c.x < position; });
    if (at == cells.end() || at->x != x) {
        cells.insert(at, cell);
        return;
    }
    // Printed over what is there.
    PrintedCell& old = *at;
    old.underline = old.underline || cell.underline;
    if (cell.character == ' ') return;
    if (old.character == ' ') {
        old.character = cell.character;
    } else if (old.character == cell.character) {
        old.bold = true;
    } else {
        old.over = cell.character;
        old.bold = true;
    }
}

void PrinterEmulation::LineFeed() {
    if (page_.lines.empty()) page_.lines.emplace_back();
    page_.lines.emplace_back();
    topOfForm_ = false;
    if (static_cast<int>(page_.lines.size()) > pageLength_) {
        // The line feed that fills the page moves the paper to the next one.
        EndPage();
        topOfForm_ = true;
    }
}

void PrinterEmulation::EndPage() {
    // The line the head was on counts when anything is on it.
    if (!page_.lines.empty() && page_.lines.back().cells.empty() && static_cast<int>(page_.lines.size()) > 1)
        page_.lines.pop_back();
    notes_.lines += page_.lines.size();
    ++notes_.pages;
    pageOut_(page_);
    const int next = page_.number + 1;
    page_.lines.clear();
    page_.number = next;
    x_ = 0;
    topOfForm_ = false;
}

void PrinterEmulation::Finish() {
    Take(true);
    notes_.endedUnderlined = underline_;
    bool anything = false;
    for (const PrintedLine& line : page_.lines) anything = anything || !line.cells.empty();
    if (anything || page_.lines.size() > 1) EndPage();
}

} // namespace printer
