// Shared pieces of the fuzz targets: one test machine per process (its temporary directory is
// reused by every input), and the input cut into parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/test_machine.h"

namespace fuzz {

// The machine of this process; every Run starts a fresh emulated PC on the same directory.
inline platform::testing::TestMachine& Machine() {
    static platform::testing::TestMachine machine;
    machine.options.recordPortWrites = false;
    return machine;
}

// Writes a file when the part is present, removes it otherwise, so nothing from an earlier
// input changes what this one finds.
inline void PlaceFile(const std::string& name, const std::string* bytes) {
    platform::testing::TestMachine& tm = Machine();
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(tm.Directory()) / name, error);
    if (bytes != nullptr) tm.WriteFile(name, *bytes);
}

// The input split at every occurrence of separator.
inline std::vector<std::string> Split(std::string_view input, std::string_view separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = input.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(input.substr(start, at - start));
        start = at + separator.size();
    }
    parts.emplace_back(input.substr(start));
    return parts;
}

// Lines of a text, each at most 255 bytes (longer ones are cut as a reader would).
inline std::vector<std::string> Lines(std::string_view input) {
    std::vector<std::string> lines = Split(input, "\n");
    for (std::string& line : lines)
        if (line.size() > 255) line.resize(255);
    return lines;
}

} // namespace fuzz
