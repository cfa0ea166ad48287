// Whole listings: ListerMain in batch mode on a source, two include files, a TAV.HDR and a
// TAV.PRN taken from the input, with option letters from its first part. Parts are separated
// by "\n%%\n": option letters, MAIN.PAS, A.INC, B.INC, TAV.HDR, TAV.PRN (a part left out is a
// file that does not exist).
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "lister/lister.h"

using namespace lister;

namespace {

bool NamesSerialPort(std::string_view input) {
    std::string upper(input);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (upper.find("AUX") != std::string::npos) return true;
    for (size_t at = upper.find("COM"); at != std::string::npos; at = upper.find("COM", at + 1))
        if (at + 3 < upper.size() && upper[at + 3] >= '1' && upper[at + 3] <= '4') return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0; // keep a run small: a few pages at most
    // AUX and COM1-COM4 are the machine's real serial ports: an include file read from one
    // waits for whatever is on the line, so an input that could name one is left out.
    if (NamesSerialPort(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    std::vector<std::string> parts = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), "\n%%\n");
    const char* const names[] = {"MAIN.PAS", "A.INC", "B.INC", "TAV.HDR", "TAV.PRN"};
    for (size_t i = 0; i < 5; ++i) fuzz::PlaceFile(names[i], i + 1 < parts.size() ? &parts[i + 1] : nullptr);

    // Option letters only (anything else would be asked for in the dialogue, which a batch
    // run never reaches): at most eight of L M X V P F, and the file's name and output.
    std::string letters;
    for (char c : parts[0]) {
        char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (std::string_view("LMXVPF").find(u) != std::string_view::npos && letters.size() < 8) letters += u;
    }
    platform::testing::TestMachine& tm = fuzz::Machine();
    tm.setup.arguments = {"MAIN.PAS"};
    if (!letters.empty()) tm.setup.arguments.push_back(letters);
    tm.setup.arguments.push_back("\"OUT.LST\"");
    tm.setup.arguments.push_back("BAT");
    tm.Run(ListerMain);
    return 0;
}
