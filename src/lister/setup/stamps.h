// The file's and the print's date and time texts, and the identification line.
#pragma once

#include "base/short_string.h"
#include "lister/console/ending.h"

namespace lister {

/// Sets the file's date and time texts from its stamp; Esc while a pipe waits, or a read error, ends the run.
void StampFile(const base::ShortString& name, base::ShortString& fileDate, base::ShortString& fileTime,
               const RunEnd& end);
/// Sets the identification text from TAV.ID when there is one (else empty); a read error ends the run.
void ReadIdentification(base::ShortString& identification);
/// Today's date as text (month/day/two-digit year); changes nothing.
base::ShortString TodayText();
/// The time as text (24-hour clock, rounded to the minute); changes nothing.
base::ShortString NowText();
/// The date with the month's name ("Dec. 21, 2026"); pure.
base::ShortString LongDateText(int day, int month, int year);
/// The date as month/day/two-digit year; pure.
base::ShortString ShortDateText(int day, int month, int year);
/// The time on the 12-hour clock with " am" or " pm", rounded to the minute; pure.
base::ShortString Time12Text(int hour, int minute, int second);
/// The time on the 24-hour clock, rounded to the minute; pure.
base::ShortString Time24Text(int hour, int minute, int second);

} // namespace lister
