// Replacing a file through a temporary one: the result, and that a failure changes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "installer_support.h"
#include "platform/dos.h"

using namespace installer_test;

namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public InstallerTest {
protected:
    int Replace(const char* dosName, const std::string& bytes) {
        int result = -1;
        tm.Run([&] { result = TryReplaceFile(ShortString(dosName), bytes.data(), bytes.size()); });
        return result;
    }
    // Nothing but the expected entries is left in a directory: no temporary file survives.
    std::vector<std::string> Entries(const std::string& relative) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tm.Directory() + "/" + relative))
            if (entry.path().filename() != ".tavdata") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(FileReplaceTest, CreatesANewFileInLowerCase) {
    EXPECT_EQ(Replace("TAV.PRN", "new"), 0);
    EXPECT_EQ(tm.ReadFile("tav.prn"), "new");
    EXPECT_EQ(Entries(""), std::vector<std::string>{"tav.prn"});
}

TEST_F(FileReplaceTest, ReplacesAnExistingFileAndKeepsItsPermissions) {
    tm.WriteFile("bin/TAV.PRN", "old contents");
    ::chmod((tm.Directory() + "/bin/TAV.PRN").c_str(), 0640);
    EXPECT_EQ(Replace("C:\\BIN\\TAV.PRN", "new"), 0);
    EXPECT_EQ(tm.ReadFile("bin/TAV.PRN"), "new");
    EXPECT_EQ(fs::status(tm.Directory() + "/bin/TAV.PRN").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries("bin"), std::vector<std::string>{"TAV.PRN"});
}

TEST_F(FileReplaceTest, ReplacesTheFileALinkPointsTo) {
    tm.WriteFile("real/settings.prn", "old");
    fs::create_symlink(tm.Directory() + "/real/settings.prn", tm.Directory() + "/TAV.PRN");
    EXPECT_EQ(Replace("TAV.PRN", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(tm.Directory() + "/TAV.PRN"));
    EXPECT_EQ(tm.ReadFile("real/settings.prn"), "new");
}

TEST_F(FileReplaceTest, FailuresLeaveEverythingAsItWas) {
    tm.WriteFile("TAV.PRN/inside", "kept");
    tm.WriteFile("plain", "a file");
    EXPECT_EQ(Replace("TAV.PRN", "new"), platform::kAccessDenied);
    EXPECT_EQ(Replace("C:\\MISSING\\TAV.PRN", "new"), platform::kPathNotFound);
    EXPECT_EQ(Replace("C:\\PLAIN\\TAV.PRN", "new"), platform::kPathNotFound);
    EXPECT_EQ(tm.ReadFile("TAV.PRN/inside"), "kept");
    EXPECT_EQ(tm.ReadFile("plain"), "a file");
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"TAV.PRN", "plain"}));
}

TEST_F(FileReplaceTest, WriteProtectedFileIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    tm.WriteFile("TAV.PRN", "old");
    ::chmod((tm.Directory() + "/TAV.PRN").c_str(), 0444);
    EXPECT_EQ(Replace("TAV.PRN", "new"), platform::kAccessDenied);
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), "old");
    EXPECT_EQ(Entries(""), std::vector<std::string>{"TAV.PRN"});
}
