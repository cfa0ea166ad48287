// Whole runs of the lister with the cross-reference: the listings of the fixtures under
// fixtures/<case>/ (source and TAV.WDS; the hand-checked listing is expected.lst) byte for
// byte, and sources that are not good Pascal, or not text at all, listed to the end.
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <ctime>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lister/lister.h"
#include "platform/machine.h"
#include "platform/test_machine.h"

namespace {

using platform::testing::TestMachine;
namespace fs = std::filesystem;

std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A TAV.PRN of the current layout: underline start and stop, pica, elite, before and after
// printing; then page control and the pica and elite columns.
std::string SettingsFile(const std::vector<std::string>& codes, uint8_t pageControl, uint8_t pica, uint8_t elite) {
    std::string file;
    for (const std::string& code : codes) {
        file += static_cast<char>(code.size());
        file += code;
        file += std::string(7 - code.size(), '\0');
    }
    file += static_cast<char>(pageControl);
    file += static_cast<char>(pica);
    file += static_cast<char>(elite);
    return file;
}

// Writes a file dated 3:09 pm on 14 March 1986 (local time), so headers show a fixed stamp.
void WriteStamped(TestMachine& tm, const std::string& name, const std::string& bytes) {
    tm.WriteFile(name, bytes);
    std::tm local{};
    local.tm_year = 86;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 15;
    local.tm_min = 9;
    local.tm_sec = 26;
    local.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = std::mktime(&local);
    ASSERT_EQ(utime((tm.Directory() + "/" + name).c_str(), &times), 0);
}

const std::vector<std::string> kTaggedCodes = {"<U>", "</U>", "<P>", "<E>", "<I>", "<R>"};
const std::vector<std::string> kNoUnderline = {"", "", "<P>", "<E>", "<I>", "<R>"};

struct FixtureCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string settings;
};

class XrefFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

// Set TAV_UPDATE_FIXTURES=1 to write expected.lst from the listing, then check it by hand.
TEST_P(XrefFixtureTest, ListingMatchesByteForByte) {
    const FixtureCase& c = GetParam();
    const fs::path dir = fs::path(__FILE__).parent_path() / "fixtures" / c.name;
    TestMachine tm;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "expected.lst")
            WriteStamped(tm, entry.path().filename().string(), ReadHostFile(entry.path()));
    // A fixture without a word list of its own is listed with the shipped one.
    if (!fs::exists(dir / "TAV.WDS"))
        tm.WriteFile("TAV.WDS", ReadHostFile(fs::path(__FILE__).parent_path().parent_path().parent_path() / "data" /
                                             "TAV.WDS"));
    tm.WriteFile("TAV.PRN", c.settings);
    tm.setup.arguments = c.arguments;

    EXPECT_EQ(tm.Run(ListerMain), 0);
    const std::string listing = tm.ReadFile("out.lst");
    if (std::getenv("TAV_UPDATE_FIXTURES")) {
        std::ofstream(dir / "expected.lst", std::ios::binary) << listing;
        GTEST_SKIP() << "wrote " << (dir / "expected.lst");
    }
    EXPECT_EQ(listing, ReadHostFile(dir / "expected.lst"));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, XrefFixtureTest,
    ::testing::Values(
        // Numbers, B/E count, underline codes and the report on 30-line pages: comments and
        // strings over lines, hex, a variant record, FORWARD, the name on the line after
        // PROCEDURE, mixed-case key words.
        FixtureCase{"numbered", {"shapes", "LMX", "\"out.lst\"", "BAT"}, SettingsFile(kTaggedCodes, 30, 79, 80)},
        // Only the report, form feeds: the interface headings of a unit are not collected.
        FixtureCase{"unit_only", {"tools", "X", "\"out.lst\"", "BAT"}, SettingsFile(kTaggedCodes, 12, 79, 80)},
        // No underline codes: key words overstruck with "_".
        FixtureCase{"overstrike", {"loop", "MX", "\"out.lst\"", "BAT"}, SettingsFile(kNoUnderline, 12, 60, 80)},
        // Today's code with the shipped word list, named without an extension (found as .PP):
        // {$i} and {$INCLUDE} with .INC and .PP found for names without one, a 300-character
        // line ending inside a string, a string running on across the pieces of a long line,
        // "//" comments with apostrophes, and the blocks of TRY, ASM and class, object and
        // interface bodies beside forward and reference declarations.
        FixtureCase{"real_code", {"real", "LMX", "\"out.lst\"", "BAT"}, SettingsFile(kTaggedCodes, 60, 79, 80)},
        // Methods by their qualified names, procedural types left out of the procedure list.
        FixtureCase{"methods", {"shapes", "LMX", "\"out.lst\"", "BAT"}, SettingsFile(kTaggedCodes, 30, 79, 80)},
        // 2,600 identifiers, more than the table's slots; some agree in their first 20 characters.
        FixtureCase{"many_identifiers", {"many", "X", "\"out.lst\"", "BAT"}, SettingsFile(kTaggedCodes, 12, 79, 80)},
        // 10,050 lines: every line number of the report in 6 columns.
        FixtureCase{"long_source", {"long", "X", "\"out.lst\"", "BAT"}, SettingsFile(kTaggedCodes, 12, 79, 80)}),
    [](const ::testing::TestParamInfo<FixtureCase>& p) { return std::string(p.param.name); });

