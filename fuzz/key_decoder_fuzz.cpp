// The terminal key decoder: the input fed whole and then in pieces of the sizes its first
// bytes choose; both must give the same keys, since a sequence cut between two reads is
// completed by the next. A final pause settles whatever is left.
#include <string>

#include "platform/key_decoder.h"

namespace {

platform::DecodedKeys Decode(bool utf8, std::string_view bytes, std::string_view pieces) {
    platform::KeyDecoder decoder(utf8);
    decoder.AddSequence("\x1b[99~", 60);
    platform::DecodedKeys out;
    size_t at = 0, piece = 0;
    while (at < bytes.size()) {
        size_t n = pieces.empty() ? bytes.size() : 1 + static_cast<uint8_t>(pieces[piece++ % pieces.size()]) % 8;
        decoder.Feed(bytes.substr(at, n), out);
        at += n;
    }
    decoder.Timeout(out);
    if (decoder.Pending()) __builtin_trap(); // the pause leaves nothing waiting
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const bool utf8 = data[0] & 1;
    std::string_view pieces(reinterpret_cast<const char*>(data) + 1, 4);
    std::string_view bytes(reinterpret_cast<const char*>(data) + 5, size - 5);
    platform::DecodedKeys whole = Decode(utf8, bytes, {});
    platform::DecodedKeys split = Decode(utf8, bytes, pieces);
    if (whole.keys != split.keys || whole.ctrlBreak != split.ctrlBreak) __builtin_trap();
    return 0;
}
