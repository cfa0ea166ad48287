// The command line: up to eight arguments (the input's lines) through ReadCommandLine, as the
// run set-up reads them, and the whole input through ParseOptionLetters.
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "lister/setup/command_line.h"

using namespace lister;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments = fuzz::Split(text, "\n");
    if (arguments.size() > 8) arguments.resize(8);
    if (arguments.size() == 1 && arguments[0].empty()) arguments.clear();
    platform::testing::TestMachine& tm = fuzz::Machine();
    tm.setup.arguments = arguments;
    auto lister = std::make_unique<Lister>();
    Lister& l = *lister;
    tm.Run([&] {
        ConsoleStart(l.screen);
        SetDefaults(l);
        SetUpScreen(l.screen);
        ReadCommandLine(l.options, l.texts, l.flags, l.printer.settings.pageControl, l.End());
        if (l.texts.outputName.Length() > l.texts.outputName.Maximum()) __builtin_trap();
        ParseOptionLetters(l.options, l.flags.optionsSettled, l.printer.settings.pageControl,
                           base::ShortString(text.substr(0, 255)));
        const ListOptions& o = l.options;
        // Plain text excludes every marking option.
        if (o.plainText && (o.numberLines || o.markKeyWords || o.crossReference)) __builtin_trap();
    });
    return 0;
}
