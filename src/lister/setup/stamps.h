// The file's and the print's date and time texts, and the identification line.
#pragma once

#include "base/short_string.h"

struct Lister;

/// Sets the file's date and time texts; ends the run when the file cannot be read.
void StampFile(Lister& lister, const ShortString& name);
/// Sets the identification text from TAV.ID when there is one; a read error ends the run.
void ReadIdentification(Lister& lister);
/// Today's date as text.
ShortString TodayText();
/// The time as text.
ShortString NowText();
/// Pure.
ShortString LongDateText(int day, int month, int year);
/// Pure.
ShortString ShortDateText(int day, int month, int year);
/// Pure.
ShortString Time12Text(int hour, int minute, int second);
/// Pure.
ShortString Time24Text(int hour, int minute, int second);
