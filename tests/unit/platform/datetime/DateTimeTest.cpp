/*
 * Checks CDateTime, which holds a local date and time as a count of days from 30 December 1899
 * with the time as a fraction. Values are built from calendar fields, day counts, instants,
 * directory ticks or generalized time; the last three are shifted to the zone set by
 * ScopedTimeZone, which must therefore exist before the conversion. Failed input gives an invalid
 * value rather than an error, and that value formats as empty text. Most cases are compared
 * through Fields, so one string shows both validity and content.
 */
#include <cstdint>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "platform/datetime/DateTime.h"
#include "platform/datetime/DaysBeforeToday.h"
#include "support/ScopedTimeZone.h"

namespace
{
// 100-ns ticks since 1 January 1601 UTC, as the directory gives lastLogon.
constexpr int64_t kJan15_2024_1000Utc = 133497864000000000;
constexpr int64_t kJul15_2024_1000Utc = 133655112000000000;
// The largest signed 64-bit value. As ticks it lies some 29,000 years after 1601, so it has no
// calendar date here.
constexpr int64_t kNeverExpires = 0x7FFFFFFFFFFFFFFF;


// Invalid dates get a word of their own because Format returns an empty string for them, which
// would say little in a failed comparison.
std::string Fields(const CDateTime& d)
{
    return d.IsValid() ? d.Format("%Y-%m-%d %H:%M:%S").ToStdString() : "invalid";
}
}

TEST(DateTime, NewValueIsTheZeroDateAndValid)
{
    const CDateTime d;
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetStatus(), CDateTime::valid);
    EXPECT_EQ(d.GetAutomationDate(), 0.0);
    EXPECT_EQ(Fields(d), "1899-12-30 00:00:00");
    EXPECT_TRUE(d.IsZero());
}

