// Outputs that would destroy what the run reads are refused, whole runs on a test machine:
// the source, each data file, an include file (also under another name), and a quoted name
// too long to be taken whole. Nothing is changed and no temporary file is left; an existing
// listing is replaced only by a complete one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lister/lister.h"
#include "platform/test_machine.h"
#include "support/test_support.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;

const char* const Source = "program Demo;\r\n{$I SCREEN.INC}\r\nbegin\r\nend.\r\n";


// Every file in the directory with its bytes (the test machine's own folder left out).
std::map<std::string, std::string> Files(const TestMachine& tm) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(tm.Directory())) {
        const std::string name = entry.path().filename().string();
        if (name != ".tavdata") files[name] = tm.ReadFile(name);
    }
    return files;
}


class OutputRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        tm.WriteFile("demo.pas", Source);
        tm.WriteFile("screen.inc", "procedure Show;\r\nbegin\r\nend;\r\n");
        tm.WriteFile("TAV.PRN", test_support::SettingsRecord({"\x1B-1", "\x1B-0", "\x1BP", "\x1BM", "\x1B@", "\x1B" "E"}, 12, 79, 95));
        tm.WriteFile("TAV.WDS", "BEGIN\r\nEND\r\nPROCEDURE\r\nPROGRAM\r\n");
        tm.WriteFile("TAV.HDR", "{.HE Demo}\r\n");
        tm.WriteFile("TAV.ID", "Tester\r\n");
        ASSERT_EQ(link((tm.Directory() + "/screen.inc").c_str(), (tm.Directory() + "/alias.inc").c_str()), 0);
    }
    TestMachine tm;
};

TEST_F(OutputRefusal, AFileTheRunReadsIsNeverOverwritten) {
    const struct {
        const char* output;
        const char* shown; // the name in the message
    } cases[] = {
        {"demo.pas", "DEMO.PAS"}, {"TAV.PRN", "TAV.PRN"},       {"tav.wds", "TAV.WDS"}, {"TAV.HDR", "TAV.HDR"},
        {"TAV.ID", "TAV.ID"},     {"screen.inc", "SCREEN.INC"}, {"ALIAS.INC", "SCREEN.INC"},
    };
    const auto before = Files(tm);
    for (const auto& c : cases) {
        tm.setup.arguments = {"demo", "lmx", std::string("\"") + c.output + "\"", "bat"};
        EXPECT_EQ(tm.Run(ListerMain), 1) << c.output;
        EXPECT_EQ(test_support::InsideFrame(tm, 10), "Can't continue") << c.output;
        EXPECT_EQ(test_support::InsideFrame(tm, 13), std::string("Output would overwrite ") + c.shown) << c.output;
        EXPECT_EQ(Files(tm), before) << c.output << ": every file as it was, no temporary file left";
    }
}

TEST_F(OutputRefusal, AQuotedNameTooLongIsRefusedNotCut) {
    // Cut at 40 characters this would name KEYS.INC.
    tm.WriteFile("keys.inc", "{ keys }\r\n");
    const auto before = Files(tm);
    const std::string name = ".\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\.\\KEYS.INC.bak";
    ASSERT_EQ(name.size(), 44u);
    for (bool batch : {true, false}) {
        tm.setup.arguments = {"demo", "l", "\"" + name + "\""};
        if (batch) tm.setup.arguments.push_back("bat");
        EXPECT_EQ(tm.Run(ListerMain), batch ? 1 : 0);
        EXPECT_EQ(test_support::InsideFrame(tm, 13), "Output name too long (over 40 characters)");
        EXPECT_EQ(Files(tm), before);
    }
}

TEST_F(OutputRefusal, AnExistingListingIsReplacedByTheNewOne) {
    tm.WriteFile("out.lst", "an old listing");
    tm.setup.arguments = {"demo", "l", "\"out.lst\"", "bat"};
    ASSERT_EQ(tm.Run(ListerMain), 0);
    const std::string listing = tm.ReadFile("out.lst");
    EXPECT_NE(listing.find("procedure Show;"), std::string::npos);
    EXPECT_EQ(listing.find("an old listing"), std::string::npos);
    auto files = Files(tm);
    EXPECT_EQ(files.size(), 8u) << "no temporary file left";
}

} // namespace
