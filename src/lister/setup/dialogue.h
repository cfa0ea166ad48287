// The run set-up: settings, command line, and the questions the command line left open.
#pragma once

struct Lister;

/// Loads the settings, reads the command line, asks the rest (options, texts, flags); Esc can end the run.
void RunSetUp(Lister& lister);
/// Asks for the file until one is found and confirmed; can end the run (Esc).
void AskForFile(Lister& lister);
/// Reads the name of the file to list; ends the run on Esc.
void PromptForFile(Lister& lister);
/// Looks for the file to list and stamps it: texts and flags; can end the run.
void CheckFile(Lister& lister);
/// Shows the file found; changes only the screen.
void ShowFileFound(Lister& lister);
/// Says the file is missing; ends a batch run.
void ReportMissingFile(Lister& lister);
/// Whether the file is the one wanted; can end the run (Esc).
bool ConfirmFile(Lister& lister);
/// Asks for the option letters: options; can end the run (Esc).
void AskOptions(Lister& lister);
/// Shows what the run will do; changes only the screen.
int ShowSummary(Lister& lister); // the row of its last line
/// Whether the run is to go ahead; can end the run (Esc).
bool ConfirmSummary(Lister& lister);
