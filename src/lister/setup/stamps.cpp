// Date and time texts of the listed file and of the print, and the identification line.
#include "lister/setup/stamps.h"

#include "common/files/file_names.h"
#include "platform/dos.h"
#include "platform/dos_files.h"

namespace {

const char* const kMonthNames[12] = {"Jan.", "Feb.", "March", "April", "May",  "June",
                                     "July", "Aug.", "Sept.", "Oct.",  "Nov.", "Dec."};

// ":0" keeps the minute at two digits.
ShortString MinuteText(int minute) {
    ShortString text(minute < 10 ? ":0" : ":");
    text += NumberToText(minute, 1);
    return text;
}

} // namespace

ShortString LongDateText(int day, int month, int year) {
    ShortString text(20);
    // A damaged directory stamp may hold a month with no name: its number stands in.
    if (month >= 1 && month <= 12)
        text = kMonthNames[month - 1];
    else
        text = NumberToText(month, 1);
    text += " ";
    text += NumberToText(day, 1);
    text += ", ";
    text += NumberToText(year, 1);
    return text;
}

ShortString ShortDateText(int day, int month, int year) {
    ShortString text(9);
    text = NumberToText(month, 1);
    text += "/";
    text += NumberToText(day, 1);
    text += "/";
    // Two digits of the year: taking 1900 off, as the field's nine characters suggest, would
    // print 2026 as "126".
    const int yy = ((year % 100) + 100) % 100;
    if (yy < 10) text += "0";
    text += NumberToText(yy, 1);
    return text;
}

ShortString Time12Text(int hour, int minute, int second) {
    if (second >= 30) ++minute;
    if (minute > 59) {
        minute = 0;
        ++hour;
    }
    const char* suffix = " pm";
    int shown = hour;
    if (hour == 0 || hour == 24) { // 24 comes only from the rounding: shown as midnight
        shown = 12;
        suffix = " am";
    } else if (hour >= 1 && hour <= 11) {
        suffix = " am";
    } else if (hour >= 13 && hour <= 23) {
        shown = hour - 12;
    }
    ShortString text(20);
    text = NumberToText(shown, 1);
    text += MinuteText(minute);
    text += suffix;
    return text;
}

ShortString Time24Text(int hour, int minute, int second) {
    if (second >= 30) ++minute;
    if (minute > 59) {
        minute = 0;
        ++hour;
    }
    if (hour >= 24) hour = 0;
    ShortString text(10);
    text = NumberToText(hour, 1);
    text += MinuteText(minute);
    return text;
}

ShortString TodayText() {
    platform::DosDate date = platform::GetDate();
    return ShortDateText(date.day, date.month, date.year);
}

ShortString NowText() {
    platform::DosTime time = platform::GetTime();
    int second = time.second;
    if (time.hundredths >= 50) ++second;
    return Time24Text(time.hour, time.minute, second);
}

void StampFile(const ShortString& name, ShortString& fileDate, ShortString& fileTime, const RunEnd& end) {
    platform::TextFile file;
    // The file was just found, so a failure here is an input/output error like any other.
    if (int error = file.TryOpenRead(name.View())) {
        if (error == platform::kStoppedByKey) AbortRun(end); // a pipe, given up with Esc
        platform::IoErrorStop(error);
    }
    platform::FileStamp stamp = file.Stamp();
    file.Close();
    fileDate = LongDateText(stamp.day, stamp.month, stamp.year);
    fileTime = Time12Text(stamp.hour, stamp.minute, stamp.second);
}

void ReadIdentification(ShortString& identification) {
    identification.Clear();
    ShortString name("TAV.ID");
    if (!FindDataFileOnPath(name)) return; // the file is optional
    platform::TextFile file;
    file.OpenDataFile(name.View());
    if (!file.AtEnd()) file.ReadLine(identification, 25);
    file.Close();
}
