/*
 * Passes the arguments, without the program's name, to Run and returns its exit status.
 */
#include "tavprint/tavprint.h"

int main(int argc, char** argv) { return tavprint::Run(std::vector<std::string>(argv + 1, argv + argc)); }
