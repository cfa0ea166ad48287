// Replacing a file through a temporary one: the result, and that a failure changes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/test_support.h"
#include "platform/dos.h"
#include "platform/replaced_files.h"

using namespace installer_test;

namespace {

namespace fs = std::filesystem;

// Each test sets up a directory, calls Replace and then checks three things: the returned code,
// the contents, and the names left in the directory. Where it matters, `way` tells whether the
// file was renamed into place or written directly.
class FileReplaceTest : public InstallerTest {
protected:
    platform::ReplaceWay way = platform::ReplaceWay::Renamed;
    int Replace(const char* dosName, const std::string& bytes) {
        // Neither 0 for success nor an error code a test expects, so a run that never reaches the
        // call cannot pass.
        int result = -1;
        // The span only refers to the string's bytes. That is enough because the call finishes
        // before Replace returns.
        std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        tm.Run([&] { result = platform::ReplaceFile(dosName, data, way); });
        return result;
    }
    // Nothing but the expected entries is left in a directory: no temporary file survives.
    std::vector<std::string> Entries(const std::string& relative) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tm.Directory() + "/" + relative))
            if (entry.path().filename() != ".tavdata" && entry.path().filename() != "shipped-words-only") names.push_back(entry.path().filename().string());
        // The order of a directory listing is unspecified, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(FileReplaceTest, CreatesANewFileInLowerCase) {
    EXPECT_EQ(Replace("TAV.PRN", "new"), 0);
    // A new file gets a lower-case name, while an existing one keeps its spelling, as the next
    // test shows.
    EXPECT_EQ(tm.ReadFile("tav.prn"), "new");
    EXPECT_EQ(Entries(""), std::vector<std::string>{"tav.prn"});
}

TEST_F(FileReplaceTest, ReplacesAnExistingFileAndKeepsItsPermissions) {
    tm.WriteFile("bin/TAV.PRN", "old contents");
    ::chmod((tm.Directory() + "/bin/TAV.PRN").c_str(), 0640);
    // The DOS path in capitals must find the directory "bin" whatever its case.
    EXPECT_EQ(Replace("C:\\BIN\\TAV.PRN", "new"), 0);
    EXPECT_EQ(way, platform::ReplaceWay::Renamed);
    EXPECT_EQ(tm.ReadFile("bin/TAV.PRN"), "new");
    // These three bits are 0640. The new contents arrive in a different file, so the old mode has
    // to be carried over to it.
    EXPECT_EQ(fs::status(tm.Directory() + "/bin/TAV.PRN").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries("bin"), std::vector<std::string>{"TAV.PRN"});
}

TEST_F(FileReplaceTest, ReplacesTheFileALinkPointsTo) {
    tm.WriteFile("real/settings.prn", "old");
    fs::create_symlink(tm.Directory() + "/real/settings.prn", tm.Directory() + "/TAV.PRN");
    EXPECT_EQ(Replace("TAV.PRN", "new"), 0);
    // Renaming onto the link's own name would put a plain file in its place and leave the real
    // file with the old contents.
    EXPECT_TRUE(fs::is_symlink(tm.Directory() + "/TAV.PRN"));
    EXPECT_EQ(tm.ReadFile("real/settings.prn"), "new");
}

TEST_F(FileReplaceTest, FailuresLeaveEverythingAsItWas) {
    // This makes TAV.PRN a directory, which must not be replaced by a file.
    tm.WriteFile("TAV.PRN/inside", "kept");
    tm.WriteFile("plain", "a file");
    EXPECT_EQ(Replace("TAV.PRN", "new"), platform::kAccessDenied);
    EXPECT_EQ(Replace("C:\\MISSING\\TAV.PRN", "new"), platform::kPathNotFound);
    // A plain file used as a directory gives the same error as a directory that does not exist.
    EXPECT_EQ(Replace("C:\\PLAIN\\TAV.PRN", "new"), platform::kPathNotFound);
    EXPECT_EQ(tm.ReadFile("TAV.PRN/inside"), "kept");
    EXPECT_EQ(tm.ReadFile("plain"), "a file");
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"TAV.PRN", "plain"}));
}

TEST_F(FileReplaceTest, WriteProtectedFileIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    tm.WriteFile("TAV.PRN", "old");
    ::chmod((tm.Directory() + "/TAV.PRN").c_str(), 0444);
    // Renaming needs write permission on the directory only, so the system would allow it here.
    // The refusal has to come from looking at the file's own mode.
    EXPECT_EQ(Replace("TAV.PRN", "new"), platform::kAccessDenied);
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), "old");
    EXPECT_EQ(Entries(""), std::vector<std::string>{"TAV.PRN"});
}

TEST_F(FileReplaceTest, AHardLinkedFileIsWrittenInPlaceSoEveryNameSeesIt) {
    // With longer old contents, a write in place that failed to cut the file to its new length
    // would leave a tail behind.
    tm.WriteFile("TAV.PRN", "old contents, longer than the new");
    fs::create_hard_link(tm.Directory() + "/TAV.PRN", tm.Directory() + "/other.prn");
    EXPECT_EQ(Replace("TAV.PRN", "new"), 0);
    // A rename would tie only this name to the new contents and leave other.prn with the old ones.
    EXPECT_EQ(way, platform::ReplaceWay::InPlaceLinked);
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), "new");
    EXPECT_EQ(tm.ReadFile("other.prn"), "new");
    EXPECT_EQ(fs::hard_link_count(tm.Directory() + "/TAV.PRN"), 2u);
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"TAV.PRN", "other.prn"}));
}

TEST_F(FileReplaceTest, AFileOfAnotherOwnerKeepsItsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user can save a file that another user owns";
    tm.WriteFile("TAV.PRN", "old");
    std::string path = tm.Directory() + "/TAV.PRN";
    // A temporary file made by the super-user starts out with that user as owner, so both ids must
    // be set on it again.
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    ::chmod(path.c_str(), 0604);
    EXPECT_EQ(Replace("TAV.PRN", "new"), 0);
    EXPECT_EQ(way, platform::ReplaceWay::Renamed);
    struct stat saved {};
    ASSERT_EQ(::stat(path.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, 4321u);
    EXPECT_EQ(saved.st_gid, 4322u);
    // The mask strips the file type from st_mode and leaves the permission bits.
    EXPECT_EQ(saved.st_mode & 07777, 0604u);
    EXPECT_EQ(tm.ReadFile("TAV.PRN"), "new");
}

TEST_F(FileReplaceTest, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    tm.WriteFile("locked/TAV.PRN", "old contents");
    std::string directory = tm.Directory() + "/locked";
    ::chmod(directory.c_str(), 0555);
    // The result is checked only after the directory is writable again, so that no check runs
    // while it is still locked.
    int result = Replace("C:\\LOCKED\\TAV.PRN", "new");
    ::chmod(directory.c_str(), 0755);
    EXPECT_EQ(result, 0);
    // Without write permission on the directory no temporary file can be created beside the
    // target, so the file itself is overwritten.
    EXPECT_EQ(way, platform::ReplaceWay::InPlaceDirectory);
    EXPECT_EQ(tm.ReadFile("locked/TAV.PRN"), "new");
    EXPECT_EQ(Entries("locked"), std::vector<std::string>{"TAV.PRN"});
}
