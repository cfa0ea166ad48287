// Outputs that replace a file only once they are complete, files read by the run told apart
// by device and inode, data files that must be regular files, named pipes that wait for their
// peer without blocking the keyboard, and directory listings kept while they are unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/batch_front_end.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/replaced_files.h"
#include "platform/test_machine.h"

namespace platform {
namespace {

using testing::TestMachine;

std::vector<std::string> Entries(const TestMachine& tm) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tm.Directory()))
        if (entry.path().filename() != ".tavdata") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplacingOutput, TheOldFileStaysWholeUntilTheCloseAndNoTemporaryFileRemains) {
    TestMachine tm;
    tm.WriteFile("out.lst", "old listing\r\n");
    ASSERT_EQ(chmod((tm.Directory() + "/out.lst").c_str(), 0640), 0);
    tm.Run([&] {
        TextFile out;
        ASSERT_EQ(out.TryCreateReplacing("OUT.LST"), 0);
        out.Write("new listing");
        out.WriteLineEnd();
        out.Check();
        EXPECT_EQ(tm.ReadFile("out.lst"), "old listing\r\n") << "nothing replaced before the close";
        EXPECT_EQ(Entries(tm).size(), 2u) << "the temporary file lies beside it";
        out.Close();
    });
    EXPECT_EQ(tm.ReadFile("out.lst"), "new listing\r\n");
    EXPECT_EQ(Entries(tm), std::vector<std::string>{"out.lst"});
    struct stat info;
    ASSERT_EQ(stat((tm.Directory() + "/out.lst").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file's mode is kept";
}

TEST(ReplacingOutput, DiscardKeepsTheOldFileAndEndingOnTheWayLeavesThePartialListing) {
    TestMachine tm;
    tm.WriteFile("out.lst", "old");
    tm.Run([] {
        TextFile out;
        ASSERT_EQ(out.TryCreateReplacing("OUT.LST"), 0);
        out.Write("thrown away");
        out.Discard();
        EXPECT_FALSE(out.IsOpen());
    });
    EXPECT_EQ(tm.ReadFile("out.lst"), "old");
    EXPECT_EQ(Entries(tm), std::vector<std::string>{"out.lst"});

    // An error report or a Ctrl-Break ends the program with the output open: what was
    // written is the listing, as the run left it.
    EXPECT_EQ(tm.Run([] {
        TextFile out;
        ASSERT_EQ(out.TryCreateReplacing("OUT.LST"), 0);
        out.Write("partial");
        EndProgram(255);
    }),
              255);
    EXPECT_EQ(tm.ReadFile("out.lst"), "partial");
    EXPECT_EQ(Entries(tm), std::vector<std::string>{"out.lst"});
}

TEST(ReplacingOutput, NewFilesLinksAndReadOnlyFiles) {
    TestMachine tm;
    tm.WriteFile("real.lst", "old");
    ASSERT_EQ(symlink("real.lst", (tm.Directory() + "/link.lst").c_str()), 0);
    tm.WriteFile("locked.lst", "kept");
    ASSERT_EQ(chmod((tm.Directory() + "/locked.lst").c_str(), 0444), 0);
    const bool root = geteuid() == 0;
    tm.Run([&] {
        TextFile out;
        ASSERT_EQ(out.TryCreateReplacing("NEW.LST"), 0);
        out.Write("new");
        out.Close();
        ASSERT_EQ(out.TryCreateReplacing("LINK.LST"), 0);
        out.Write("through the link");
        out.Close();
        // A file the user may not write is refused as before, not replaced behind its back.
        if (!root) {
            EXPECT_EQ(out.TryCreateReplacing("LOCKED.LST"), kAccessDenied);
        }
    });
    EXPECT_EQ(tm.ReadFile("new.lst"), "new");
    EXPECT_EQ(tm.ReadFile("real.lst"), "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(tm.Directory() + "/link.lst")) << "the link itself stays";
    if (!root) {
        EXPECT_EQ(tm.ReadFile("locked.lst"), "kept");
    }
    EXPECT_EQ(Entries(tm), (std::vector<std::string>{"link.lst", "locked.lst", "new.lst", "real.lst"}));
}

TEST(ReplacingOutput, ASignalHandlerRemovesTheTemporaryFile) {
    TestMachine tm;
    tm.WriteFile("out.lst", "old");
    tm.Run([&] {
        TextFile out;
        ASSERT_EQ(out.TryCreateReplacing("OUT.LST"), 0);
        out.Write("half");
        RemovePendingReplacements(); // what the handlers of SIGTERM and SIGHUP do
        EXPECT_EQ(Entries(tm), std::vector<std::string>{"out.lst"});
        out.Close(); // the rename finds nothing to rename
    });
    EXPECT_EQ(tm.ReadFile("out.lst"), "old");
}

TEST(FilesRead, AnOutputReachingAFileReadIsToldByDeviceAndInode) {
    TestMachine tm;
    tm.WriteFile("tav.id", "identification\r\n");
    tm.WriteFile("other.txt", "other\r\n");
    ASSERT_EQ(link((tm.Directory() + "/tav.id").c_str(), (tm.Directory() + "/hard.id").c_str()), 0);
    tm.Run([] {
        TextFile in;
        in.OpenRead("C:TAV.ID");
        in.Close();
        TextFile out;
        for (const char* name : {"TAV.ID", "HARD.ID", "C:\\.\\TAV.ID"}) {
            EXPECT_EQ(FileReadAt(name), "C:TAV.ID") << name;
            ASSERT_EQ(out.TryCreateReplacing(name), 0);
            EXPECT_EQ(out.OverwrittenInput(), "C:TAV.ID") << name;
            out.Discard();
        }
        for (const char* name : {"OTHER.TXT", "NEW.LST", "NUL"}) {
            EXPECT_EQ(FileReadAt(name), "") << name;
            ASSERT_EQ(out.TryCreateReplacing(name), 0);
            EXPECT_EQ(out.OverwrittenInput(), "") << name;
            out.Discard();
        }
        // A file opened after the output: the include that turns out to be the output.
        ASSERT_EQ(out.TryCreateReplacing("OTHER.TXT"), 0);
        EXPECT_EQ(out.OverwrittenInput(), "");
        TextFile include;
        include.OpenRead("OTHER.TXT");
        EXPECT_EQ(out.OverwrittenInput(), "OTHER.TXT");
        out.Discard();
    });
    EXPECT_EQ(tm.ReadFile("tav.id"), "identification\r\n");
    EXPECT_EQ(tm.ReadFile("other.txt"), "other\r\n");
}

// A file read and then replaced by another (a rename over it) is no longer the one read,
// though the new file may even be given the old one's inode.
TEST(FilesRead, AFileReplacedSinceItWasReadIsNotTheOneRead) {
    TestMachine tm;
    tm.WriteFile("tav.prn", "old");
    tm.WriteFile("next.prn", "new");
    tm.Run([&] {
        TextFile in;
        in.OpenRead("TAV.PRN");
        in.Close();
        EXPECT_EQ(FileReadAt("TAV.PRN"), "TAV.PRN");
        ASSERT_EQ(std::rename((tm.Directory() + "/next.prn").c_str(), (tm.Directory() + "/tav.prn").c_str()), 0);
        EXPECT_EQ(FileReadAt("TAV.PRN"), "");
    });
}

class PipeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo((tm.Directory() + "/pipe").c_str(), 0644), 0); }
    TestMachine tm;
};

