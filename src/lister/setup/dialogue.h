// The run set-up: settings, command line, and the questions the command line left open.
#pragma once

#include <cstdint>

#include "common/settings/printer_settings.h"
#include "lister/console/ending.h"
#include "lister/run/list_options.h"
#include "lister/setup/setup_flags.h"

namespace lister {

// What the questions work on: the options, texts and flags they settle, the printer's page
// control they read (F is offered only where pages end with a form feed), and the ending, as
// Esc or Ctrl-C stops the run wherever a question waits. The screen is the ending's.
struct Dialogue {
    ListOptions& options;
    SetupTexts& texts;
    SetupFlags& flags;
    uint8_t pageControl;
    RunEnd end;
};

// The settings are loaded first: the command line and the questions read their page control.
/// Loads the printer settings, reads the command line, asks what it left open; Esc or a bad command line ends the run.
void RunSetUp(common::LoadedSettings& printer, uint8_t reservedLines, ListOptions& options, SetupTexts& texts,
              SetupFlags& flags, const RunEnd& end);
/// Asks for the file until one is found and confirmed; can end the run (Esc).
void AskForFile(Dialogue& dialogue);
/// Reads the name of the file to list; ends the run on Esc.
void PromptForFile(Dialogue& dialogue);
/// Looks for the file to list and stamps it: texts and flags; can end the run.
void CheckFile(Dialogue& dialogue);
/// Shows the file found; changes only the screen.
void ShowFileFound(const Dialogue& dialogue);
/// Says the file is missing; ends a batch run.
void ReportMissingFile(Dialogue& dialogue);
/// Whether the file is the one wanted; can end the run (Esc).
bool ConfirmFile(Dialogue& dialogue);
/// Asks for the option letters: options; can end the run (Esc).
void AskOptions(Dialogue& dialogue);
/// Shows what the run will do: the row of its last line; changes only the screen.
int ShowSummary(const Dialogue& dialogue);
/// Whether the run is to go ahead; can end the run (Esc).
bool ConfirmSummary(Dialogue& dialogue);

} // namespace lister
