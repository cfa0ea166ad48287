// Every folder beside this file is one listing, made by the whole program as a user starts
// it: the folder's files are the current directory, its `command` the arguments typed, its
// `keys` what is typed while the program runs, and `expected.lst` the listing's bytes. See
// README.md for what a folder may hold. Set TAV_UPDATE_FIXTURES=1 to write expected.lst from
// the listing, then check it by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lister/lister.h"
#include "platform/machine.h"
#include "platform/test_machine.h"
#include "support/test_support.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;
namespace fs = std::filesystem;

const fs::path kCases = fs::path(__FILE__).parent_path();

// The files of a folder that describe the run instead of being files of the run.
const std::set<std::string> kRunFiles = {"command", "keys", "clock", "stamp", "expected.lst"};

// The date and time of the source files when the folder holds no `stamp`: the test machine's
// own date, so a header's file stamp reads 2:05 pm, 21 Dec 2026.
const test_support::Stamp kDefaultStamp{2026, 12, 21, 14, 5, 0};

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kCases))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "YYYY-MM-DD HH:MM:SS" on the first line of a file.
bool ReadDateTime(const fs::path& path, test_support::Stamp& stamp) {
    const std::string text = test_support::ReadHostFile(path);
    return std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &stamp.year, &stamp.month, &stamp.day, &stamp.hour,
                       &stamp.minute, &stamp.second) == 6;
}

// The arguments as the program receives them: the words of the first line, split at blanks.
std::vector<std::string> ReadArguments(const fs::path& path) {
    const std::string text = test_support::ReadHostFile(path);
    std::istringstream line(text.substr(0, text.find('\n')));
    std::vector<std::string> arguments;
    for (std::string word; line >> word;) arguments.push_back(word);
    return arguments;
}

class ListingFolder : public ::testing::TestWithParam<std::string> {};

TEST_P(ListingFolder, ListingMatchesByteForByte) {
    const fs::path dir = kCases / GetParam();
    ASSERT_TRUE(fs::exists(dir / "command")) << dir << " has no command";
    TestMachine tm;
    // No TAV.PRN, TAV.HDR or TAV.ID but the folder's own; the shipped TAV.WDS stays on the path.
    tm.WithoutShippedSettings();

    test_support::Stamp stamp = kDefaultStamp;
    if (fs::exists(dir / "stamp")) {
        ASSERT_TRUE(ReadDateTime(dir / "stamp", stamp)) << dir / "stamp";
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string relative = fs::relative(entry.path(), dir).string();
        if (!entry.is_regular_file() || kRunFiles.count(relative)) continue;
        tm.WriteFile(relative, test_support::ReadHostFile(entry.path()));
        ASSERT_TRUE(test_support::SetStamp(fs::path(tm.Directory()) / relative, stamp)) << relative;
    }

    tm.setup.arguments = ReadArguments(dir / "command");
    if (fs::exists(dir / "clock")) {
        test_support::Stamp clock{};
        ASSERT_TRUE(ReadDateTime(dir / "clock", clock)) << dir / "clock";
        tm.options.year = clock.year;
        tm.options.month = clock.month;
        tm.options.day = clock.day;
        tm.options.hour = clock.hour;
        tm.options.minute = clock.minute;
        tm.options.second = clock.second;
    }
    // Each key is typed when the program waits for one, as a user answers what is asked (a
    // key typed ahead would be taken by the look for Esc); a line end is Enter.
    std::string keys = fs::exists(dir / "keys") ? test_support::ReadHostFile(dir / "keys") : "";
    std::replace(keys.begin(), keys.end(), '\n', '\r');
    AnswerFeeder user(keys);

    EXPECT_EQ(tm.Run([&] {
                  platform::CurrentMachine().link.frontEnd = &user;
                  ListerMain();
              }),
              0)
        << tm.Last().ScreenText();
    const std::string listing = tm.ReadFile("out.lst");
    if (std::getenv("TAV_UPDATE_FIXTURES")) {
        test_support::WriteHostFile(dir / "expected.lst", listing);
        GTEST_SKIP() << "wrote " << (dir / "expected.lst");
    }
    EXPECT_EQ(listing, test_support::ReadHostFile(dir / "expected.lst"));
}

INSTANTIATE_TEST_SUITE_P(Folders, ListingFolder, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

} // namespace
