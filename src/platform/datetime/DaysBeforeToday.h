#pragma once
#include "platform/datetime/DateTime.h"

/// Whole calendar days from a date to today, whatever the time of day of either: 1 for yesterday,
/// 0 for today, -1 for tomorrow; 0 when the date is invalid.
int DaysBeforeToday(const CDateTime& date);

/// The same, with "now" given (the local date and time taken as the present).
int DaysBeforeToday(const CDateTime& date, const CDateTime& now);
