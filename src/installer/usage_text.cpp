// What `tavinst --help` says.
#include "installer/installer.h"

namespace installer {

// The adjacent literals join into one string, so each output line needs its own \n. The search
// order and the rule for saving are spelled out here as plain text and must be changed by hand
// when that behaviour changes.
const common::ProgramUsage InstallerUsage{
    "tavinst",
    "Usage: tavinst\n"
    "       tavinst --help | -h | --version\n"
    "\n"
    "Shows and edits the printer settings that tav reads from TAV.PRN: the codes for\n"
    "underline on and off, pica, elite, before and after printing, the page control\n"
    "and the pica and elite columns.\n"
    "\n"
    "TAV.PRN is looked for as tav looks for it: in the current directory, then in\n"
    "each directory of PATH, then in %DATA%.\n"
    "The file found is updated when it is saved. The one shipped in that last\n"
    "directory, and a file that cannot be written, are kept as they are: the\n"
    "settings are then saved in a new TAV.PRN in the current directory.\n"};

} // namespace installer
