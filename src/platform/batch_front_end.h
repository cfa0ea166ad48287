// The front end without a terminal (a script, CI): nothing is drawn; keys are the bytes of
// standard input, a line end (LF, CR or CR LF) counting as one Enter; at the end the text of
// the last screen goes to standard error. On a terminal without cursor addressing it also
// shows the screen as text whenever the program waits for a key.
#pragma once

#include "platform/machine.h"

namespace platform {

class BatchFrontEnd : public FrontEnd {
public:
    // inputFd and logFd are standard input and standard error unless a test names others.
    explicit BatchFrontEnd(int inputFd = 0, int logFd = 2, bool utf8 = true)
        : inputFd_(inputFd), logFd_(logFd), utf8_(utf8) {}

    // For a terminal that cannot place its cursor: the screen's text is written as plain
    // lines before every wait for a key (when it changed), so that questions can be read.
    void ShowScreenAtKeyWaits() { showAtWaits_ = true; }

    void Refresh(const Machine&, bool) override {}
    bool FetchKeys(Machine& machine, bool wait) override;
    void Bell() override {}
    bool Watched() const override { return false; }
    void Finish(const Machine& machine) override;

    // The last screen as text for the log: the rows with trailing blanks cut, trailing
    // empty rows left out, each row ended by a line feed.
    static std::string ScreenLog(const Machine& machine, bool utf8);

private:
    void WriteLog(const std::string& text);

    int inputFd_, logFd_;
    bool utf8_;
    bool afterCr_ = false; // a LF right after a CR is the same line end
    bool finished_ = false;
    bool showAtWaits_ = false;
    std::string lastShown_; // the screen text written at the last wait
};

} // namespace platform
