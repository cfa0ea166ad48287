// Turns the bytes a terminal sends into PC keys: characters as their code, keys without a
// character as 0 and the PC scan code. Pure: bytes in, keys out; the caller tells it when the
// short pause after a lone Esc has passed, so it is tested by feeding byte strings.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

namespace platform {

struct DecodedKeys {
    std::vector<uint8_t> keys; // keyboard bytes: a character, or 0 then a scan code
    bool ctrlBreak = false;    // Ctrl-\ was typed
};

class KeyDecoder {
public:
    // utf8: typed bytes from 0x80 up are UTF-8 (a character of code page 437 becomes its
    // byte, any other is dropped); otherwise such bytes are dropped.
    explicit KeyDecoder(bool utf8 = true);

    // A terminal's own string for a key (from terminfo), beside the built-in forms. Only
    // strings that start with Esc are taken, so typed characters keep their meaning.
    void AddSequence(std::string_view bytes, uint8_t scanCode);

    // Decodes bytes; a sequence or character cut between two reads is completed by the next.
    void Feed(std::string_view bytes, DecodedKeys& out);

    // True while an Esc (or a sequence or character started by it) waits for more bytes.
    bool Pending() const { return !pending_.empty(); }

    // The pause after the last byte has passed: a lone Esc is the Esc key; Esc and one more
    // byte are Esc and that character (Alt+key); anything longer that did not end is dropped.
    void Timeout(DecodedKeys& out);

    // How long a lone Esc waits for the rest of a sequence.
    static constexpr int kEscPauseMs = 25;

private:
    void FeedByte(uint8_t byte, DecodedKeys& out);
    void PlainByte(uint8_t byte, DecodedKeys& out);
    void EscapeByte(uint8_t byte, DecodedKeys& out);
    void Utf8Byte(uint8_t byte, DecodedKeys& out);
    void FinishSequence(const std::string& sequence, DecodedKeys& out);
    bool IsPrefixOfKnown(const std::string& bytes) const;

    bool utf8_;
    std::string pending_;         // an escape sequence in progress, starting with Esc
    std::string utf8Pending_;     // a UTF-8 character in progress
    size_t utf8Needed_ = 0;
    std::map<std::string, uint8_t> known_; // exact sequences (terminfo and fixed forms)
};

} // namespace platform
