/*
 * Answers a lone --version, --help or -h by building the whole text in memory and writing it to
 * standard output. Anything else gives -1, which tells the caller to start the program.
 */
#include "common/usage/usage_request.h"

#include <cstdio>
#include <string_view>

#include "platform/dos.h"

namespace common {

namespace {

// The version both programs carry, as the lister's banner shows it.
constexpr const char* kVersion = "2.14a";

} // namespace

int AnswerUsageRequest(int argc, char** argv, const ProgramUsage& usage) {
    if (argc != 2) return -1;
    std::string_view argument = argv[1];
    std::string text;
    if (argument == "--version") {
        text = std::string(usage.name) + " " + kVersion + "\n";
    } else if (argument == "--help" || argument == "-h") {
        text = usage.text;
        const std::string_view marker = "%DATA%";
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
            text.replace(at, marker.size(), platform::ShippedDataDirectory());
    } else {
        return -1;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush runs even after a short write, since buffered output may fail only here.
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

} // namespace common
