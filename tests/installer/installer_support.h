// Shared helpers of the installer's whole-program tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "installer/installer.h"
#include "platform/machine.h"
#include "platform/test_machine.h"

namespace installer_test {

using namespace installer;

enum Scan : uint8_t {
    Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
    Ins = 82, Del = 83, F1 = 59,
};

// One printer code as it stands in a current-layout file: length, codes, filler of 255.
inline std::string Code(std::initializer_list<int> codes) {
    std::string bytes(1, static_cast<char>(codes.size()));
    for (int code : codes) bytes += static_cast<char>(code);
    bytes.resize(8, static_cast<char>(255));
    return bytes;
}

// A whole current-layout record.
inline std::string Record(const std::string& codes48, int pageControl, int pica, int elite) {
    return codes48 + static_cast<char>(pageControl) + static_cast<char>(pica) + static_cast<char>(elite);
}

inline std::string EmptyCodes() {
    std::string codes;
    for (int i = 0; i < 6; ++i) codes += Code({});
    return codes;
}

// A text as CentreLine places it, for comparing with a row whose trailing blanks are cut.
inline std::string Centred(const std::string& text) {
    std::string row(static_cast<size_t>(40 - static_cast<int>(text.size()) / 2), ' ');
    row += text;
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// A screen row built from texts at their columns, trailing blanks cut as Row() cuts them.
inline std::string Line(const std::vector<std::pair<int, std::string>>& parts) {
    std::string row(80, ' ');
    for (const auto& [column, text] : parts) row.replace(static_cast<size_t>(column - 1), text.size(), text);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

class InstallerTest : public ::testing::Test {
protected:
    platform::testing::TestMachine tm;

    // Most cases start from no settings file at all; those about the shipped one ask for it.
    InstallerTest() { tm.WithoutShippedSettings(); }

    int Run() { return tm.Run(InstallerMain); }
    // The program's last line end scrolls the screen up by one row: a row as it was drawn.
    std::string DrawnRow(int row) const { return tm.Row(row - 1); }
    uint8_t DrawnAttr(int row, int column) { return tm.Attr(row - 1, column); }
    const std::string& Log() { return tm.Recorded().consoleLog; }
    size_t Tones() { return tm.Recorded().tones.size(); }
    void Keys(const std::vector<Scan>& keys) {
        for (Scan key : keys) tm.TypeExtended(key);
    }
};

} // namespace installer_test
