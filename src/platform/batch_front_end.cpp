#include "platform/batch_front_end.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/write_all.h"

namespace platform {

bool BatchFrontEnd::FetchKeys(Machine& machine, bool wait) {
    if (wait && showAtWaits_) {
        std::string screen = ScreenLog(machine, utf8_);
        if (screen != lastShown_) {
            WriteLog(screen);
            lastShown_ = std::move(screen);
        }
    }
    const size_t before = machine.pc.keyboard.size();
    // A Ctrl-Break (SIGINT) that arrives while waiting ends the wait; one already pending
    // does not, or a program with the break check off would spin here.
    const bool breakBefore = machine.pc.breakPending;
    while (!machine.link.inputEnded && machine.pc.keyboard.size() == before && (breakBefore || !machine.pc.breakPending)) {
        pollfd p{inputFd_, POLLIN, 0};
        int ready = poll(&p, 1, wait ? -1 : 0);
        if (ready < 0) {
            if (errno == EINTR) {
                if (!wait) break;
                continue; // a signal (Ctrl-Break is looked at by the loop)
            }
            machine.link.inputEnded = true;
            break;
        }
        if (ready == 0) break; // only looking, and nothing is there
        char buffer[4096];
        ssize_t n = read(inputFd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (!wait) break;
            continue;
        }
        if (n <= 0) {
            machine.link.inputEnded = true; // end of input, or it cannot be read
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const auto byte = static_cast<uint8_t>(buffer[i]);
            if (byte == '\n' && afterCr_) {
                afterCr_ = false;
                continue;
            }
            afterCr_ = byte == '\r';
            machine.pc.keyboard.push_back(byte == '\n' ? 13 : byte);
        }
        if (!wait) break;
    }
    return machine.pc.keyboard.size() > before || !machine.link.inputEnded;
}

std::string BatchFrontEnd::ScreenLog(const Machine& machine, bool utf8) {
    // Each row without its trailing blanks and characters 0, up to the last row that holds
    // anything.
    std::string log;
    log.reserve(25 * (80 * 3 + 1));
    size_t used = 0;
    for (int row = 1; row <= 25; ++row) {
        const std::string_view cells(reinterpret_cast<const char*>(machine.pc.video) + (row - 1) * 160, 160);
        char text[80];
        int length = 0;
        for (int column = 0; column < 80; ++column) {
            text[column] = cells[static_cast<size_t>(column) * 2];
            if (text[column] != ' ' && text[column] != '\0') length = column + 1;
        }
        AppendCp437ToHost(log, std::string_view(text, static_cast<size_t>(length)), utf8);
        log += '\n';
        if (length > 0) used = log.size();
    }
    log.resize(used);
    return log;
}

void BatchFrontEnd::Finish(const Machine& machine) {
    if (finished_) return;
    finished_ = true;
    WriteLog(ScreenLog(machine, utf8_));
}

void BatchFrontEnd::WriteLog(const std::string& log) {
    WriteAll(logFd_, log); // a failure means standard error is gone: nothing else to tell
}

} // namespace platform
