// What `tav --help` says.
#include "lister/lister.h"

namespace lister {

// Holds the program's name and its help text as constant data, with no logic of its own. The
// adjacent literals join into one string, so each line needs its own \n, and a comma between two
// of them would start another initializer. The wording has to follow the code elsewhere: a missing
// TAV.WDS ends the run while a missing TAV.ID only leaves the identification empty, so only the
// latter is marked optional. Likewise F is dropped by ApplyListOptions unless the printer settings
// end pages by form feed. In the quoting example the single quotes are for the shell, so that the
// double quotes reach the program.
const common::ProgramUsage ListerUsage{"tav",
                                       "Usage: tav [FILE [LETTERS] [\"OUTPUT\"] [BAT]]\n"
                                       "       tav --help | -h | --version\n"
                                       "\n"
                                       "Lists a Pascal source with its include files, on an 80 x 25 screen that shows\n"
                                       "the progress. What the command line leaves open is asked for.\n"
                                       "\n"
                                       "  FILE      the source; .PAS is added to a name without an extension\n"
                                       "  LETTERS   the options, in one word:\n"
                                       "              L  number the lines\n"
                                       "              M  mark the key words\n"
                                       "              X  cross-reference the identifiers\n"
                                       "              P  leave the key words plain\n"
                                       "              F  feed out a blank page first (pages ended by form feeds)\n"
                                       "              V  plain text: no inclusions, marks, numbers or cross-reference\n"
                                       "  \"OUTPUT\"  where the listing goes, in double quotes (PRN when not given):\n"
                                       "            a file, PRN, LPT1 to LPT3, CON or NUL. Quote it for the shell:\n"
                                       "              tav prog lmx '\"prog.lst\"' bat\n"
                                       "  BAT       a batch run: nothing is asked, and the exit code is 1 when the\n"
                                       "            listing cannot be made\n"
                                       "\n"
                                       "Esc stops a listing after the line in progress.\n"
                                       "\n"
                                       "Data files are looked for in the current directory, then in each directory of\n"
                                       "PATH, then in %DATA%:\n"
                                       "  TAV.PRN   the printer's codes, needed for M and X (edit it with tavinst)\n"
                                       "  TAV.WDS   the key words\n"
                                       "  TAV.HDR   page header commands (optional)\n"
                                       "  TAV.ID    the identification line of the header (optional)\n"};

} // namespace lister
