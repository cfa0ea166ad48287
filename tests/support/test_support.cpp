/*
 * Builds printer settings byte by byte, moves whole files between the host and memory, and reads
 * back what a test machine shows inside the banner frame. A settings record is put together from
 * code fields, so single fields and whole records share one layout. The file helpers throw when
 * the host refuses, while the stamp helper reports it in its result.
 */
#include "support/test_support.h"

#include <utime.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

// With filler 255, three codes give the byte 3, the codes and four bytes of 255: eight bytes in
// all.
std::string CodeField(std::string_view codes, char filler) {
    std::string field(1, static_cast<char>(codes.size()));
    field += codes.substr(0, kCodeSlots);
    field.resize(1 + kCodeSlots, filler);
    return field;
}

std::string SettingsRecord(const std::vector<std::string>& codes, uint8_t pageControl, uint8_t picaColumns,
                           uint8_t eliteColumns, char filler) {
    std::string record;
    // Codes left out of the list become empty fields, so the record has 6 * 8 + 3 = 51 bytes
    // however short the list is.
    for (size_t i = 0; i < kCodeFields; ++i) record += CodeField(i < codes.size() ? codes[i] : "", filler);
    record += static_cast<char>(pageControl);
    record += static_cast<char>(picaColumns);
    record += static_cast<char>(eliteColumns);
    return record;
}

std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteHostFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path SourceTree() {
    // Three steps up from this source file: support, tests, the checkout. Moving the file to
    // another depth breaks the path.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

std::string InsideFrame(const platform::testing::TestMachine& tm, int row) {
    std::string text = tm.Row(row);
    // Offset 10 is column 11, and 59 characters reach column 69. A row of ten characters or fewer
    // has nothing inside the frame.
    text = text.size() > 10 ? text.substr(10, 59) : "";
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SetStamp(const std::filesystem::path& path, const Stamp& stamp) {
    std::tm local{};
    local.tm_year = stamp.year - 1900;
    local.tm_mon = stamp.month - 1;
    local.tm_mday = stamp.day;
    local.tm_hour = stamp.hour;
    local.tm_min = stamp.minute;
    local.tm_sec = stamp.second;
    // A negative value lets mktime work out whether summer time applies on that date.
    local.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = std::mktime(&local);
    return utime(path.c_str(), &times) == 0;
}

} // namespace test_support
