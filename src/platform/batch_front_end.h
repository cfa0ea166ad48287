// The front end without a terminal (a script, CI): nothing is drawn; keys are the bytes of
// standard input, a line end (LF, CR or CR LF) counting as one Enter; at the end the text of
// the last screen goes to standard error.
#pragma once

#include "platform/machine.h"

namespace platform {

class BatchFrontEnd : public FrontEnd {
public:
    // inputFd and logFd are standard input and standard error unless a test names others.
    explicit BatchFrontEnd(int inputFd = 0, int logFd = 2, bool utf8 = true)
        : inputFd_(inputFd), logFd_(logFd), utf8_(utf8) {}

    void Refresh(const Machine&, bool) override {}
    bool FetchKeys(Machine& machine, bool wait) override;
    void Bell() override {}
    void Finish(const Machine& machine) override;

    // The last screen as text for the log: the rows with trailing blanks cut, trailing
    // empty rows left out, each row ended by a line feed.
    static std::string ScreenLog(const Machine& machine, bool utf8);

private:
    int inputFd_, logFd_;
    bool utf8_;
    bool afterCr_ = false; // a LF right after a CR is the same line end
    bool finished_ = false;
};

} // namespace platform