struct RoughCase {
    const char* name;
    std::string source;
    std::string totals; // the start of the totals line
};

class RoughSourceTest : public ::testing::TestWithParam<RoughCase> {};

TEST_P(RoughSourceTest, ListedToTheEndWithTotals) {
    TestMachine tm;
    tm.WriteFile("rough.pas", GetParam().source);
    tm.WriteFile("TAV.PRN", SettingsFile(kTaggedCodes, 12, 79, 80));
    tm.setup.arguments = {"rough", "LMX", "\"out.lst\"", "BAT"};
    EXPECT_EQ(tm.Run(ListerMain), 0);
    const std::string listing = tm.ReadFile("out.lst");
    EXPECT_NE(listing.find("\r\nCrosslisting of Identifiers:\r\n"), std::string::npos);
    EXPECT_NE(listing.find("\r\n" + GetParam().totals), std::string::npos) << listing;
}

std::string BinaryBytes() {
    std::string bytes;
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char c = static_cast<char>(seed >> 24);
        bytes += c == 26 ? 'z' : c; // a Ctrl-Z would end the file early
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Rough, RoughSourceTest,
    ::testing::Values(
        RoughCase{"UnterminatedComment", "x := 1;\r\n{ never closed\r\nbegin y end\r\n", "Lines: 3    Identifiers: 1    Occurrences: 1"},
        RoughCase{"UnterminatedString", "x := 'abc\r\nbegin y end\r\nz\r\n", "Lines: 3    Identifiers: 3    Occurrences: 3"},
        RoughCase{"EndWithoutBegin", "end; end;\r\nend x;\r\n", "Lines: 2    Identifiers: 1    Occurrences: 1"},
        RoughCase{"BinaryInput", BinaryBytes(), "Lines: "}),
    [](const ::testing::TestParamInfo<RoughCase>& p) { return std::string(p.param.name); });

// Far more identifiers than the table has slots: every one is listed, in key order, and the
// run ends as any other.
TEST(ManyIdentifiersRun, EveryIdentifierInTheReport) {
    const int total = 30000;
    std::string source;
    for (int n = 0; n < total; ++n) source += "Q" + std::to_string(n) + (n % 10 == 9 ? ";\r\n" : " ");
    TestMachine tm;
    tm.WriteFile("many.pas", source);
    tm.WriteFile("TAV.PRN", SettingsFile(kTaggedCodes, 12, 79, 80));
    tm.setup.arguments = {"many", "X", "\"out.lst\"", "BAT"};
    EXPECT_EQ(tm.Run(ListerMain), 0);
    const std::string listing = tm.ReadFile("out.lst");
    EXPECT_NE(listing.find("\r\nLines: 3000    Identifiers: 30000    Occurrences: 30000\r\n"), std::string::npos);
    std::vector<std::string> names;
    for (size_t at = listing.find("\r\n Q"); at != std::string::npos; at = listing.find("\r\n Q", at + 1)) {
        const size_t end = listing.find(' ', at + 3);
        names.push_back(listing.substr(at + 3, end - at - 3));
    }
    std::vector<std::string> expected;
    for (int n = 0; n < total; ++n) expected.push_back("Q" + std::to_string(n));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Memory that runs out while the table grows (a machine with 1 MiB for the pools): what was
// listed is finished with the end-of-run codes, the screen says why, a batch run ends with 1.
TEST(ManyIdentifiersRun, MemoryRunningOutEndsTheRunClearly) {
    std::string source;
    for (int n = 0; n < 30000; ++n) source += "Q" + std::to_string(n) + (n % 10 == 9 ? ";\r\n" : " ");
    TestMachine tm;
    tm.WriteFile("many.pas", source);
    tm.WriteFile("TAV.PRN", SettingsFile(kTaggedCodes, 12, 79, 80));
    tm.setup.arguments = {"many", "LMX", "\"out.lst\"", "BAT"};
    tm.options.heapLimit = 1 << 20;
    EXPECT_EQ(tm.Run(ListerMain), 1);
    const std::string listing = tm.ReadFile("out.lst");
    EXPECT_EQ(listing.substr(0, 3), "<I>");
    EXPECT_NE(listing.find("\r\n  100  0    "), std::string::npos) << "the lines before are listed";
    EXPECT_EQ(listing.find("Crosslisting"), std::string::npos);
    EXPECT_EQ(listing.substr(listing.size() - 6), "<P><R>");
    EXPECT_NE(tm.Row(10).find("Can't continue"), std::string::npos) << tm.Row(10);
    EXPECT_NE(tm.Row(13).find("Out of memory"), std::string::npos) << tm.Row(13);
}

} // namespace
