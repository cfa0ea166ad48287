// Whole runs of the lister with the cross-reference: sources that are not good Pascal, or
// not text at all, listed to the end, and more identifiers than the table has slots. The
// byte-for-byte listings are folders of tests/listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lister/lister.h"
#include "platform/machine.h"
#include "platform/test_machine.h"
#include "support/test_support.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;

const std::vector<std::string> kTaggedCodes = {"<U>", "</U>", "<P>", "<E>", "<I>", "<R>"};

struct RoughCase {
    const char* name;
    std::string source;
    std::string totals; // the start of the totals line
};

class RoughSourceTest : public ::testing::TestWithParam<RoughCase> {};

TEST_P(RoughSourceTest, ListedToTheEndWithTotals) {
    TestMachine tm;
    tm.WriteFile("rough.pas", GetParam().source);
    tm.WriteFile("TAV.PRN", test_support::SettingsRecord(kTaggedCodes, 12, 79, 80));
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
    tm.WriteFile("TAV.PRN", test_support::SettingsRecord(kTaggedCodes, 12, 79, 80));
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
    tm.WriteFile("TAV.PRN", test_support::SettingsRecord(kTaggedCodes, 12, 79, 80));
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
