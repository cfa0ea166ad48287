#include "platform/batch_front_end.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// A pipe standing in for standard input or standard error.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        CloseWrite();
        close(fds[0]);
    }
    void Send(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    void CloseWrite() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    std::string ReadAll() {
        CloseWrite();
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    int fds[2] = {-1, -1};
};

std::vector<uint8_t> Keys(const Machine& m) { return {m.pc.keyboard.begin(), m.pc.keyboard.end()}; }

TEST(BatchFrontEnd, LineEndsAreEnterAndTheEndOfInputIsReported) {
    Pipe input;
    BatchFrontEnd front(input.fds[0], -1);
    Machine m;
    input.Send("ab\r\ncd\n\re\x1b");
    input.CloseWrite();
    while (front.FetchKeys(m, true)) {
    }
    EXPECT_EQ(Keys(m), (std::vector<uint8_t>{'a', 'b', 13, 'c', 'd', 13, 13, 'e', 27}));
    EXPECT_TRUE(m.link.inputEnded);
    EXPECT_FALSE(front.FetchKeys(m, false));
}

TEST(BatchFrontEnd, LookingNeverWaitsAndCrLfSplitAcrossReadsIsOneEnter) {
    Pipe input;
    BatchFrontEnd front(input.fds[0], -1);
    Machine m;
    EXPECT_TRUE(front.FetchKeys(m, false)) << "nothing there yet, but keys may still come";
    EXPECT_TRUE(m.pc.keyboard.empty());
    EXPECT_FALSE(m.link.inputEnded);
    input.Send("x\r");
    EXPECT_TRUE(front.FetchKeys(m, false));
    input.Send("\ny");
    EXPECT_TRUE(front.FetchKeys(m, true));
    EXPECT_EQ(Keys(m), (std::vector<uint8_t>{'x', 13, 'y'}));
}

TEST(BatchFrontEnd, APendingBreakDoesNotCutAWaitShort) {
    // With the break check off a Ctrl-Break stays pending; waiting for a key must still wait
    // for one instead of coming back empty at once (the caller would spin).
    Pipe input;
    BatchFrontEnd front(input.fds[0], -1);
    Machine m;
    m.pc.breakPending = true;
    input.Send("k");
    EXPECT_TRUE(front.FetchKeys(m, true));
    EXPECT_EQ(Keys(m), std::vector<uint8_t>{'k'});
}

TEST(BatchFrontEnd, FinishWritesTheLastScreenAsText) {
    for (bool utf8 : {true, false}) {
        Pipe log;
        BatchFrontEnd front(-1, log.fds[1], utf8);
        Machine m;
        const std::string top = "\xc9\xcd\xbb";
        for (size_t i = 0; i < top.size(); ++i) m.pc.video[(80 * 1 + 4 + i) * 2] = static_cast<uint8_t>(top[i]);
        m.pc.video[(80 * 3 + 0) * 2] = 0x0A; // a screen symbol, not a line end
        m.pc.video[(80 * 3 + 1) * 2] = 'z';
        front.Finish(m);
        front.Finish(m); // once only
        EXPECT_EQ(log.ReadAll(), utf8 ? "\n    ╔═╗\n\n◙z\n" : "\n    +-+\n\n?z\n");
    }
}

// A terminal that cannot place its cursor gets the screen as text at every wait for a key
// (once for each new screen), so the question asked is there to read.
TEST(BatchFrontEnd, OnADumbTerminalTheScreenIsShownAtEveryWaitForAKey) {
    Pipe input, log;
    BatchFrontEnd front(input.fds[0], log.fds[1], true);
    front.ShowScreenAtKeyWaits();
    Machine m;
    auto show = [&](const char* text) {
        for (size_t i = 0; text[i]; ++i) m.pc.video[(80 * 2 + i) * 2] = static_cast<uint8_t>(text[i]);
    };
    show("Continue? ");
    EXPECT_TRUE(front.FetchKeys(m, false)) << "a look only: nothing shown";
    input.Send("y");
    EXPECT_TRUE(front.FetchKeys(m, true));
    input.Send("\n");
    EXPECT_TRUE(front.FetchKeys(m, true)); // the same screen: not shown again
    show("Done.     ");
    front.Finish(m);
    EXPECT_EQ(log.ReadAll(), "\n\nContinue?\n\n\nDone.\n");
    EXPECT_EQ(Keys(m), (std::vector<uint8_t>{'y', 13}));
}

} // namespace
} // namespace platform
