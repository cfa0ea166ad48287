// The file's and the print's date and time texts, and the identification line.
#pragma once

#include "base/short_string.h"
#include "lister/console/ending.h"

/// Sets the file's date and time texts from its stamp; Esc while a pipe waits, or a read error, ends the run.
void StampFile(const ShortString& name, ShortString& fileDate, ShortString& fileTime, const RunEnd& end);
/// Sets the identification text from TAV.ID when there is one (else empty); a read error ends the run.
void ReadIdentification(ShortString& identification);
/// Today's date as text (month/day/two-digit year); changes nothing.
ShortString TodayText();
/// The time as text (24-hour clock, rounded to the minute); changes nothing.
ShortString NowText();
/// The date with the month's name ("Dec. 21, 2026"); pure.
ShortString LongDateText(int day, int month, int year);
/// The date as month/day/two-digit year; pure.
ShortString ShortDateText(int day, int month, int year);
/// The time on the 12-hour clock with " am" or " pm", rounded to the minute; pure.
ShortString Time12Text(int hour, int minute, int second);
/// The time on the 24-hour clock, rounded to the minute; pure.
ShortString Time24Text(int hour, int minute, int second);
