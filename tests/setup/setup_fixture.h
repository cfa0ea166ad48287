// Runs pieces of the run set-up on a test machine with the banner on the screen, with a
// Lister built by hand, so a test sees the flags, the texts, the screen and the exit code.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utime.h>
#include <vector>

#include "lister/console/screen.h"
#include "lister/lister.h"
#include "platform/test_machine.h"

// Hands the answers over one key at a time, only when the program waits for a key, so a
// look at the keyboard (the Esc poll) never sees them. No answer left: the input has ended.
class AnswerFeeder : public platform::FrontEnd {
public:
    explicit AnswerFeeder(std::string keys) : keys_(std::move(keys)) {}
    void Refresh(const platform::Machine&, bool) override {}
    bool FetchKeys(platform::Machine& machine, bool wait) override {
        if (!wait) return true;
        if (next_ >= keys_.size()) return false;
        machine.pc.keyboard.push_back(static_cast<uint8_t>(keys_[next_++]));
        return true;
    }
    void Bell() override {}
    void Finish(const platform::Machine&) override {}

private:
    std::string keys_;
    size_t next_ = 0;
};

class SetUpTest : public ::testing::Test {
protected:
    platform::testing::TestMachine tm;
    std::unique_ptr<Lister> lister = std::make_unique<Lister>();
    bool reachedEnd = false; // the body returned instead of ending the run
    std::string answers;     // keys typed when asked for (tm.Type: typed ahead)

    // Runs body after the console start and the banner; returns the exit code.
    int Run(const std::function<void(Lister&)>& body) {
        reachedEnd = false;
        lister = std::make_unique<Lister>();
        AnswerFeeder feeder(answers);
        return tm.Run([&] {
            platform::CurrentMachine().link.frontEnd = &feeder;
            ConsoleStart(lister->screen);
            HideCursor();
            SetUpScreen(lister->screen);
            body(*lister);
            reachedEnd = true;
        });
    }

    // The text of the screen from a row and column on, as long as expected.
    std::string At(int row, int column, size_t length) {
        std::string text = tm.Last().RowText(row);
        return text.substr(static_cast<size_t>(column - 1), length);
    }
    void ExpectAt(int row, int column, const std::string& text) {
        EXPECT_EQ(At(row, column, text.size()), text) << "row " << row << ", column " << column;
    }
    // A centred message: starts at column 41 - (length div 2).
    void ExpectCentred(int row, const std::string& text) {
        ExpectAt(row, 41 - static_cast<int>(text.size() / 2), text);
    }
    // Columns 12 to 69 of a row are blank.
    void ExpectBlank(int row) { EXPECT_EQ(At(row, 12, 58), std::string(58, ' ')) << "row " << row; }

    // A TAV.PRN of the current layout: no codes but the ones given, and a page control.
    void WriteSettings(uint8_t pageControl, const std::string& underlineStart = "",
                       const std::string& underlineStop = "", const std::string& afterPrinting = "") {
        std::string bytes(51, '\0');
        auto put = [&](int index, const std::string& codes) {
            bytes[static_cast<size_t>(index * 8)] = static_cast<char>(codes.size());
            for (size_t i = 0; i < codes.size(); ++i) bytes[static_cast<size_t>(index * 8) + 1 + i] = codes[i];
        };
        put(0, underlineStart);
        put(1, underlineStop);
        put(5, afterPrinting);
        bytes[48] = static_cast<char>(pageControl);
        bytes[49] = 79;
        bytes[50] = 95;
        tm.WriteFile("TAV.PRN", bytes);
    }

    // Gives a file of the test directory a modification time in local time.
    void SetStamp(const std::string& relativePath, int year, int month, int day, int hour, int minute,
                  int second) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        utimbuf times{};
        times.actime = times.modtime = std::mktime(&local);
        ASSERT_EQ(utime((tm.Directory() + "/" + relativePath).c_str(), &times), 0);
    }

    std::vector<uint16_t> ToneFrequencies() {
        std::vector<uint16_t> result;
        for (const platform::Tone& tone : tm.Recorded().tones) result.push_back(tone.frequency);
        return result;
    }
};
