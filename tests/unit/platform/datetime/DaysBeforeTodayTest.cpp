/*
 * Checks the number of calendar days a date lies before today: positive for the past, 0 for the
 * same day, negative for the future. The first two tests walk tables and pass "now" themselves, so
 * their results do not hang on the clock. The daylight saving test also fixes the time zone,
 * because the same instant falls on different dates in different zones. The last test leaves "now"
 * out and has to allow for midnight passing while it runs.
 */
#include <gtest/gtest.h>

#include "platform/datetime/DaysBeforeToday.h"
#include "support/ScopedTimeZone.h"

namespace
{
}

TEST(DaysBeforeToday, CountsCalendarDaysWhateverTheTimeOfDay)
{
    // The count follows dates, not elapsed time: one second past midnight, a date 62 seconds back
    // is already 1 day before. From 9 February 2023 to 9 February 2024 are 365 days, and 35 more
    // to 15 March make 400. The default date is expected 45306 days before 15 January 2024, which
    // is 30 December 1899. An invalid date on either side gives 0, the same as today.
    const struct
    {
        const char* name;
        CDateTime now;
        CDateTime date;
        int days;
    } cases[] = {
        {"yesterday late", CDateTime(2024, 3, 15, 0, 0, 1), CDateTime(2024, 3, 14, 23, 59, 0), 1},
        {"today at midnight", CDateTime(2024, 3, 15, 10, 0, 0), CDateTime(2024, 3, 15, 0, 0, 0), 0},
        {"today late", CDateTime(2024, 3, 15, 10, 0, 0), CDateTime(2024, 3, 15, 23, 59, 0), 0},
        {"tomorrow at midnight", CDateTime(2024, 3, 15, 23, 59, 59), CDateTime(2024, 3, 16, 0, 0, 0), -1},
        {"tomorrow late", CDateTime(2024, 3, 15, 0, 0, 0), CDateTime(2024, 3, 16, 23, 59, 0), -1},
        {"400 days back over a leap day", CDateTime(2024, 3, 15, 8, 0, 0), CDateTime(2023, 2, 9, 20, 0, 0), 400},
        {"over 29 February", CDateTime(2024, 3, 1, 8, 0, 0), CDateTime(2024, 2, 28, 8, 0, 0), 2},
        {"no 29 February", CDateTime(2023, 3, 1, 8, 0, 0), CDateTime(2023, 2, 28, 8, 0, 0), 1},
        {"over the year's end", CDateTime(2024, 1, 1, 0, 0, 0), CDateTime(2023, 12, 31, 23, 59, 59), 1},
        {"far future", CDateTime(2024, 3, 15, 8, 0, 0), CDateTime(2025, 3, 15, 0, 0, 0), -365},
        {"the zero date", CDateTime(2024, 1, 15, 8, 0, 0), CDateTime(), 45306},
        {"invalid date", CDateTime(2024, 3, 15, 8, 0, 0), CDateTime::Invalid(), 0},
        {"invalid now", CDateTime::Invalid(), CDateTime(2024, 3, 1, 8, 0, 0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysBeforeToday(c.date, c.now), c.days) << c.name;
}

TEST(DaysBeforeToday, DaylightSavingDaysCountAsOneDay)
{
    // Has to stand before the instants become local dates. In Berlin 22:30 UTC on 30 March is
    // 23:30 that day and 21:10 UTC on 31 March is 23:10, so 1 day. In autumn 22:10 UTC on 26
    // October is already 00:10 on the 27th, the same date as 22:50 UTC on the 27th, so 0.
    ScopedTimeZone zone("Europe/Berlin");
    // 31 March 2024 has 23 hours, 27 October 2024 has 25: elapsed hours would miscount both.
    const struct
    {
        const char* name;
        time_t now;
        time_t date;
        int days;
    } cases[] = {
        {"22 h 40 min over the spring change", UtcInstant(2024, 3, 31, 21, 10), UtcInstant(2024, 3, 30, 22, 30), 1},
        {"24 h 40 min within the autumn day", UtcInstant(2024, 10, 27, 22, 50), UtcInstant(2024, 10, 26, 22, 10), 0},
        {"a week over the spring change", UtcInstant(2024, 4, 3, 22, 30), UtcInstant(2024, 3, 27, 23, 30), 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysBeforeToday(CDateTime(c.date), CDateTime(c.now)), c.days) << c.name;
}

TEST(DaysBeforeToday, WithoutAGivenNowTodayIsTheCurrentDate)
{
    // Taken again when the date changed while it was taken, which can happen once only.
    int today = 0, threeDaysBack = 0, tomorrow = 0;
    for (int nTry = 0; nTry < 2; ++nTry)
    {
        const CDateTime before = CDateTime::Now();
        today = DaysBeforeToday(before);
        // Cut to midnight, the date must still count as three days back, whatever the time is now.
        threeDaysBack = DaysBeforeToday(before.AddDays(-3).DateOnly());
        tomorrow = DaysBeforeToday(before.AddDays(1));
        // The same day number before and after the three calls means they all saw one date, so
        // their results can be compared.
        if (CDateTime::Now().GetDayNumber() == before.GetDayNumber())
            break;
    }
    EXPECT_EQ(today, 0);
    EXPECT_EQ(threeDaysBack, 3);
    EXPECT_EQ(tomorrow, -1);
}
