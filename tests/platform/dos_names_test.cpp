// DOS names on the host: drive, case-insensitive matching, creation, devices, directories.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/test_machine.h"

namespace platform {
namespace {

using testing::TestMachine;

// Maps a name on the test machine; "" when it cannot be mapped, else the host path relative
// to the temporary directory (a device gives "<device>").
struct Mapped {
    bool mapped = false;
    std::string path;
    bool exists = false;
    DeviceKind device = DeviceKind::None;
};

Mapped Map(TestMachine& tm, std::string_view name, bool forCreate = false) {
    Mapped result;
    tm.Run([&] {
        std::optional<HostName> host = MapDosName(name, forCreate);
        if (!host) return;
        result.mapped = true;
        result.device = host->device;
        result.exists = host->exists;
        result.path = host->path;
        const std::string& root = tm.Directory();
        if (result.path.compare(0, root.size(), root) == 0) result.path = result.path.substr(root.size());
    });
    return result;
}

TEST(DosNames, ComponentsMatchWithoutRegardToCaseExactSpellingFirst) {
    TestMachine tm;
    tm.WriteFile("prog.pas", "");
    tm.WriteFile("Both.pas", "");
    tm.WriteFile("both.pas", "");
    tm.WriteFile("Sub/Deep/unit.inc", "");
    struct Case {
        const char* dos;
        const char* host;
    };
    const Case cases[] = {
        {"PROG.PAS", "/prog.pas"},
        {"C:prog.Pas", "/prog.pas"},
        {"c:\\PROG.PAS", "/prog.pas"},
        {"both.pas", "/both.pas"},      // exact spelling
        {"BOTH.PAS", "/Both.pas"},      // else the first in byte order
        {"SUB\\DEEP\\UNIT.INC", "/Sub/Deep/unit.inc"},
        {"sub/deep/Unit.inc", "/Sub/Deep/unit.inc"},
        {"SUB\\\\DEEP\\UNIT.INC", "/Sub/Deep/unit.inc"}, // doubled separators
        {"SUB\\.\\DEEP\\..\\..\\PROG.PAS", "/prog.pas"},
        {"C:\\..\\..\\PROG.PAS", "/prog.pas"},          // never above C:\ .
    };
    for (const Case& c : cases) {
        Mapped m = Map(tm, c.dos);
        EXPECT_TRUE(m.mapped) << c.dos;
        EXPECT_EQ(m.path, c.host) << c.dos;
        EXPECT_TRUE(m.exists) << c.dos;
    }
}

// A directory of many names is not read for a name of few letters: its spellings are looked
// up one by one, and the one found is the one a reading of the directory gives.
TEST(DosNames, ABigDirectoryIsAskedForTheSpellingsOfAShortName) {
    TestMachine tm;
    for (int i = 0; i < 1000; ++i) tm.WriteFile("Big/filler" + std::to_string(i), "");
    tm.WriteFile("Big/bO.pas", "");
    tm.WriteFile("Big/Bo.pas", "");
    tm.WriteFile("Big/Sub", "");          // a file: not the directory SUB
    tm.WriteFile("Big/sub/x.inc", "");
    tm.WriteFile("Big/longname.pas", ""); // eleven letters: Big is read
    ASSERT_EQ(::symlink("nowhere", (tm.Directory() + "/Big/Go.pas").c_str()), 0);
    // Big changed an hour ago: a reading of it is kept for the run, and shows.
    const std::string big = tm.Directory() + "/Big";
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, big.c_str(), hourAgo, 0), 0);
    struct stat info;
    ASSERT_EQ(::stat(big.c_str(), &info), 0);
    const std::pair<uint64_t, uint64_t> bigKey{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    struct Case {
        const char* dos;
        const char* host;
        bool bigRead;
    };
    const Case cases[] = {
        {"BIG\\BO.PAS", "/Big/Bo.pas", false},       // the first in byte order
        {"BIG\\SUB\\X.INC", "/Big/sub/x.inc", false}, // the directory sub, not the file Sub
        {"BIG\\GO.PAS", "/Big/Go.pas", false},       // an entry, though it leads nowhere
        {"BIG\\LONGNAME.PAS", "/Big/longname.pas", true},
    };
    for (const Case& c : cases) {
        tm.Run([&] {
            const std::optional<HostName> host = MapDosName(c.dos, false);
            ASSERT_TRUE(host.has_value()) << c.dos;
            EXPECT_EQ(host->path, tm.Directory() + c.host) << c.dos;
            EXPECT_TRUE(host->exists) << c.dos;
            const auto& known = CurrentMachine().process.knownDirectories;
            EXPECT_EQ(known.count(bigKey) == 1 && known.at(bigKey).listed, c.bigRead) << c.dos;
        });
    }
}

// What a run learns of a directory answers later look-ups as a first look would: for
// directories changed long ago or in an earlier tick of the clock (kept by their times) and
// ones changed just now (maybe in this tick: looked at afresh). Links are followed anew
// every time.
TEST(DosNames, LearntAnswersStayTheAnswersOfAFirstLook) {
    enum class Age { Old, EarlierTick, Now };
    for (Age age : {Age::Old, Age::EarlierTick, Age::Now}) {
        SCOPED_TRACE(static_cast<int>(age));
        TestMachine tm;
        // The fixture lies in the current directory top, which nothing else touches.
        tm.setup.currentDirectory = tm.Directory() + "/top";
        tm.WriteFile("top/Both.pas", "");
        tm.WriteFile("top/both.pas", "");
        tm.WriteFile("top/Sub/Deep/unit.inc", "");
        tm.WriteFile("top/Sub2", "");               // a file: not the directory SUB2
        tm.WriteFile("top/sub2/x.inc", "");
        tm.WriteFile("top/linked/x.inc", "");      // a directory, after the link LINKED in byte order
        tm.WriteFile("top/Other/Target/x.inc", "");
        const std::string root = tm.Directory() + "/top";
        ASSERT_EQ(::symlink("Other/Target", (root + "/LINKED").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (root + "/Lost.pas").c_str()), 0);
        tm.WriteFile("top/Gone.pas", "");
        ASSERT_EQ(::symlink("nowhere", (root + "/gone.pas").c_str()), 0);
        if (age == Age::Old) {
            const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            for (const char* dir : {"", "/Sub", "/Sub/Deep", "/sub2", "/linked", "/Other", "/Other/Target"})
                ASSERT_EQ(::utimensat(AT_FDCWD, (root + dir).c_str(), hourAgo, 0), 0) << dir;
        }
        struct stat rootInfo;
        ASSERT_EQ(::stat(root.c_str(), &rootInfo), 0);
        if (age == Age::EarlierTick) {
            // The local clock's tick goes on past the last change (a few milliseconds).
            timespec tick{};
            do {
                ::usleep(1000);
                ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
            } while (tick.tv_sec < rootInfo.st_ctim.tv_sec ||
                     (tick.tv_sec == rootInfo.st_ctim.tv_sec && tick.tv_nsec <= rootInfo.st_ctim.tv_nsec));
        }
        struct Case {
            const char* dos;
            const char* host; // "" when the name cannot be mapped
            bool exists;
        };
        const Case before[] = {
            {"BOTH.PAS", "/Both.pas", true},
            {"both.pas", "/both.pas", true},
            {"SUB\\DEEP\\UNIT.INC", "/Sub/Deep/unit.inc", true},
            {"SUB2\\X.INC", "/sub2/x.inc", true},
            {"SUB2", "/Sub2", true},
            {"LOST.PAS", "/Lost.pas", true}, // an entry, though it leads nowhere
            {"gone.pas", "/Gone.pas", true}, // the exact spelling leads nowhere: not taken first
            {"LINKED\\X.INC", "/LINKED/x.inc", true},
            {"NEW.PAS", "/NEW.PAS", false},
        };
        // The link's target stops being a directory, and a file comes in another case.
        const Case after[] = {
            {"LINKED\\X.INC", "/linked/x.inc", true},
            {"NEW.PAS", "/New.pas", true},
            {"BOTH.PAS", "/Both.pas", true},
        };
        tm.Run([&] {
            const auto check = [&](const Case& c) {
                const std::optional<HostName> host = MapDosName(c.dos, false);
                ASSERT_EQ(host.has_value(), *c.host != '\0') << c.dos;
                EXPECT_EQ(host->path, root + c.host) << c.dos;
                EXPECT_EQ(host->exists, c.exists) << c.dos;
            };
            for (int round = 0; round < 2; ++round)
                for (const Case& c : before) check(c);
            if (age != Age::Now) {
                const auto& known = CurrentMachine().process.knownDirectories;
                EXPECT_EQ(known.count({static_cast<uint64_t>(rootInfo.st_dev), static_cast<uint64_t>(rootInfo.st_ino)}), 1u)
                    << "what was learnt of C:\\ is kept";
            }
            std::filesystem::remove_all(root + "/Other/Target");
            tm.WriteFile("top/Other/Target", "");
            tm.WriteFile("top/New.pas", "");
            for (const Case& c : after) check(c);
        });
    }
}

TEST(DosNames, NewFilesGetALowerCaseLastComponent) {
    TestMachine tm;
    tm.MakeDirectory("Out");
    Mapped created = Map(tm, "OUT\\DEMO.LST", true);
    EXPECT_EQ(created.path, "/Out/demo.lst");
    EXPECT_FALSE(created.exists);
    Mapped looked = Map(tm, "OUT\\DEMO.LST", false);
    EXPECT_EQ(looked.path, "/Out/DEMO.LST");
    EXPECT_FALSE(looked.exists);

    tm.Run([] {
        TextFile out;
        ASSERT_EQ(out.TryCreate("OUT\\DEMO.LST"), 0);
        out.Write("x");
        EXPECT_EQ(out.TryClose(), 0);
    });
    EXPECT_EQ(tm.ReadFile("Out/demo.lst"), "x");
}

TEST(DosNames, NamesThatCannotBeMapped) {
    TestMachine tm;
    tm.WriteFile("file.txt", "");
    for (const char* name : {"A:X.PAS", "D:\\X.PAS", "b:", "NOSUCH\\X.PAS", "FILE.TXT\\X", ""}) {
        EXPECT_FALSE(Map(tm, name).mapped) << name;
    }
    EXPECT_FALSE(Map(tm, std::string_view("A\0B", 3)).mapped);
}

TEST(DosNames, RelativeNamesFollowTheCurrentDirectoryAbsoluteOnesTheRoot) {
    TestMachine tm;
    tm.MakeDirectory("work");
    tm.setup.currentDirectory = tm.Directory() + "/work";
    EXPECT_EQ(Map(tm, "X.PAS", true).path, "/work/x.pas");
    EXPECT_EQ(Map(tm, "C:X.PAS", true).path, "/work/x.pas");
    EXPECT_EQ(Map(tm, "C:\\X.PAS", true).path, "/x.pas");
    EXPECT_EQ(Map(tm, "..\\X.PAS", true).path, "/x.pas");
}

TEST(DosNames, DevicesInAnyDirectoryWithAnyExtension) {
    TestMachine tm;
    tm.MakeDirectory("sub");
    struct Case {
        const char* name;
        DeviceKind device;
        const char* path; // for a device: its host file
    };
    const Case cases[] = {
        {"NUL", DeviceKind::Null, "/dev/null"},
        {"nul.pas", DeviceKind::Null, "/dev/null"},
        {"C:\\SUB\\NUL", DeviceKind::Null, "/dev/null"},
        {"CON", DeviceKind::Console, ""},
        {"con:", DeviceKind::Console, ""},
        {"PRN", DeviceKind::Printer, "/dev/lp0"},
        {"PRN:", DeviceKind::Printer, "/dev/lp0"},
        {"sub\\prn.lst", DeviceKind::Printer, "/dev/lp0"},
        {"LPT1", DeviceKind::Printer, "/dev/lp0"},
        {"Lpt2:", DeviceKind::Printer, "/dev/lp1"},
        {"LPT3.TXT", DeviceKind::Printer, "/dev/lp2"},
        {"AUX", DeviceKind::Serial, "/dev/ttyS0"},
        {"COM1", DeviceKind::Serial, "/dev/ttyS0"},
        {"COM4:", DeviceKind::Serial, "/dev/ttyS3"},
        // Not devices: plain files.
        {"NULL", DeviceKind::None, "/NULL"},
        {"LPT4", DeviceKind::None, "/LPT4"},
        {"COM5", DeviceKind::None, "/COM5"},
        {"CONFIG.SYS", DeviceKind::None, "/CONFIG.SYS"},
        {"PRNX", DeviceKind::None, "/PRNX"},
    };
    for (const Case& c : cases) {
        Mapped m = Map(tm, c.name);
        ASSERT_TRUE(m.mapped) << c.name;
        EXPECT_EQ(m.device, c.device) << c.name;
        EXPECT_EQ(m.path, c.path) << c.name;
    }
    // As on DOS, a device is only there in a directory that exists.
    EXPECT_FALSE(Map(tm, "NOSUCH\\NUL").mapped);
}

TEST(DosNames, BytesOutsideAsciiAreMatchedByteForByte) {
    TestMachine tm;
    tm.WriteFile("caf\x82.pas", "");
    Mapped same = Map(tm, "CAF\x82.PAS");
    EXPECT_TRUE(same.exists);
    EXPECT_EQ(same.path, "/caf\x82.pas");
    Mapped other = Map(tm, "CAF\x90.PAS", true); // no case folding outside ASCII
    EXPECT_FALSE(other.exists);
    EXPECT_EQ(other.path, "/caf\x90.pas");
    Mapped high = Map(tm, "\xff\xfe\x01.x", true);
    EXPECT_TRUE(high.mapped);
}

TEST(DosNames, ADirectoryIsNeverOpenedAsAFile) {
    TestMachine tm;
    tm.MakeDirectory("Sub");
    tm.Run([] {
        TextFile text;
        EXPECT_EQ(text.TryOpenRead("SUB"), kAccessDenied);
        EXPECT_EQ(text.TryOpenRead("C:\\"), kAccessDenied);
        EXPECT_EQ(text.TryCreate("sub\\"), kAccessDenied);
        EXPECT_EQ(text.TryCreate("C:"), kAccessDenied);
        EXPECT_FALSE(text.IsOpen());
        RecordFile records;
        EXPECT_EQ(records.TryOpen("Sub", 1), kAccessDenied);
        EXPECT_EQ(records.TryCreate("SUB\\.", 1), kAccessDenied);
    });
    EXPECT_TRUE(tm.FileExists("Sub"));
}

TEST(DosNames, MissingFilesAndPathsGiveTheirErrors) {
    TestMachine tm;
    tm.Run([] {
        TextFile text;
        EXPECT_EQ(text.TryOpenRead("NOSUCH.PAS"), kFileNotFound);
        EXPECT_EQ(text.TryOpenRead("NODIR\\X.PAS"), kPathNotFound);
        EXPECT_EQ(text.TryCreate("NODIR\\X.PAS"), kPathNotFound);
        EXPECT_EQ(text.TryOpenRead("D:X.PAS"), kPathNotFound);
        RecordFile records;
        EXPECT_EQ(records.TryOpen("TAV.PRN", 51), kFileNotFound);
    });
}

} // namespace
} // namespace platform
