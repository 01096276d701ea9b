#include "platform/datetime/DaysBeforeToday.h"

int DaysBeforeToday(const CDateTime& date) { return DaysBeforeToday(date, CDateTime::Now()); }

int DaysBeforeToday(const CDateTime& date, const CDateTime& now)
{
    if (!date.IsValid() || !now.IsValid())
        return 0;
    // Day numbers of local calendar dates: a day is a day even when daylight saving makes it 23 or 25 hours.
    return static_cast<int>(now.GetDayNumber() - date.GetDayNumber());
}
