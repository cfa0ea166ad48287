// What only tests use of a machine: choices made before a run (a virtual clock, a fixed date,
// a heap limit, a Ctrl-Break after some keys) and what the run recorded for them to check.
// A machine of a real run has no hooks; the test machine gives each of its machines one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform {

struct Tone {
    uint16_t frequency;  // hertz
    uint64_t startMs;    // on the machine's clock
    uint64_t durationMs; // 0 while it still sounds
};

struct PortWrite {
    uint16_t port;
    uint8_t value;
};

struct TestOptions {
    bool virtualClock = false; // waits advance the clock, nothing sleeps
    uint64_t startMs = 0;      // the clock's start
    // The wall-clock date and time the machine reports instead of the host's.
    bool fixedDateTime = false;
    int year = 2026, month = 12, day = 21, hour = 14, minute = 5, second = 0, hundredths = 0;
    bool recordPortWrites = false;
    bool recordConsole = false;
    size_t heapLimit = 0;                   // bytes TakeHeap grants in all; 0: what the host gives
    uint64_t breakAfterKeys = ~uint64_t{0}; // a Ctrl-Break is raised once that many keys were read
};

struct TestHooks {
    TestOptions options;
    std::vector<PortWrite> portWrites; // with recordPortWrites
    std::string consoleLog;            // with recordConsole: all the console wrote at the cursor
    std::vector<Tone> tones;           // every tone, with its time on the machine's clock
    uint64_t keysRead = 0;             // bytes handed out by ReadKey
    uint64_t sleptMs = 0;              // real time spent in Delay
};

} // namespace platform
