// Date and time texts of the listed file and of the print, and the identification line.
#include "lister/setup/stamps.h"

#include "common/files/file_names.h"
#include "platform/dos.h"
#include "platform/dos_files.h"

namespace lister {

namespace {

const char* const kMonthNames[12] = {"Jan.", "Feb.", "March", "April", "May",  "June",
                                     "July", "Aug.", "Sept.", "Oct.",  "Nov.", "Dec."};

// ":0" keeps the minute at two digits.
base::ShortString MinuteText(int minute) {
    base::ShortString text(minute < 10 ? ":0" : ":");
    text += common::NumberToText(minute, 1);
    return text;
}

} // namespace

base::ShortString LongDateText(int day, int month, int year) {
    base::ShortString text(20);
    // A damaged directory stamp may hold a month with no name: its number stands in.
    if (month >= 1 && month <= 12)
        text = kMonthNames[month - 1];
    else text = common::NumberToText(month, 1);
    text += " ";
    text += common::NumberToText(day, 1);
    text += ", ";
    text += common::NumberToText(year, 1);
    return text;
}

base::ShortString ShortDateText(int day, int month, int year) {
    base::ShortString text(9);
    text = common::NumberToText(month, 1);
    text += "/";
    text += common::NumberToText(day, 1);
    text += "/";
    // Two digits of the year: taking 1900 off, as the field's nine characters suggest, would
    // print 2026 as "126".
    const int yy = ((year % 100) + 100) % 100;
    if (yy < 10) text += "0";
    text += common::NumberToText(yy, 1);
    return text;
}

base::ShortString Time12Text(int hour, int minute, int second) {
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
    base::ShortString text(20);
    text = common::NumberToText(shown, 1);
    text += MinuteText(minute);
    text += suffix;
    return text;
}

base::ShortString Time24Text(int hour, int minute, int second) {
    if (second >= 30) ++minute;
    if (minute > 59) {
        minute = 0;
        ++hour;
    }
    if (hour >= 24) hour = 0;
    base::ShortString text(10);
    text = common::NumberToText(hour, 1);
    text += MinuteText(minute);
    return text;
}

base::ShortString TodayText() {
    platform::DosDate date = platform::GetDate();
    return ShortDateText(date.day, date.month, date.year);
}

base::ShortString NowText() {
    platform::DosTime time = platform::GetTime();
    int second = time.second;
    if (time.hundredths >= 50) ++second;
    return Time24Text(time.hour, time.minute, second);
}

void StampFile(const base::ShortString& name, base::ShortString& fileDate, base::ShortString& fileTime,
               const RunEnd& end) {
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

void ReadIdentification(base::ShortString& identification) {
    identification.Clear();
    base::ShortString name("TAV.ID");
    if (!common::FindDataFileOnPath(name)) return; // the file is optional
    platform::TextFile file;
    file.OpenDataFile(name.View());
    if (!file.AtEnd()) file.ReadLine(identification, 25);
    file.Close();
}

} // namespace lister