// Each row is checked in both directions. The whole part is the day and the fraction the time, so
// 18:00 is 0.75. Below zero the fraction's size is still the time of day: -1.25 is day -1 at
// 06:00, not a quarter day before it.
TEST(DateTime, CalendarFieldsMapToAutomationDays)
{
    const struct
    {
        int y, mo, d, h, mi, s;
        double dt;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {2024, 1, 15, 0, 0, 0, 45306.0},
        {2024, 1, 15, 18, 0, 0, 45306.75},
        {1899, 12, 29, 6, 0, 0, -1.25}, // before day 0 the fraction still counts forward
        {100, 1, 1, 0, 0, 0, -657434.0},
    };
    for (const auto& c : cases)
    {
        const CDateTime fromFields(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(fromFields.IsValid()) << c.dt;
        EXPECT_DOUBLE_EQ(fromFields.GetAutomationDate(), c.dt);
        const CDateTime fromDays(c.dt);
        EXPECT_EQ(fromDays.GetYear(), c.y) << c.dt;
        EXPECT_EQ(fromDays.GetMonth(), c.mo) << c.dt;
        EXPECT_EQ(fromDays.GetDay(), c.d) << c.dt;
        EXPECT_EQ(fromDays.GetHour(), c.h) << c.dt;
        EXPECT_EQ(fromDays.GetMinute(), c.mi) << c.dt;
        EXPECT_EQ(fromDays.GetSecond(), c.s) << c.dt;
    }
}

// Years run from 100 to 9999, and 99 is refused rather than read as 1999. The century rule
// applies, so 1900 has no 29 February and 2000 has one. A second of 60 is refused as well.
TEST(DateTime, FieldsOutOfRangeGiveAnInvalidDate)
{
    const struct
    {
        int y, mo, d, h, mi, s;
        bool bValid;
    } cases[] = {
        {2024, 2, 29, 0, 0, 0, true},   {2023, 2, 29, 0, 0, 0, false}, {1900, 2, 29, 0, 0, 0, false},
        {2000, 2, 29, 0, 0, 0, true},   {2024, 4, 31, 0, 0, 0, false}, {2024, 13, 1, 0, 0, 0, false},
        {2024, 0, 1, 0, 0, 0, false},   {2024, 1, 0, 0, 0, 0, false},  {2024, 1, 1, 24, 0, 0, false},
        {2024, 1, 1, 23, 60, 0, false}, {2024, 1, 1, 23, 59, 60, false}, {99, 12, 31, 0, 0, 0, false},
        {9999, 12, 31, 23, 59, 59, true}, {10000, 1, 1, 0, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        const CDateTime d(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(d.IsValid(), c.bValid) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
        if (!c.bValid)
        {
            // Getters on an invalid date return -1, which no valid year can equal.
            EXPECT_EQ(d.GetYear(), -1);
            EXPECT_EQ(d.Format("%m/%d/%Y"), "");
        }
    }
}

// On the 12-hour clock both midnight and noon are written as 12, so 00:15 is 12:15 AM. Years are
// padded: year 100 gives 0100 for %Y, and 1905 gives 05 for %y.
TEST(DateTime, FormatsTheSystemsDateTexts)
{
    const struct
    {
        CDateTime date;
        const char* pattern;
        const char* text;
    } cases[] = {
        {CDateTime(2024, 3, 7, 9, 5, 0), "%m/%d/%Y,%H:%M:%S", "03/07/2024,09:05:00"},
        {CDateTime(2024, 12, 31, 23, 59, 59), "%m/%d/%Y,%H:%M:%S", "12/31/2024,23:59:59"},
        {CDateTime(2024, 3, 7, 9, 5, 0), "%d-%b-%Y,%I:%M %p", "07-Mar-2024,09:05 AM"},
        {CDateTime(2024, 9, 1, 0, 15, 0), "%d-%b-%Y,%I:%M %p", "01-Sep-2024,12:15 AM"},
        {CDateTime(2024, 6, 30, 12, 0, 0), "%d-%b-%Y,%I:%M %p", "30-Jun-2024,12:00 PM"},
        {CDateTime(2024, 11, 2, 23, 1, 0), "%d-%b-%Y,%I:%M %p", "02-Nov-2024,11:01 PM"},
        {CDateTime(2026, 12, 14, 8, 0, 0), "%B%d%Y", "December142026"},
        {CDateTime(2024, 5, 3, 8, 0, 0), "%B%d%Y", "May032024"},
        {CDateTime(2024, 3, 7, 9, 5, 0), "%m_%d_%Y", "03_07_2024"},
        {CDateTime(2024, 3, 7, 9, 5, 0), "%H%M", "0905"},
        {CDateTime(2024, 3, 7, 0, 0, 0), "%H%M", "0000"},
        {CDateTime(2024, 3, 7, 9, 5, 0), "100%% at %y", "100% at 24"},
        {CDateTime(100, 1, 2, 3, 4, 5), "%m/%d/%Y,%H:%M:%S", "01/02/0100,03:04:05"},
        {CDateTime(1905, 10, 9, 0, 0, 0), "%Y %y %I %p", "1905 05 12 AM"},
        {CDateTime(9999, 12, 31, 23, 59, 59), "%Y%y %I:%M:%S", "999999 11:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.date.Format(c.pattern), c.text) << c.pattern;
}

// A time of midnight drops the time part, and day 0 drops the date part, so 0.75 is just 6:00:00
// PM. When both are zero the time is still written, which keeps a valid zero date apart from the
// empty text of an invalid one. Month, day and hour are not padded, but the year has four digits.
TEST(DateTime, VariantTextLeavesOutMidnightAndDayZero)
{
    const struct
    {
        CDateTime date;
        const char* text;
    } cases[] = {
        {CDateTime(2024, 1, 15, 15, 30, 0), "1/15/2024 3:30:00 PM"},
        {CDateTime(2024, 12, 5, 9, 5, 7), "12/5/2024 9:05:07 AM"},
        {CDateTime(2024, 12, 5, 0, 0, 1), "12/5/2024 12:00:01 AM"},
        {CDateTime(2024, 12, 5, 12, 0, 0), "12/5/2024 12:00:00 PM"},
        {CDateTime(2024, 1, 15, 0, 0, 0), "1/15/2024"},
        {CDateTime(0.75), "6:00:00 PM"},
        {CDateTime(100, 1, 2, 3, 4, 5), "1/2/0100 3:04:05 AM"},
        {CDateTime(9999, 12, 31, 23, 59, 59), "12/31/9999 11:59:59 PM"},
        {CDateTime(-1.25), "12/29/1899 6:00:00 AM"},
        {CDateTime(), "12:00:00 AM"},
        {CDateTime::Invalid(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.date.FormatVariantText(), c.text) << c.date.GetAutomationDate();
}

// Zero and negative ticks are invalid. Adding 9999999 ticks is one short of a full second, so the
// second does not change. A tick count of 1 is positive, yet New York's offset moves it before
// 1601 and makes it invalid.
TEST(DateTime, DirectoryTicksBecomeLocalTimeByTheZonesBias)
{
    const struct
    {
        const char* zone;
        int64_t ticks;
        const char* local;
    } cases[] = {
        {"UTC", kJan15_2024_1000Utc, "2024-01-15 10:00:00"},
        {"Asia/Kolkata", kJan15_2024_1000Utc, "2024-01-15 15:30:00"},
        {"America/New_York", kJan15_2024_1000Utc, "2024-01-15 05:00:00"},
        {"UTC", kJan15_2024_1000Utc + 9999999, "2024-01-15 10:00:00"}, // part of a second is dropped
        {"Asia/Kolkata", kJan15_2024_1000Utc + 14 * 3600 * 10000000LL, "2024-01-16 05:30:00"},
        {"UTC", 0, "invalid"},             // never
        {"UTC", -1, "invalid"},
        {"UTC", kNeverExpires, "invalid"}, // past the year 9999
        {"Asia/Kolkata", kNeverExpires, "invalid"},
        {"America/New_York", 1, "invalid"}, // before 1601 once the bias is applied
    };
    for (const auto& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        const CDateTime d = CDateTime::FromDirectoryTicks(c.ticks);
        EXPECT_EQ(Fields(d), c.local) << c.zone << " " << c.ticks;
    }
}

// In spring the local clock jumps over an hour, from 01:59:59 to 03:00:00 within one second; in
// autumn the hour repeats, so a later instant can have an earlier local text.
TEST(DateTime, DirectoryTimesTakeTheOffsetInForceAtTheirOwnInstant)
{
    // Each side of both changes in two zones, and a summer logon just after midnight, which the
    // winter offset would put on the day before. Read the same whatever the present's season is.
    const struct
    {
        const char* zone;
        time_t instant;
        const char* local;
    } cases[] = {
        {"Europe/Berlin", UtcInstant(2024, 3, 31, 1, 0) - 1, "2024-03-31 01:59:59"},
        {"Europe/Berlin", UtcInstant(2024, 3, 31, 1, 0), "2024-03-31 03:00:00"},
        {"Europe/Berlin", UtcInstant(2024, 10, 27, 1, 0) - 1, "2024-10-27 02:59:59"},
        {"Europe/Berlin", UtcInstant(2024, 10, 27, 1, 0), "2024-10-27 02:00:00"},
        {"Europe/Berlin", UtcInstant(2024, 7, 14, 22, 30), "2024-07-15 00:30:00"},
        {"Europe/Berlin", UtcInstant(2024, 1, 15, 10, 0), "2024-01-15 11:00:00"},
        {"America/New_York", UtcInstant(2024, 3, 10, 7, 0) - 1, "2024-03-10 01:59:59"},
        {"America/New_York", UtcInstant(2024, 3, 10, 7, 0), "2024-03-10 03:00:00"},
        {"America/New_York", UtcInstant(2024, 11, 3, 6, 0) - 1, "2024-11-03 01:59:59"},
        {"America/New_York", UtcInstant(2024, 11, 3, 6, 0), "2024-11-03 01:00:00"},
        {"America/New_York", UtcInstant(2024, 7, 15, 3, 30), "2024-07-14 23:30:00"},
    };
    for (const auto& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        // 11644473600 is the number of seconds from 1601 to 1970, and a second has 10000000 ticks.
        // For 15 January 2024 10:00 UTC, 1705312800 + 11644473600 = 13349786400 seconds, or
        // 133497864000000000 ticks.
        const int64_t ticks = (static_cast<int64_t>(c.instant) + 11644473600LL) * 10000000LL;
        EXPECT_EQ(Fields(CDateTime::FromDirectoryTicks(ticks)), c.local) << c.zone << " " << c.instant;
        struct tm utc{};
        ASSERT_TRUE(gmtime_r(&c.instant, &utc));
        char text[64];
        // The same instant is now given as text and then as fields, and each must reach the same
        // local time as the ticks. tm_year counts from 1900 and tm_mon from 0, hence the
        // additions.
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.0Z", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        EXPECT_EQ(Fields(CDateTime::FromGeneralizedTime(text)), c.local) << c.zone << " " << text;
        EXPECT_EQ(Fields(CDateTime::FromUtcFields(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                                  utc.tm_min, utc.tm_sec)),
                  c.local)
            << c.zone << " " << text;
    }
}

TEST(DateTime, ASummerLogonJustAfterMidnightCountsItsOwnDayInWinter)
{
    ScopedTimeZone zone("Europe/Berlin");
    // 00:30 summer time on 16 October is 29 days before 14 November, not 30.
    const int64_t ticks = (static_cast<int64_t>(UtcInstant(2024, 10, 15, 22, 30)) + 11644473600LL) * 10000000LL;
    // 15 days are left in October after the 16th, plus 14 in November, makes 29. With the winter
    // offset the logon would fall at 23:30 on the 15th and count 30.
    EXPECT_EQ(DaysBeforeToday(CDateTime::FromDirectoryTicks(ticks), CDateTime(2024, 11, 14, 12, 0, 0)), 29);
}

// The closing Z is required, and a fraction may be absent but not empty. 20:00 UTC on 31 December
// plus 5:30 lands in the next year, so the shift has to carry through day, month and year. The row
// with the letter O in place of a zero checks that each position really holds a digit.
TEST(DateTime, GeneralizedTimeIsUtcAndShiftedLikeTicks)
{
    const struct
    {
        const char* zone;
        const char* text;
        const char* local;
    } cases[] = {
        {"Asia/Kolkata", "20240115100000.0Z", "2024-01-15 15:30:00"},
        {"Asia/Kolkata", "20231231200000.0Z", "2024-01-01 01:30:00"},
        {"UTC", "20240229235959Z", "2024-02-29 23:59:59"},
        {"UTC", "20240115100000.123Z", "2024-01-15 10:00:00"},
        {"UTC", "20240115100000.0", "invalid"},
        {"UTC", "2024011510000.0Z", "invalid"},
        {"UTC", "20240115100000.Z", "invalid"},
        {"UTC", "20241315100000.0Z", "invalid"},
        {"UTC", "20230229100000.0Z", "invalid"},
        {"UTC", "2024O115100000.0Z", "invalid"},
        {"UTC", "", "invalid"},
    };
    for (const auto& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        const CDateTime d = CDateTime::FromGeneralizedTime(c.text);
        EXPECT_EQ(Fields(d), c.local) << c.zone << " " << c.text;
    }
}

TEST(DateTime, InstantIsTheLocalTimeOfThatInstant)
{
    ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(Fields(CDateTime(UtcInstant(2024, 7, 15, 10, 0))), "2024-07-15 12:00:00");
    EXPECT_EQ(Fields(CDateTime(UtcInstant(2024, 1, 15, 10, 0))), "2024-01-15 11:00:00");
    // The second zone takes over while the first object still lives. Locals are destroyed in
    // reverse order, so this one ends first.
    ScopedTimeZone india("Asia/Kolkata");
    EXPECT_EQ(Fields(CDateTime(UtcInstant(2024, 1, 15, 20, 0))), "2024-01-16 01:30:00");
}

TEST(DateTime, DayArithmeticCountsCalendarDays)
{
    EXPECT_EQ(Fields(CDateTime(2024, 2, 28, 13, 0, 0).AddDays(1)), "2024-02-29 13:00:00");
    EXPECT_EQ(Fields(CDateTime(2023, 2, 28, 13, 0, 0).AddDays(1)), "2023-03-01 13:00:00");
    EXPECT_EQ(Fields(CDateTime(2024, 3, 1, 0, 0, 0).AddDays(-400)), "2023-01-26 00:00:00");
    // Crossing day 0 cannot be done by adding to the raw value: 2.25 - 3 is -0.75, which would
    // read as 18:00 on day 0. The day number and the time have to be handled apart, giving day -1
    // at 06:00, or -1.25.
    EXPECT_EQ(Fields(CDateTime(1900, 1, 1, 6, 0, 0).AddDays(-3)), "1899-12-29 06:00:00");
    EXPECT_FALSE(CDateTime(9999, 12, 31, 0, 0, 0).AddDays(1).IsValid());
    EXPECT_EQ(Fields(CDateTime(2024, 3, 1, 17, 45, 3).DateOnly()), "2024-03-01 00:00:00");
    EXPECT_EQ(Fields(CDateTime(1899, 12, 29, 6, 0, 0).DateOnly()), "1899-12-29 00:00:00");
    // The value is about -1.96. The day number drops the fraction towards zero; rounding down
    // would give -2, a day too early.
    EXPECT_EQ(CDateTime(1899, 12, 29, 23, 0, 0).GetDayNumber(), -1);
    EXPECT_EQ(CDateTime(2024, 1, 15, 23, 59, 59).GetDayNumber(), 45306);
}

// Sunday is 1 and Saturday 7, which matches the day number modulo 7 with 0 read as 7: day 45305
// leaves 1, a Sunday. 24 December 1899 is day -6, where the C++ remainder is negative and has to
// be brought back into range.
TEST(DateTime, DayOfWeekCountsFromSunday)
{
    EXPECT_EQ(CDateTime(2024, 1, 14, 0, 0, 0).GetDayOfWeek(), 1); // Sunday
    EXPECT_EQ(CDateTime(2024, 1, 15, 23, 0, 0).GetDayOfWeek(), 2);
    EXPECT_EQ(CDateTime(1899, 12, 30, 0, 0, 0).GetDayOfWeek(), 7); // Saturday
    EXPECT_EQ(CDateTime(1899, 12, 24, 0, 0, 0).GetDayOfWeek(), 1);
    EXPECT_EQ(CDateTime::Invalid().GetDayOfWeek(), -1);
}

TEST(DateTime, ZeroDateAndEqualityAllowHalfASecond)
{
    // One second as a fraction of a day, the unit in which the tolerance is tried from both sides
    // at 0.4 and 0.6.
    const double second = 1.0 / 86400.0;
    EXPECT_TRUE(CDateTime(0.4 * second).IsZero());
    EXPECT_TRUE(CDateTime(-0.4 * second).IsZero());
    EXPECT_FALSE(CDateTime(0.6 * second).IsZero());
    EXPECT_FALSE(CDateTime(1.0).IsZero());
    EXPECT_FALSE(CDateTime::Invalid().IsZero());

    const CDateTime a(2024, 1, 15, 10, 0, 0);
    const CDateTime nearA(a.GetAutomationDate() + 0.4 * second);
    const CDateTime nextSecond(2024, 1, 15, 10, 0, 1);
    EXPECT_TRUE(a == nearA);
    EXPECT_TRUE(a <= nearA && nearA <= a);
    // The raw value of nearA is larger, but within the tolerance the two are equal, so neither may
    // sort before the other.
    EXPECT_FALSE(a < nearA);
    EXPECT_TRUE(a < nextSecond);
    EXPECT_TRUE(nextSecond > a);
    EXPECT_FALSE(a == nextSecond);
    // Before day 0 the later time has the smaller day count (-1.29 for 07:00, -1.25 for 06:00).
    EXPECT_TRUE(CDateTime(1899, 12, 29, 6, 0, 0) < CDateTime(1899, 12, 29, 7, 0, 0));

    const CDateTime bad = CDateTime::Invalid();
    // An invalid date compares like a NaN: every comparison tried with it is false, even equality
    // with itself.
    EXPECT_FALSE(bad == bad);
    EXPECT_FALSE(bad < a);
    EXPECT_FALSE(a <= bad);
}

// Day -657434 is 1 January 100 and day 2958465 is 31 December 9999, so noon on that last day is
// still valid and the next whole day is not.
TEST(DateTime, AutomationDateOutsideTheRangeIsInvalid)
{
    EXPECT_FALSE(CDateTime(-657435.0).IsValid());
    EXPECT_FALSE(CDateTime(2958466.0).IsValid());
    EXPECT_TRUE(CDateTime(2958465.5).IsValid());
    // A NaN is neither below the minimum nor above the maximum, so a check that only rejects
    // values outside the two limits would let it through.
    EXPECT_FALSE(CDateTime(std::numeric_limits<double>::quiet_NaN()).IsValid());
}
