// A listing's byte stream of any content, with printer settings of any content: laid out by
// the printer emulation, fed in pieces of every size, and rendered as terminal text, which
// must never hold a control byte other than its own styles and line ends.
#include <cstdint>
#include <cstring>
#include <string>

#include "printer/printer_emulation.h"
#include "printer/terminal_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 52) return 0;
    printer::PrinterModel model;
    std::memcpy(&model.settings, data, sizeof(model.settings));
    for (int i = 0; i < 6; ++i)
        if (model.settings.Code(i).length > 7) model.settings.Code(i).length = 7; // as the readers leave them
    model.settingsLoaded = (data[51] & 1) != 0;
    const size_t piece = 1 + (data[51] >> 1);
    data += 52;
    size -= 52;

    std::string text;
    printer::TerminalStyle style;
    style.crlf = (piece & 1) != 0;
    printer::PrinterEmulation emulation(model, [&](const printer::PrintedPage& page) {
        text.clear();
        printer::AppendTerminalPage(text, page, style);
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\n' || c == '\r') continue;
            if (c == 0x1b) {
                if (i + 1 >= text.size() || text[i + 1] != '[') __builtin_trap();
                size_t end = text.find_first_not_of("0123456789;", i + 2);
                if (end == std::string::npos || text[end] != 'm') __builtin_trap();
                i = end;
                continue;
            }
            if (c < 32) __builtin_trap();
        }
    });
    for (size_t at = 0; at < size; at += piece)
        emulation.Feed(std::string_view(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at)));
    emulation.Finish();
    return 0;
}
