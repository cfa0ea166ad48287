// Running a program on a machine built from the host: the arguments, the environment, the
// adapter (monochrome when NO_COLOR is set), the shipped data directory, signals, and the
// front end: the terminal when standard input is one, otherwise the batch front end (keys
// from standard input, the last screen's text on standard error at the end).
#pragma once

#include "platform/rendered_output.h"

namespace platform {

int RunMain(int argc, char** argv, void (*program)());
// The same, with listings rendered to PDF, print jobs and the terminal by renderers.
int RunMain(int argc, char** argv, void (*program)(), const OutputRenderers* renderers);

} // namespace platform
