// A run stopped with Esc while its source, a named pipe, waits for a writer: the output is
// open and the printer's set-up sent, the listing not yet set up. The run closes with the
// printer's reset only when L, M or X asked for the list options, and names the file as it
// was found.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "lister/lister.h"
#include "platform/machine.h"
#include "platform/test_machine.h"

using namespace lister;

namespace {

using platform::testing::TestMachine;

// Underline on and off, pica, elite, set-up "ESC @", reset "ESC E"; pages end with a form feed.
std::string SettingsFile() {
    std::string file;
    for (const char* code : {"\x1B-1", "\x1B-0", "\x1BP", "\x1BM", "\x1B@", "\x1B" "E"}) {
        file += static_cast<char>(std::char_traits<char>::length(code));
        file += code;
        file += std::string(7 - std::char_traits<char>::length(code), '\0');
    }
    return file + "\x0C\x4F\x5F";
}

std::set<std::string> Entries(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
    return names;
}

// Types Esc once the output has been opened, that is once a file appears that was not there
// when the program first looked at the keyboard; before that no key comes. Waiting for a key
// counts as the input's end.
class EscOnceTheOutputOpens : public platform::FrontEnd {
public:
    explicit EscOnceTheOutputOpens(std::string directory) : directory_(std::move(directory)) {}
    void Refresh(const platform::Machine&, bool) override {}
    bool FetchKeys(platform::Machine& machine, bool wait) override {
        if (!looked_) {
            before_ = Entries(directory_);
            looked_ = true;
        }
        if (!typed_ && Entries(directory_) != before_) {
            machine.pc.keyboard.push_back(27);
            typed_ = true;
        }
        return !wait;
    }
    void Bell() override {}
    void Finish(const platform::Machine&) override {}

private:
    std::string directory_;
    std::set<std::string> before_;
    bool looked_ = false;
    bool typed_ = false;
};

// Opens the pipe for writing once (when the run first reads it, to take its stamp) and closes
// it again; gives up after ten seconds.
void ServeOneOpen(const std::string& path) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        if (errno != ENXIO) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

struct StoppedCase {
    const char* letters;
    std::string output; // the set-up codes, then the closing codes
};

class StoppedWhileTheSourceOpens : public ::testing::TestWithParam<StoppedCase> {};

TEST_P(StoppedWhileTheSourceOpens, ClosingCodesAndName) {
    const StoppedCase& c = GetParam();
    TestMachine tm;
    tm.WriteFile("TAV.PRN", SettingsFile());
    tm.WriteFile("TAV.WDS", "BEGIN\r\nEND\r\n");
    const std::string pipe = tm.Directory() + "/src.pas";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    tm.setup.arguments = {"SRC", c.letters, "\"OUT.LST\"", "BAT"};

    EscOnceTheOutputOpens keys(tm.Directory());
    std::thread writer(ServeOneOpen, pipe);
    const int code = tm.Run([&] {
        platform::CurrentMachine().link.frontEnd = &keys;
        ListerMain();
    });
    writer.join();

    EXPECT_EQ(code, 1);
    EXPECT_EQ(tm.ReadFile("out.lst"), c.output);
    const std::string row = tm.Row(11);
    EXPECT_NE(row.find("Can't find C:SRC.PAS"), std::string::npos) << row;
    EXPECT_NE(tm.Row(18).find("That's it, then."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Letters, StoppedWhileTheSourceOpens,
                         ::testing::Values(StoppedCase{"LMX", "\x1B@\x1B" "E"}, StoppedCase{"L", "\x1B@\x1B" "E"},
                                           StoppedCase{"P", "\x1B@"}, StoppedCase{"V", "\x1B@"}));

} // namespace
