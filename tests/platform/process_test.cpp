// DOS process services: the command tail, the environment block with PATH in DOS form,
// date, time, version and drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/test_machine.h"

namespace platform {
namespace {

using testing::TestMachine;

// Checks the DOS view of the host process: arguments as a command tail, environment variables as a
// zero-separated block, and the date, version and drive. Small helpers set the machine's input,
// run a program that queries the services, and hand the collected strings back for comparison with
// tables. The input has to be in the setup before Run. One test joins the parts by finding a data
// file through the PATH of the block and reading it.
std::vector<std::string> Parameters(const std::vector<std::string>& arguments) {
    TestMachine tm;
    tm.setup.arguments = arguments;
    std::vector<std::string> result;
    tm.Run([&] {
        for (int i = 1; i <= ParamCount(); ++i) result.push_back(ParamStr(i).Std());
        EXPECT_EQ(ParamStr(ParamCount() + 1), "");
        EXPECT_EQ(ParamStr(-1), "");
    });
    return result;
}

// Arguments lose their boundaries when they are joined, and the tail is then split afresh at
// blanks and control characters. So "a  b" and "c\td" come back as four parameters, and an empty
// argument leaves nothing behind.
TEST(CommandTail, ArgumentsAreJoinedTurnedToDosFormAndSplitAtBlanks) {
    using List = std::vector<std::string>;
    struct Case {
        const char* what;
        List arguments, parameters;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"plain", {"demo", "lmx"}, {"demo", "lmx"}},
        {"slashes become backslashes", {"src/demo.pas", "/L"}, {"src\\demo.pas", "\\L"}},
        {"quoted output name stays one parameter", {"demo", "\"demo.lst\""}, {"demo", "\"demo.lst\""}},
        {"blanks inside an argument split it", {"a  b", "c\td"}, {"a", "b", "c", "d"}},
        {"control bytes split too", {"x\x01y"}, {"x", "y"}},
        {"empty arguments vanish", {"", "a", ""}, {"a"}},
        {"high bytes are kept", {"caf\x82"}, {"caf\x82"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parameters(c.arguments), c.parameters) << c.what;
}

TEST(CommandTail, IsCutAt255Characters) {
    // The cut counts characters of the joined tail, including the separating blank, and may fall
    // inside an argument.
    std::vector<std::string> parameters = Parameters({std::string(250, 'a'), "bcdefghij"});
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].size(), 250u);
    EXPECT_EQ(parameters[1], "bcde"); // 250 + blank + 4 = 255
}

// The environment block's entries.
std::vector<std::string> Entries(const std::string& block) {
    std::vector<std::string> entries;
    size_t start = 0;
    // An entry of length zero marks the end of the block.
    while (start < block.size() && block[start] != '\0') {
        size_t end = block.find('\0', start);
        EXPECT_NE(end, std::string::npos) << "entry without its zero byte";
        // EXPECT does not stop the function, so this break is needed: npos + 1 wraps to 0 and the
        // loop would start over without end.
        if (end == std::string::npos) break;
        entries.push_back(block.substr(start, end - start));
        start = end + 1;
    }
    // For "A=1" followed by two zero bytes the scan stops at start 4 and the size is 5, so nothing
    // may follow the final zero.
    EXPECT_EQ(start + 1, block.size()) << "the block ends with an empty entry";
    return entries;
}

std::vector<std::string> Environment(TestMachine& tm, const std::vector<std::string>& environment) {
    tm.setup.environment = environment;
    // The directory lies below the machine's own one, which is its drive C:, and so it appears as
    // C:\share\tav in the block.
    tm.setup.dataDirectory = tm.Directory() + "/share/tav";
    tm.MakeDirectory("share/tav");
    std::vector<std::string> entries;
    tm.Run([&] { entries = Entries(EnvironmentBlock()); });
    return entries;
}

TEST(Environment, PathIsGivenInDosFormFollowedByTheDataDirectory) {
    using List = std::vector<std::string>;
    struct Case {
        const char* what;
        List environment, block;
    };
    // The directory is appended to an existing PATH in its place, or a PATH entry is added at the
    // end. The 5 in the last case keeps the zero byte inside the string. The empty variable must
    // be left out, since an empty entry would end the block early.
    const Case cases[] = {
        {"PATH translated in place", {"HOME=/home/me", "PATH=/usr/bin:/home/me/bin", "TERM=xterm"},
         {"HOME=/home/me", "PATH=C:\\usr\\bin;C:\\home\\me\\bin;C:\\share\\tav", "TERM=xterm"}},
        {"no PATH: only the data directory", {"LANG=C"}, {"LANG=C", "PATH=C:\\share\\tav"}},
        {"empty PATH entries are dropped", {"PATH=/bin::/sbin:"}, {"PATH=C:\\bin;C:\\sbin;C:\\share\\tav"}},
        {"relative entries stay relative", {"PATH=tools/bin"}, {"PATH=C:tools\\bin;C:\\share\\tav"}},
        {"odd bytes kept, zero bytes end the entry", {std::string("X=\x01\xff"), std::string("Y=a\0b", 5), ""},
         {std::string("X=\x01\xff"), "Y=a", "PATH=C:\\share\\tav"}},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        EXPECT_EQ(Environment(tm, c.environment), c.block) << c.what;
    }
}

TEST(Environment, ALongPathIsCutAt255KeepingItsOrderAndTheDataDirectory) {
    TestMachine tm;
    std::string path = "PATH=";
    // Translated, the 40 directories and the data directory would need 10 * 17 + 30 * 18 + 12 =
    // 722 characters, far above the limit.
    for (int i = 0; i < 40; ++i) path += (i ? ":/opt/tool" : "/opt/tool") + std::to_string(i) + "/bin";
    std::vector<std::string> entries = Environment(tm, {path});
    ASSERT_EQ(entries.size(), 1u);
    const std::string& value = entries[0];
    // The limit applies to the value, and the 5 is the length of "PATH=".
    EXPECT_LE(value.size(), 5u + 255u);
    EXPECT_EQ(value.compare(0, 22, "PATH=C:\\opt\\tool0\\bin;"), 0);
    // Entries are dropped whole from the end, and the data directory is still the last one.
    std::vector<std::string> dirs;
    for (size_t at = 5, next; at <= value.size(); at = next + 1) {
        next = value.find(';', at);
        // The last directory has no semicolon after it. Using the size as its end lets it be
        // collected, and the next start then lies past the size and ends the loop.
        if (next == std::string::npos) next = value.size();
        dirs.push_back(value.substr(at, next - at));
    }
    ASSERT_GE(dirs.size(), 2u);
    // All 40 directories plus the data directory would make 41, so fewer shows that some were
    // dropped.
    EXPECT_LT(dirs.size(), 41u);
    EXPECT_EQ(dirs.back(), "C:\\share\\tav");
    for (size_t i = 0; i + 1 < dirs.size(); ++i) EXPECT_EQ(dirs[i], "C:\\opt\\tool" + std::to_string(i) + "\\bin");
}

TEST(Environment, TheShippedDataFilesAreFoundThroughThePath) {
    TestMachine data;
    data.WriteFile("TAV.WDS", "AND\r\nARRAY\r\n");
    ::setenv("TAV_DATA_DIR", data.Directory().c_str(), 1);
    EXPECT_EQ(ShippedDataDirectory(), data.Directory());

    TestMachine tm; // C:\ is its own temporary directory, not the data directory
    std::string first;
    tm.Run([&] {
        std::string block = EnvironmentBlock();
        size_t at = block.find("PATH=");
        ASSERT_NE(at, std::string::npos);
        // Takes everything after "PATH=" up to the zero byte as one directory, which works only
        // while the PATH holds nothing besides the data directory.
        std::string directory = block.substr(at + 5, block.find('\0', at) - at - 5);
        TextFile words;
        // The file was created in capitals and is opened in lower case, as DOS names ignore case.
        // A failed ASSERT leaves just the lambda, so the environment variable is still removed
        // afterwards.
        ASSERT_EQ(words.TryOpenRead(directory + "\\tav.wds"), 0) << directory;
        base::ShortString line;
        words.ReadLine(line);
        first = line.Std();
    });
    ::unsetenv("TAV_DATA_DIR");
    EXPECT_EQ(first, "AND");
}

TEST(Process, DateTimeVersionAndDrive) {
    TestMachine tm;
    tm.Run([] {
        DosDate date = GetDate();
        DosTime time = GetTime();
        EXPECT_EQ(date.year, 2026);
        EXPECT_EQ(date.month, 12);
        EXPECT_EQ(date.day, 21);
        EXPECT_EQ(time.hour, 14);
        EXPECT_EQ(time.minute, 5);
        EXPECT_EQ(time.second, 0);
        EXPECT_EQ(GetDosVersion().major, 5);
        EXPECT_EQ(GetDosVersion().minor, 0);
        // DOS counts drives from 0 for A:, so 2 is C:.
        EXPECT_EQ(CurrentDriveNumber(), 2);
    });
    // The option takes effect in the next run. With the real clock only ranges can be checked.
    tm.options.fixedDateTime = false; // the host clock: plausible values
    tm.Run([] {
        DosDate date = GetDate();
        DosTime time = GetTime();
        EXPECT_GE(date.year, 2024);
        EXPECT_TRUE(date.month >= 1 && date.month <= 12);
        EXPECT_TRUE(time.hour >= 0 && time.hour <= 23);
        EXPECT_TRUE(time.hundredths >= 0 && time.hundredths <= 99);
    });
}

} // namespace
} // namespace platform
