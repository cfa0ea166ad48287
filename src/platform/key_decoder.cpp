#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 40; // longer "sequences" are noise; they are dropped whole

void PushExtended(DecodedKeys& out, uint8_t scanCode) {
    out.keys.push_back(0);
    out.keys.push_back(scanCode);
}

// The key of a cursor or editing key's final byte (ESC [ A, ESC O H ...); 0 for none.
uint8_t CursorFinal(char final) {
    switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    default: return 0;
    }
}

// ESC [ n ~ in its common numberings (vt220, xterm, rxvt, the linux console).
uint8_t TildeKey(int n) {
    switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanIns;
    case 3: return kScanDel;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    default: break;
    }
    if (n >= 11 && n <= 15) return static_cast<uint8_t>(kScanF1 + (n - 11));
    if (n >= 17 && n <= 21) return static_cast<uint8_t>(kScanF1 + 5 + (n - 17));
    return 0;
}

} // namespace

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {}

void KeyDecoder::AddSequence(std::string_view bytes, uint8_t scanCode) {
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kEsc || bytes.size() > kMaxSequence) return;
    known_[std::string(bytes)] = scanCode;
}

void KeyDecoder::Feed(std::string_view bytes, DecodedKeys& out) {
    for (char c : bytes) FeedByte(static_cast<uint8_t>(c), out);
}

void KeyDecoder::FeedByte(uint8_t byte, DecodedKeys& out) {
    if (!pending_.empty())
        EscapeByte(byte, out);
    else if (utf8Needed_ > 0)
        Utf8Byte(byte, out);
    else
        PlainByte(byte, out);
}

void KeyDecoder::PlainByte(uint8_t byte, DecodedKeys& out) {
    switch (byte) {
    case kEsc: pending_.assign(1, static_cast<char>(kEsc)); return;
    case 0x1C: out.ctrlBreak = true; return;   // Ctrl-\ is the terminal's Ctrl-Break
    case 0x7F: out.keys.push_back(8); return;  // the Backspace key of most terminals
    case 0x00: return;                         // Ctrl-Space: a 0 would read as an extended key
    default: break;
    }
    if (byte < 0x80) {
        out.keys.push_back(byte); // characters and control keys as themselves (CR 13, LF 10 ...)
        return;
    }
    if (!utf8_) return;
    size_t needed = 0;
    if (byte >= 0xC2 && byte <= 0xDF) needed = 1;
    else if (byte >= 0xE0 && byte <= 0xEF) needed = 2;
    else if (byte >= 0xF0 && byte <= 0xF4) needed = 3;
    if (needed == 0) return; // a stray continuation byte or an invalid lead byte
    utf8Pending_.assign(1, static_cast<char>(byte));
    utf8Needed_ = needed;
}

void KeyDecoder::Utf8Byte(uint8_t byte, DecodedKeys& out) {
    if ((byte & 0xC0) != 0x80) {
        // The character broke off: drop it and read this byte afresh.
        utf8Pending_.clear();
        utf8Needed_ = 0;
        PlainByte(byte, out);
        return;
    }
    utf8Pending_ += static_cast<char>(byte);
    if (--utf8Needed_ > 0) return;
    const auto lead = static_cast<uint8_t>(utf8Pending_[0]);
    char32_t c = lead >= 0xF0 ? lead & 0x07u : lead >= 0xE0 ? lead & 0x0Fu : lead & 0x1Fu;
    for (size_t i = 1; i < utf8Pending_.size(); ++i) c = (c << 6) | (static_cast<uint8_t>(utf8Pending_[i]) & 0x3Fu);
    utf8Pending_.clear();
    const int pc = UnicodeToCp437(c);
    if (pc >= 0) out.keys.push_back(static_cast<uint8_t>(pc));
}

bool KeyDecoder::IsPrefixOfKnown(const std::string& bytes) const {
    auto it = known_.lower_bound(bytes);
    return it != known_.end() && it->first.compare(0, bytes.size(), bytes) == 0;
}

