// The run set-up: settings, command line, and the questions the command line left open.
#pragma once

struct Lister;

void RunSetUp(Lister& lister);
void AskForFile(Lister& lister);
void PromptForFile(Lister& lister);
void CheckFile(Lister& lister);
void ShowFileFound(Lister& lister);
void ReportMissingFile(Lister& lister);
bool ConfirmFile(Lister& lister);
void AskOptions(Lister& lister);
int ShowSummary(Lister& lister); // the row of its last line
bool ConfirmSummary(Lister& lister);