TEST_F(PipeTest, AsADataFileItIsNotThere) {
    tm.Run([] {
        EXPECT_EQ(ProbeRead("PIPE", true), kFileNotFound);
        EXPECT_EQ(ProbeRead("PIPE", false), 0) << "as a source it can be opened";
        EXPECT_EQ(ProbeRead("NUL", true), kFileNotFound);
        TextFile file;
        EXPECT_EQ(file.TryOpenDataFile("PIPE"), kFileNotFound);
        uint8_t bytes[8];
        size_t got = 1;
        EXPECT_EQ(TryReadDataFile("PIPE", bytes, got), kFileNotFound);
        EXPECT_EQ(got, 0u);
    });
}

TEST_F(PipeTest, EscOrCtrlCGivesUpTheWaitAndStaysInTheBuffer) {
    for (const char* key : {"\x1b", "\x03"}) {
        tm.Type(key);
        tm.Run([&] {
            TextFile file;
            EXPECT_EQ(file.TryOpenRead("PIPE"), kStoppedByKey) << "no writer ever comes";
            EXPECT_EQ(file.TryCreateReplacing("PIPE"), kStoppedByKey) << "no reader ever comes";
            EXPECT_FALSE(file.IsOpen());
            ASSERT_TRUE(KeyPressed());
            EXPECT_EQ(ReadKey(), static_cast<uint8_t>(key[0]));
        });
    }
}

TEST_F(PipeTest, CtrlBreakWhileWaitingEndsTheProgram) {
    const int code = tm.Run([] {
        SetBreakCheck(true);
        CurrentMachine().pc.breakPending = true;
        TextFile file;
        (void)file.TryOpenRead("PIPE");
        ADD_FAILURE() << "the open returned";
    });
    EXPECT_EQ(code, 255);
    EXPECT_NE(tm.Recorded().consoleLog.find("^C"), std::string::npos);
}

// A directory read once is read again when it changes: a file made after the listing is found
// in any case all the same, also when the directory's time is set back, as an unpacked archive
// does.
TEST(DirectoryListings, AChangedDirectoryIsReadAgain) {
    TestMachine tm;
    tm.MakeDirectory("dir");
    tm.WriteFile("dir/first.txt", "1");
    const std::string dir = tm.Directory() + "/dir";
    // Changed long ago, so its listing is kept.
    const timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(dir.c_str(), past), 0);
    struct stat info;
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    const std::pair<uint64_t, uint64_t> key{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    tm.Run([&] {
        EXPECT_EQ(ProbeRead("DIR\\FIRST.TXT", false), 0);
        EXPECT_EQ(ProbeRead("DIR\\SECOND.TXT", false), kFileNotFound);
        const auto& known = CurrentMachine().process.knownDirectories;
        EXPECT_TRUE(known.count(key) == 1 && known.at(key).listed);
        tm.WriteFile("dir/second.txt", "2");
        ASSERT_EQ(utimes(dir.c_str(), past), 0);
        EXPECT_EQ(ProbeRead("DIR\\SECOND.TXT", false), 0);
        tm.WriteFile("dir/third.txt", "3");
        EXPECT_EQ(ProbeRead("DIR\\THIRD.TXT", false), 0);
        ASSERT_EQ(::remove((dir + "/first.txt").c_str()), 0);
        EXPECT_EQ(ProbeRead("DIR\\FIRST.TXT", false), kFileNotFound);
    });
}

TEST(Sounds, WithoutATerminalNoTimeIsSpent) {
    TestMachine tm;
    tm.options.virtualClock = false;
    BatchFrontEnd batch(-1, -1);
    tm.Run([&] {
        Machine& m = CurrentMachine();
        m.link.frontEnd = &batch;
        Sound(440);
        Delay(5000);
        NoSound();
        Delay(5000);
        m.link.frontEnd = nullptr;
        EXPECT_EQ(testing::Hooks(m).sleptMs, 0u);
    });
}

} // namespace
} // namespace platform
