// The Unix habit of answering --help, -h and --version without starting the program: the
// text goes to standard output and no screen is touched.
#pragma once

#include <string>

namespace common {

struct ProgramUsage {
    const char* name;    // the program's command name
    std::string text;    // the usage, "%DATA%" standing for the shipped data directory
};

// When the only argument asks for the usage or the version, prints it and returns exit
// code 0 (1 when standard output cannot be written); otherwise returns -1.
int AnswerUsageRequest(int argc, char** argv, const ProgramUsage& usage);

} // namespace common
