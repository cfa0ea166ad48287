// The date and time texts, their rounding, the file's stamp and TAV.ID.
#include <string>

#include "lister/setup/stamps.h"
#include "support/test_support.h"

using namespace lister;

namespace {

// One moment and the text it must give in the 12-hour and in the 24-hour form.
struct TimeCase {
    int hour, minute, second;
    const char* time12;
    const char* time24;
};

// Half a minute is the turning point: 23:59:29 stays at 11:59 pm, while 23:59:30 becomes 12:00 am
// and 0:00. The carry runs from the minutes into the hour, and at 11:59:30 it also turns am into
// pm. Hours 0 and 12 are both written as 12 in the 12-hour form, and the 24-hour form has no
// leading zero on the hour.
const TimeCase kTimes[] = {
    {23, 59, 58, "12:00 am", "0:00"}, // the rounding never reaches the date
    {23, 59, 30, "12:00 am", "0:00"},
    {23, 59, 29, "11:59 pm", "23:59"},
    {12, 40, 10, "12:40 pm", "12:40"},
    {9, 4, 30, "9:05 am", "9:05"},
    {0, 15, 0, "12:15 am", "0:15"},
    {11, 59, 30, "12:00 pm", "12:00"},
    {13, 0, 0, "1:00 pm", "13:00"},
    {14, 5, 0, "2:05 pm", "14:05"},
    {10, 9, 59, "10:10 am", "10:10"},
};

class Times : public ::testing::TestWithParam<TimeCase> {};

TEST_P(Times, RoundToTheMinute) {
    const TimeCase& c = GetParam();
    EXPECT_EQ(Time12Text(c.hour, c.minute, c.second).Std(), c.time12);
    EXPECT_EQ(Time24Text(c.hour, c.minute, c.second).Std(), c.time24);
}

INSTANTIATE_TEST_SUITE_P(Stamps, Times, ::testing::ValuesIn(kTimes));

TEST(Dates, LongAndShortForms) {
    EXPECT_EQ(LongDateText(21, 12, 2026).Std(), "Dec. 21, 2026");
    EXPECT_EQ(LongDateText(1, 3, 1993).Std(), "March 1, 1993");
    EXPECT_EQ(LongDateText(30, 9, 2001).Std(), "Sept. 30, 2001");
    // A month outside 1 to 12 has no name, so its number stands in the name's place.
    EXPECT_EQ(LongDateText(5, 13, 2026).Std(), "13 5, 2026"); // a damaged stamp's month
    EXPECT_EQ(LongDateText(5, 0, 2026).Std(), "0 5, 2026");
    // The year in two digits, in every century: 2026 is 26, never 126.
    EXPECT_EQ(ShortDateText(21, 12, 2026).Std(), "12/21/26");
    EXPECT_EQ(ShortDateText(5, 3, 1993).Std(), "3/5/93");
    EXPECT_EQ(ShortDateText(5, 3, 2005).Std(), "3/5/05");
    EXPECT_EQ(ShortDateText(1, 1, 2000).Std(), "1/1/00");
    // Just the last two digits of the year are written, however long it is: 99999 ends in 99.
    EXPECT_EQ(ShortDateText(31, 12, 99999).Std(), "12/31/99");
    // In full this would be 12345/31/26, eleven characters, of which nine are kept.
    EXPECT_EQ(ShortDateText(31, 12345, 2026).Std().size(), 9u); // cut to its field
}

struct ClockCase {
    int hour, minute, second, hundredths;
    const char* printTime;
};

// The fixture already brings the test base class, so the parameter comes in through the interface
// alone; TestWithParam would add that base a second time.
class Clock : public SetUpTest, public ::testing::WithParamInterface<ClockCase> {};

// The hundredths count before the seconds do: 14:05:29.50 becomes 30 seconds and so 14:06, while
// 29.49 stays at 29 and 14:05. At 23:59:59.50 the time turns to 0:00, yet the date must remain
// 3/5/93.
TEST_P(Clock, PrintTimeRoundsHundredthsAndSeconds) {
    const ClockCase& c = GetParam();
    tm.options.fixedDateTime = true;
    tm.options.year = 1993;
    tm.options.month = 3;
    tm.options.day = 5;
    tm.options.hour = c.hour;
    tm.options.minute = c.minute;
    tm.options.second = c.second;
    tm.options.hundredths = c.hundredths;
    std::string now, today;
    Run([&](Lister&) {
        now = NowText().Std();
        today = TodayText().Std();
    });
    // A body that ended the run early would leave both texts empty, so the comparisons make sense
    // only after this check.
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(now, c.printTime);
    EXPECT_EQ(today, "3/5/93");
}

INSTANTIATE_TEST_SUITE_P(Stamps, Clock,
                         ::testing::Values(ClockCase{23, 59, 59, 50, "0:00"}, ClockCase{14, 5, 29, 50, "14:06"},
                                           ClockCase{14, 5, 29, 49, "14:05"}, ClockCase{8, 0, 0, 0, "8:00"}));

TEST_F(SetUpTest, StampFileTakesTheFilesDateAndTime) {
    tm.WriteFile("prog.pas", "program p;\r\n");
    // The stamp is set after the writing, because writing the file gives it the current time.
    SetStamp("prog.pas", 2026, 12, 21, 23, 59, 58);
    tm.WriteFile("old.pas", "");
    SetStamp("old.pas", 1993, 3, 5, 9, 4, 30);
    std::string late[2], early[2];
    Run([&](Lister& l) {
        StampFile("C:PROG.PAS", l.texts.fileDate, l.texts.fileTime, l.End());
        // Both calls fill the same two texts, so the first pair is copied out before the second
        // call replaces it.
        late[0] = l.texts.fileDate.Std();
        late[1] = l.texts.fileTime.Std();
        StampFile("C:OLD.PAS", l.texts.fileDate, l.texts.fileTime, l.End());
        early[0] = l.texts.fileDate.Std();
        early[1] = l.texts.fileTime.Std();
    });
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(late[0], "Dec. 21, 2026");
    EXPECT_EQ(late[1], "12:00 am");
    EXPECT_EQ(early[0], "March 5, 1993");
    EXPECT_EQ(early[1], "9:05 am");
}

struct IdentificationCase {
    const char* what;
    bool present;
    std::string content;
    std::string identification;
};

const IdentificationCase kIdentifications[] = {
    {"long first line", true, "Fresh Bytes, 12 Mill Lane, Hull, Ext. 123\r\nsecond\r\n", "Fresh Bytes, 12 Mill Lane"},
    {"kept unchanged", true, "  lower case, blanks  \r\n", "  lower case, blanks  "},
    {"only the first line", true, "\r\nsecond line\r\n", ""},
    {"empty file", true, "", ""},
    {"no file", false, "", ""},
};

class Identification : public SetUpTest, public ::testing::WithParamInterface<IdentificationCase> {};

TEST_P(Identification, FirstTwentyFiveCharacters) {
    const IdentificationCase& c = GetParam();
    // Without the file the case tests a missing TAV.ID, which must give the same empty text as an
    // empty one.
    if (c.present) tm.WriteFile("TAV.ID", c.content);
    Run([](Lister& l) {
        // The old text shows that the reading clears its target: without it, the cases expecting
        // an empty text would pass even if nothing were written.
        l.texts.identification = "left over";
        ReadIdentification(l.texts.identification);
    });
    ASSERT_TRUE(reachedEnd);
    // Run makes a new lister at its start and leaves it in the fixture, so its texts can still be
    // read here.
    EXPECT_EQ(lister->texts.identification.Std(), c.identification);
}

INSTANTIATE_TEST_SUITE_P(TavId, Identification, ::testing::ValuesIn(kIdentifications));

} // namespace
