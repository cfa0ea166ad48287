// The file's and the print's date and time texts, and the identification line.
#pragma once

#include "base/short_string.h"

struct Lister;

void StampFile(Lister& lister, const ShortString& name);
void ReadIdentification(Lister& lister);
ShortString TodayText();
ShortString NowText();
ShortString LongDateText(int day, int month, int year);
ShortString ShortDateText(int day, int month, int year);
ShortString Time12Text(int hour, int minute, int second);
ShortString Time24Text(int hour, int minute, int second);
