/*
 * Converts a schedule entry between its stored form, the sentences shown for it and the ticks and
 * fields used to edit it. A stored entry has five parts split by semicolons: type, days, time,
 * start date and months, with "-" for a part the type does not use. Sentences are not just for
 * display: a row is turned back into an entry by reading its sentence, so their wording and the
 * code that reads them have to change together. The last tests cover the tick arrays and the check
 * of chosen days against month lengths.
 */
#include <gtest/gtest.h>

#include "core/settings/ScheduleEntry.h"

TEST(ScheduleEntry, DisplayLineOfEachKindOfEntry)
{
    const struct
    {
        const char* entry;
        const char* line;
    } cases[] = {
        {"Daily;-;09:30;01/15/2024;-", "At 09:30 hrs every Day, starting 01/15/2024"},
        {"Weekly;Mon,Wed;18:00;01/15/2024;-", "At 18:00  hrs every Mon,Wed of every Week, starting 01/15/2024"},
        {"Monthly;1,15;23:05;02/01/2024;every", "At 23:05 hrs on day 1,15 of every Month, starting 02/01/2024"},
        {"Monthly;31;08:00;03/31/2024;Jan,Mar,May", "At 08:00 hrs on day 31 of Jan,Mar,May, starting 03/31/2024"},
        {"daily;-;09:30;01/15/2024;-", ""},
        {"", ""},
    };
    // The expected text has no line end; the doubled blank after the weekly time is part of it.
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleDescription(c.entry), c.line) << c.entry;
}

