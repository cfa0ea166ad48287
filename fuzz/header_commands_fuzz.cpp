// Header commands: every input line goes through HeaderCommands as a source line would, then
// every header line of both variants is composed. The first byte sets the page width.
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "lister/console/screen.h"
#include "lister/page/page_headers.h"
#include "lister/lister.h"

using namespace lister;

// Feeds one input to a fresh Lister inside the emulated machine. The header commands build up
// state in a single page, and composition then reads what the last line left there. A failure
// shows as a trap or a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte must exist, since the width is read from it and the text length is size - 1.
    if (size < 1 || size > 16384) return 0;
    auto lister = std::make_unique<Lister>();
    Lister& l = *lister;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::Machine().Run([&] {
        ConsoleStart(l.screen);
        SetUpScreen(l.screen);
        l.printer.settings.picaColumns = data[0];
        l.printer.bodyLines = 62;
        l.texts.fileToList = "MAIN.PAS";
        l.texts.fileDate = "21 Dec 2026";
        l.texts.fileTime = "2:05 pm";
        l.texts.printDate = "22 Dec 2026";
        l.texts.printTime = "9:30 am";
        l.texts.identification = "Fuzz";
        PageState& page = l.listing.page;
        const PageHeaders headers{page, l.printer.bodyLines, l.tabSize, l.texts};
        // A one-byte input still yields one empty line, so HeaderCommands runs at least once.
        for (const std::string& line : fuzz::Lines(text)) {
            HeaderCommands(headers, base::ShortString(line));
            page.pageNumber++;
        }
        for (HeaderVariant variant : {HeaderVariant::FirstPage, HeaderVariant::LaterPages}) {
            int last = LastUsedHeaderLine(page, variant);
            if (last < 0 || last > 5) __builtin_trap();
            // All five lines are composed even beyond last, at any width from 0 to 255.
            for (int line = 1; line <= 5; ++line) (void)ComposeHeaderLine(page, l.printer.settings.picaColumns, variant, line);
        }
    });
    return 0;
}