void KeyDecoder::EscapeByte(uint8_t byte, DecodedKeys& out) {
    if (byte < 0x20 || byte == 0x7F) {
        // A control key inside a sequence: what came before was not a sequence. A lone Esc
        // was the Esc key; a started sequence is dropped. The byte then counts on its own.
        if (pending_.size() == 1) out.keys.push_back(kEsc);
        pending_.clear();
        FeedByte(byte, out);
        return;
    }
    const bool overlong = pending_.size() >= kMaxSequence;
    std::string sequence = pending_;
    if (!overlong) sequence += static_cast<char>(byte);

    if (!overlong) {
        auto it = known_.find(sequence);
        if (it != known_.end()) {
            pending_.clear();
            PushExtended(out, it->second);
            return;
        }
    }
    const char kind = sequence[1];
    if (kind != '[' && kind != 'O') {
        if (IsPrefixOfKnown(sequence)) {
            pending_ = sequence;
        } else if (sequence.size() == 2) {
            // Esc and a character typed together (Alt+key): both count.
            pending_.clear();
            out.keys.push_back(kEsc);
            PlainByte(byte, out);
        } else {
            pending_.clear();
            FeedByte(byte, out);
        }
        return;
    }
    if (sequence.size() == 2) {
        pending_ = sequence;
        return;
    }
    if (kind == '[' && sequence[2] == '[') {
        // The linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
        if (sequence.size() == 3) {
            pending_ = sequence;
            return;
        }
        pending_.clear();
        if (byte >= 'A' && byte <= 'E') PushExtended(out, static_cast<uint8_t>(kScanF1 + (byte - 'A')));
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        pending_.clear();
        if (!overlong) FinishSequence(sequence, out);
        return;
    }
    if (byte >= 0x20 && byte <= 0x3F) {
        pending_ = sequence; // parameters and intermediates
        return;
    }
    // A byte from 0x80 up cannot be part of a sequence.
    pending_.clear();
    FeedByte(byte, out);
}

void KeyDecoder::FinishSequence(const std::string& sequence, DecodedKeys& out) {
    const char kind = sequence[1];
    const char final = sequence.back();
    const std::string_view params(sequence.data() + 2, sequence.size() - 3);
    // Only plain numeric parameters name keys; private forms (mouse reports, answers to
    // queries) are dropped.
    for (char c : params)
        if (!((c >= '0' && c <= '9') || c == ';')) return;

    if (kind == 'O') {
        if (uint8_t key = CursorFinal(final)) return PushExtended(out, key);
        if (final >= 'P' && final <= 'S') return PushExtended(out, static_cast<uint8_t>(kScanF1 + (final - 'P')));
        // The keypad in application mode (set by the terminal's keypad-transmit string).
        if (final == 'M') return out.keys.push_back(13);
        if (final == 'X') return out.keys.push_back('=');
        if (final >= 'j' && final <= 'y') {
            static constexpr char kKeypad[] = "*+,-./0123456789";
            out.keys.push_back(static_cast<uint8_t>(kKeypad[final - 'j']));
        }
        return;
    }
    if (final == '~') {
        int n = 0;
        for (char c : params) {
            if (c == ';') break;
            n = n * 10 + (c - '0');
            if (n > 1000) return;
        }
        if (uint8_t key = TildeKey(n)) PushExtended(out, key);
        return;
    }
    if (uint8_t key = CursorFinal(final)) PushExtended(out, key); // also with modifiers: ESC [1;5A
}

void KeyDecoder::Timeout(DecodedKeys& out) {
    utf8Pending_.clear(); // a character that never finished
    utf8Needed_ = 0;
    if (pending_.empty()) return;
    const std::string sequence = pending_;
    pending_.clear();
    if (sequence.size() <= 2) {
        out.keys.push_back(kEsc);
        if (sequence.size() == 2) PlainByte(static_cast<uint8_t>(sequence[1]), out);
    }
}

} // namespace platform
