// tavprint: renders a listing that tav wrote earlier (its printer byte stream) to a PDF, to
// the terminal or to a CUPS printer, through the printer emulation.
#pragma once

#include <string>
#include <vector>

namespace tavprint {

// Runs the program on its arguments (argv[1..]); returns the exit code: 0 done, 1 failure,
// 2 bad usage. Messages go to standard error, the terminal text to standard output.
int Run(const std::vector<std::string>& arguments);

// Where TAV.PRN is found, as tav finds it: the current directory, each directory of PATH,
// the shipped data directory, the root; the name matched without regard to case. Empty when
// there is none.
std::string FindSettingsFile();

} // namespace tavprint
