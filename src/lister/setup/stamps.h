// The file's and the print's date and time texts, and the identification line.
#pragma once

#include "base/short_string.h"
#include "lister/console/ending.h"

/// Sets the file's date and time texts from its stamp; Esc while a pipe waits ends the run,
/// as does a read error.
void StampFile(const ShortString& name, ShortString& fileDate, ShortString& fileTime, const RunEnd& end);
/// Sets the identification text from TAV.ID when there is one (else empty); a read error ends the run.
void ReadIdentification(ShortString& identification);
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
