// Writing to a pipe that takes its data slowly or not at all: the machine's screen and
// keyboard are served meanwhile, and Ctrl-Break ends a write that can never finish.
#include "platform/output_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/machine.h"
#include "platform/test_machine.h"

namespace platform {
namespace {

// Counts what the waiting write asks of the front end; a Ctrl-Break after some looks.
struct CountingFrontEnd : FrontEnd {
    int refreshes = 0, looks = 0;
    int breakAfterLooks = -1;
    void Refresh(const Machine&, bool) override { ++refreshes; }
    bool FetchKeys(Machine& machine, bool wait) override {
        EXPECT_FALSE(wait) << "a waiting output only looks at the keyboard";
        if (++looks == breakAfterLooks) machine.pc.breakPending = true;
        if (looks == 2) machine.pc.keyboard.push_back(27);
        return true;
    }
    void Bell() override {}
    void Finish(const Machine&) override {}
};

struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

TEST(OutputWait, ASlowReaderGetsEverythingWhileTheMachineIsServed) {
    Pipe pipe;
    const std::string data(300 * 1024, 'x'); // several times what a pipe holds
    std::string got;
    std::thread reader([&] {
        char buffer[8192];
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(got.size() < 128 * 1024 ? 20 : 0));
            ssize_t n = ::read(pipe.fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
    });
    Machine machine;
    CountingFrontEnd front;
    machine.link.frontEnd = &front;
    int result = -1;
    EXPECT_EQ(RunProgram(machine, [&] { result = WriteKeepingUp(pipe.fds[1], data.data(), data.size()); }), 0);
    ::close(pipe.fds[1]);
    pipe.fds[1] = -1;
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(got, data);
    EXPECT_GT(front.refreshes, 0);
    EXPECT_GT(front.looks, 1);
    ASSERT_FALSE(machine.pc.keyboard.empty()) << "a key typed while the output waited is in the buffer";
    EXPECT_EQ(machine.pc.keyboard.front(), 27);
}

// A machine whose user presses Ctrl-Break at the front end's fifth look, with the break
// check on and the console recorded.
struct BreakingMachine {
    Machine machine;
    CountingFrontEnd front;
    BreakingMachine() {
        front.breakAfterLooks = 5;
        machine.link.frontEnd = &front;
        machine.pc.breakCheck = true;
        testing::Hooks(machine).options.recordConsole = true;
    }
};

TEST(OutputWait, CtrlBreakEndsAWriteThatNeverFinishes) {
    Pipe pipe; // nobody reads: the write can never finish
    const std::string data(300 * 1024, 'x');
    BreakingMachine breaking;
    Machine& machine = breaking.machine;
    bool returned = false;
    EXPECT_EQ(RunProgram(machine,
                         [&] {
                             WriteKeepingUp(pipe.fds[1], data.data(), data.size());
                             returned = true;
                         }),
              255);
    EXPECT_FALSE(returned);
    EXPECT_EQ(testing::Hooks(machine).consoleLog, "^C\r\n");
}

// A program that ends while its output is stalled writes what is left on the way out; a
// Ctrl-Break then gives that up instead of ending the program a second time.
TEST(OutputWait, CtrlBreakGivesUpTheLastWriteOfAnEndingProgram) {
    Pipe pipe;
    const std::string data(300 * 1024, 'x');
    BreakingMachine breaking;
    Machine& machine = breaking.machine;
    int result = 0;
    struct FlushOnTheWayOut {
        int fd;
        const std::string& data;
        int& result;
        ~FlushOnTheWayOut() { result = WriteKeepingUp(fd, data.data(), data.size()); }
    };
    EXPECT_EQ(RunProgram(machine,
                         [&] {
                             FlushOnTheWayOut output{pipe.fds[1], data, result};
                             EndProgram(1);
                         }),
              1);
    EXPECT_EQ(result, EIO);
    EXPECT_EQ(testing::Hooks(machine).consoleLog, "");
}

TEST(OutputWait, AnErrorOfTheOutputIsReturned) {
    std::signal(SIGPIPE, SIG_IGN); // as the programs have it: the error, not the signal
    Pipe pipe;
    ::close(pipe.fds[0]);
    pipe.fds[0] = -1;
    Machine machine;
    int result = 0;
    RunProgram(machine, [&] { result = WriteKeepingUp(pipe.fds[1], "abc", 3); });
    EXPECT_EQ(result, EPIPE);
}

} // namespace
} // namespace platform