TEST(ScheduleEntry, BothFormsOfRowSentenceGiveBackTheEntry)
{
    const struct
    {
        const char* entry;
        // The sentence of a newly added row. It differs from the stored form in "Hrs", and the
        // daily one has its blank before the comma instead of after it.
        const char* added;
    } cases[] = {
        {"Daily;-;09:30;01/15/2024;-", "At 09:30 Hrs every day ,starting 01/15/2024"},
        {"Weekly;Mon,Wed;18:00;01/15/2024;-", "At 18:00 Hrs every Mon,Wed of every week, starting 01/15/2024"},
        {"Monthly;1,15;23:05;02/01/2024;every", "At 23:05 Hrs on day 1,15 of every month, starting 02/01/2024"},
        {"Monthly;31;08:00;03/31/2024;Jan,Mar,May", "At 08:00 Hrs on day 31 of Jan,Mar,May, starting 03/31/2024"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const ScheduleEntryFields fields = SplitScheduleEntry(c.entry);
        EXPECT_EQ(AddedRowSentence(fields), c.added);
        // The sentence alone does not settle the type, so it is passed beside it. Both sentence
        // forms must give the same entry, or a schedule would change merely by being opened and
        // saved.
        EXPECT_EQ(RowToEntry(fields.m_strType, c.added), c.entry);
        EXPECT_EQ(RowToEntry(fields.m_strType, StoredRowSentence(fields)), c.entry);
    }
    const ScheduleEntryFields unknown = SplitScheduleEntry("Hourly;-;09:30;01/15/2024;-");
    EXPECT_EQ(StoredRowSentence(unknown), "");
    // An unknown type has no sentence to read, so the time and date stay empty, while the type and
    // the two "-" parts remain.
    EXPECT_EQ(RowToEntry("Hourly", StoredRowSentence(unknown)), "Hourly;-;;;-");
}

TEST(ScheduleEntry, ARowIsReadBackForEditing)
{
    RowRecurrence daily;
    ASSERT_TRUE(RowToRecurrence("Daily", "At 07:05 Hrs every day ,starting 03/09/2024", daily));
    EXPECT_EQ(daily.m_strHour, "07");
    EXPECT_EQ(daily.m_strMinute, "05");
    EXPECT_EQ(daily.m_strDate, "03/09/2024");

    RowRecurrence monthly;
    ASSERT_TRUE(RowToRecurrence("Monthly", "At 23:05 hrs on day 1,15 of every Month, starting 02/01/2024", monthly));
    EXPECT_EQ(monthly.m_strDays, "1,15");
    EXPECT_EQ(monthly.m_strMonths, "every");
    // The same object is read into again, so the months of the row before, "every", must be
    // replaced.
    ASSERT_TRUE(RowToRecurrence("Monthly", "At 08:00 Hrs on day 31 of Jan,Mar, starting 03/31/2024", monthly));
    EXPECT_EQ(monthly.m_strMonths, "Jan,Mar");

    RowRecurrence weekly;
    ASSERT_TRUE(RowToRecurrence("Weekly", "At 18:00 hrs every Mon,Wed of every Week, starting 01/15/2024", weekly));
    EXPECT_EQ(weekly.m_strDays, "Mon,Wed");
    const WeekDayTicks ticks = WeekDaysFromText(weekly.m_strDays);
    // The ticks start at Monday, so Wednesday is index 2.
    EXPECT_EQ(ticks, (WeekDayTicks{true, false, true, false, false, false, false}));
    EXPECT_FALSE(RowToRecurrence("Hourly", "At 18:00", weekly));
}

TEST(ScheduleEntry, TicksBecomeTextsInCalendarOrder)
{
    EXPECT_EQ(WeekDaysText({true, false, false, false, false, false, true}), "Mon,Sun");
    EXPECT_EQ(WeekDaysText({}), "");
    MonthDayTicks days{};
    // Index 0 is day 1 and index 30 is day 31.
    days[0] = days[30] = true;
    EXPECT_EQ(MonthDaysText(days), "1,31");
    // Numbers past 31 and texts that are no number are left out without spoiling the rest.
    EXPECT_EQ(MonthDaysFromText("1,31,32,x"), days);
    EXPECT_EQ(MonthsText({true, false, false, false, false, true, false, false, false, false, false, true}),
              "Jan,June,Dec");
    MonthTicks all;
    all.fill(true);
    // All twelve ticks become the single word "every", not a list of twelve names.
    EXPECT_EQ(MonthsText(all), "every");
    // Letter case is ignored, but the name must be whole: June is spelled "June" here, so "Jun"
    // ticks nothing.
    EXPECT_EQ(MonthsFromText("JAN,feb,Jun"),
              (MonthTicks{true, true, false, false, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(ScheduleDateText(3, 9, 2024), "03/09/2024");
}

TEST(ScheduleEntry, MonthlyDaysAreCheckedAgainstTheChosenMonths)
{
    const auto ticked = [](std::initializer_list<int> list) {
        MonthDayTicks t{};
        for (int d : list)
            t[d - 1] = true;
        return t;
    };
    const struct
    {
        const char* label;
        MonthDayTicks days;
        const char* months;
        const char* message;
    } cases[] = {
        {"no day", MonthDayTicks{}, "every", "Please select date."},
        {"every month takes day 31", ticked({1, 31}), "every", ""},
        {"30-day months refuse 31", ticked({31}), "Apr,June,Sep,Nov",
         "The day of month to run is set to 31.This day is not valid for the months."},
        {"30-day months take 30", ticked({30}), "Apr,June,Sep,Nov", ""},
        {"February alone refuses 30", ticked({30}), "Feb",
         "The day of month to run is set to 30.This day is not valid for the months."},
        {"February alone takes 29", ticked({29}), "Feb", ""},
        {"February and January take 30", ticked({30}), "Jan,Feb", ""},
        {"day 31 of Jan, Mar, May", ticked({31}), "Jan,Mar,May", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CheckMonthDays(c.days, c.months, LengthsOfMonthText(c.months)), c.message);
        // The month lengths come once from the text and once from the ticks, and both ways must
        // give the same message. The longest chosen month decides: day 30 passes for "Jan,Feb"
        // because January has 31 days, but fails for "Feb" alone, which takes up to 29.
        EXPECT_EQ(CheckMonthDays(c.days, c.months, LengthsOfMonths(MonthsFromText(c.months))), c.message);
    }
    EXPECT_EQ(CheckWeekDays({}), "Please select week day.");
    // Three values are given and the other four ticks are false, so just Wednesday is chosen; one
    // day is enough.
    EXPECT_EQ(CheckWeekDays({false, false, true}), "");
}
