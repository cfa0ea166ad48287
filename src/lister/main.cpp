#include "lister/lister.h"
#include "platform/host.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, ListerMain); }
