// Writing a whole buffer: every byte arrives, in order, through short writes and writes cut
// off by a signal; a failure gives the write's errno.
#include "platform/write_all.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace platform {
namespace {

std::atomic<int> interruptions{0};
void CountInterruption(int) { ++interruptions; }

// A pipe holds far less than the buffer, the reader is slow, and a timer signal without
// SA_RESTART keeps cutting the writer's waits short: writes come back short or with EINTR.
TEST(WriteAll, EveryByteArrivesThroughShortAndInterruptedWrites) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);

    struct sigaction action {}, previous {};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);

    std::string got;
    std::thread reader([&] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr); // the signals are for the writer
        char buffer[3000];
        for (;;) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
    });
    itimerval every{{0, 500}, {0, 500}};
    setitimer(ITIMER_REAL, &every, nullptr);
    const int result = WriteAll(fds[1], data);
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    sigaction(SIGALRM, &previous, nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_GT(interruptions.load(), 0) << "the writes were interrupted";
    EXPECT_TRUE(got == data) << got.size() << " of " << data.size() << " bytes, or not in order";
}

TEST(WriteAll, AFailureGivesTheErrno) {
    std::signal(SIGPIPE, SIG_IGN); // as the programs have it: the error, not the signal
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    EXPECT_EQ(WriteAll(fds[1], "abc"), EPIPE) << "nobody reads";
    ::close(fds[1]);
    EXPECT_EQ(WriteAll(fds[1], "abc"), EBADF) << "closed";
    EXPECT_EQ(WriteAll(-1, ""), 0) << "nothing to write tries nothing";
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full >= 0) {
        EXPECT_EQ(WriteAll(full, "abc"), ENOSPC);
        ::close(full);
    }
}

} // namespace
} // namespace platform
