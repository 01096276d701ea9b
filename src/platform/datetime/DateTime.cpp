/*
 * Turns calendar fields, automation dates, Unix seconds and directory ticks into one another
 * through a single integer, the seconds since 30 December 1899. FromSeconds is the gate on the way
 * in: it checks the range and encodes the double that m_dt keeps. Seconds decodes that double
 * again for the getters, Format and the day arithmetic. Input in UTC passes through
 * FromUnixSeconds, which adds the zone's offset for that instant. A value that cannot be
 * represented becomes a date with invalid status, and the methods that derive from it hand that
 * status on or return -1 or an empty text.
 */
#include "platform/datetime/DateTime.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr double kHalfSecondInDays = 0.5 / 86400.0;

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Division rounding towards minus infinity, where C++ rounds towards zero. Second -1 must belong
// to day -1, not day 0: -1 / 86400 is 0 with a remainder and differing signs, so the result is -1.
constexpr int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1 January 1970 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // The year is counted from March, so that the leap day comes last and shifts no other month.
    // January and February therefore belong to the year before.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0 and 1 January gives 306, because (153 * 10 + 2)
    // / 5 is 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days, and 719468 moves the origin to 1970. For 1 January
    // 1970, era is 4 and doe 135080, so 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same eras and March-based years; a change to one must be
// matched in the other.
void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: for doe 146096 it keeps the result at 399, where 146000 / 365 would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : days[m - 1];
}

// The month is tested before DaysInMonth is called, since that indexes its table with m - 1. The
// year is not tested here; callers do that with their own limits.
bool FieldsInRange(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    return nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= DaysInMonth(nYear, nMonth) && nHour >= 0 &&
           nHour <= 23 && nMinute >= 0 && nMinute <= 59 && nSecond >= 0 && nSecond <= 59;
}

constexpr int64_t kEpochDays = DaysFromCivil(1899, 12, 30);    // day 0 of automation dates
constexpr int64_t kFileTimeDays = DaysFromCivil(1601, 1, 1);   // day 0 of directory ticks
constexpr int64_t kFirstSecond = (DaysFromCivil(100, 1, 1) - kEpochDays) * kSecondsPerDay;
// The last second of 31 December 9999: the start of the following day, less one.
constexpr int64_t kLastSecond = (DaysFromCivil(9999, 12, 31) - kEpochDays + 1) * kSecondsPerDay - 1;

// Seconds since 30 December 1899 00:00 of calendar fields already checked.
int64_t SecondsOfFields(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    return (DaysFromCivil(nYear, nMonth, nDay) - kEpochDays) * kSecondsPerDay + nHour * 3600 + nMinute * 60 + nSecond;
}

// Days since the automation epoch counted straight on, from an automation date, whose fraction
// counts forward from its day also before the epoch (-1.25 is 29 December 1899, 06:00).
double LinearDays(double dt)
{
    // Splits off the signed day and adds the size of the fraction, so -1.25 becomes -0.75. On day
    // 0 the sign makes no difference: -0.25 and 0.25 are both 06:00.
    const double day = std::trunc(dt);
    return day + std::fabs(dt - day);
}

constexpr int64_t kUnixDays = DaysFromCivil(1970, 1, 1); // day 0 of time_t, 0 by construction

// The calendar fields of a valid date, worked out once for a whole text: the account query
// formats two dates of every account, and each field asked on its own redoes the calendar.
struct CalendarFields
{
    long nDayNumber;
    int64_t nSecondOfDay;
    int nYear, nMonth, nDay, nHour, nMinute, nSecond;
};

CalendarFields FieldsOfSeconds(int64_t nSeconds)
{
    CalendarFields f{};
    // Rounding down keeps nSecondOfDay between 0 and 86399 before the epoch too: -64800 seconds
    // give day -1 and second 21600, which is 06:00.
    f.nDayNumber = static_cast<long>(FloorDiv(nSeconds, kSecondsPerDay));
    f.nSecondOfDay = nSeconds - static_cast<int64_t>(f.nDayNumber) * kSecondsPerDay;
    CivilFromDays(f.nDayNumber + kEpochDays, f.nYear, f.nMonth, f.nDay);
    f.nHour = static_cast<int>(f.nSecondOfDay / 3600);
    f.nMinute = static_cast<int>(f.nSecondOfDay / 60 % 60);
    f.nSecond = static_cast<int>(f.nSecondOfDay % 60);
    return f;
}

// Appends n (0 to 9999, as every field is) in at least nWidth digits, zeros in front. Written by
// hand because a printf-style call per field cost more than the rest of a date's work together.
void AppendNumber(std::wstring& out, int n, int nWidth)
{
    // Digits are collected lowest first and written out backwards. The loop body runs at least
    // once, so 0 yields a digit; 5 in width 2 gives "05", and year 100 in width 4 gives "0100".
    wchar_t digits[4];
    int nDigits = 0;
    do
    {
        digits[nDigits++] = static_cast<wchar_t>(L'0' + n % 10);
        n /= 10;
    } while (n > 0 && nDigits < 4);
    for (int i = nDigits; i < nWidth; ++i)
        out += L'0';
    while (nDigits > 0)
        out += digits[--nDigits];
}
}

CDateTime::CDateTime(double dAutomationDate)
{
    // Must come before the range test: comparisons with NaN are false, so NaN would pass as in
    // range.
    if (!std::isfinite(dAutomationDate))
    {
        m_status = invalid;
        return;
    }
    // The range is judged in linear seconds, with half a second of margin because Seconds rounds.
    // The value is then stored as given, fraction of a second included.
    const double seconds = LinearDays(dAutomationDate) * kSecondsPerDay;
    if (seconds < static_cast<double>(kFirstSecond) - 0.5 || seconds >= static_cast<double>(kLastSecond) + 0.5)
    {
        m_status = invalid;
        return;
    }
    m_dt = dAutomationDate;
}

CDateTime::CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    if (nYear < 100 || nYear > 9999 || !FieldsInRange(nYear, nMonth, nDay, nHour, nMinute, nSecond))
    {
        m_status = invalid;
        return;
    }
    *this = FromSeconds(SecondsOfFields(nYear, nMonth, nDay, nHour, nMinute, nSecond));
}

CDateTime::CDateTime(time_t t)
{
    // The fields are the zone's local time at t. A leap second, reported as 60, is held at 59
    // because FieldsInRange would refuse it.
    struct tm local{};
    if (!localtime_r(&t, &local))
    {
        m_status = invalid;
        return;
    }
    *this = CDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec > 59 ? 59 : local.tm_sec);
}

CDateTime CDateTime::Now() { return CDateTime(std::time(nullptr)); }

CDateTime CDateTime::Invalid()
{
    CDateTime date;
    date.m_status = invalid;
    return date;
}

CDateTime CDateTime::FromSeconds(int64_t nSeconds)
{
    if (nSeconds < kFirstSecond || nSeconds > kLastSecond)
        return Invalid();
    // Encodes the fraction so that it counts forward from its day. For -64800 seconds, day is -1
    // and fraction 0.25, so m_dt becomes -1.25, which LinearDays reads back as -0.75.
    const int64_t day = FloorDiv(nSeconds, kSecondsPerDay);
    const double fraction = static_cast<double>(nSeconds - day * kSecondsPerDay) / kSecondsPerDay;
    CDateTime date;
    date.m_dt = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    return date;
}

// Rounds because most times of day have no exact double, and cutting off could lose a second. The
// status is not looked at, so callers test IsValid first where it matters.
int64_t CDateTime::Seconds() const { return std::llround(LinearDays(m_dt) * kSecondsPerDay); }

CDateTime CDateTime::FromUnixSeconds(int64_t nUnixSeconds)
{
    // The offset in force at that instant, summer or winter, as the zone's rules give it.
    const time_t t = static_cast<time_t>(nUnixSeconds);
    struct tm local{};
    if (!localtime_r(&t, &local))
        return Invalid();
    const int64_t nLocal = nUnixSeconds + local.tm_gmtoff;
    // The platform's file times begin in 1601, in local time too.
    if (nLocal < (kFileTimeDays - kUnixDays) * kSecondsPerDay)
        return Invalid();
    // Moves the origin from 1970 to 1899, which is 25569 days: Unix second 0 in a zone without
    // offset is stored as 25569.0.
    return FromSeconds(nLocal + (kUnixDays - kEpochDays) * kSecondsPerDay);
}

CDateTime CDateTime::FromDirectoryTicks(int64_t nTicks)
{
    if (nTicks <= 0)
        return Invalid();
    // Whole seconds since 1601, moved to 1970 by subtracting 134774 days. 116444736000000000 ticks
    // are 11644473600 seconds, which gives Unix second 0.
    return FromUnixSeconds(nTicks / kTicksPerSecond + (kFileTimeDays - kUnixDays) * kSecondsPerDay);
}

CDateTime CDateTime::FromUtcFields(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    // The range of the platform's file times; the result must then fall into the range of dates.
    if (nYear < 1601 || nYear > 30827 || !FieldsInRange(nYear, nMonth, nDay, nHour, nMinute, nSecond))
        return Invalid();
    return FromUnixSeconds(SecondsOfFields(nYear, nMonth, nDay, nHour, nMinute, nSecond) +
                           (kEpochDays - kUnixDays) * kSecondsPerDay);
}

CDateTime CDateTime::FromGeneralizedTime(const wxString& strText)
{
    // YYYYMMDDHHMMSS, an optional fraction of a second (dropped: dates keep whole seconds), then Z.
    const std::wstring text = strText.ToStdWstring();
    // Fourteen digits and the Z make 15 characters, the shortest text accepted.
    if (text.size() < 15 || text.back() != L'Z')
        return Invalid();
    for (size_t i = 0; i < 14; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return Invalid();
    if (text.size() > 15)
    {
        if (text[14] != L'.' && text[14] != L',')
            return Invalid();
        // Sixteen characters would be a separator followed directly by Z, with no digit of a
        // fraction between them.
        if (text.size() == 16)
            return Invalid();
        for (size_t i = 15; i + 1 < text.size(); ++i)
            if (text[i] < L'0' || text[i] > L'9')
                return Invalid();
    }
    auto number = [&text](size_t pos, size_t len) {
        int n = 0;
        for (size_t i = pos; i < pos + len; ++i)
            n = n * 10 + (text[i] - L'0');
        return n;
    };
    return FromUtcFields(number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), number(12, 2));
}

int CDateTime::GetYear() const
{
    if (!IsValid())
        return -1;
    int y, m, d;
    CivilFromDays(GetDayNumber() + kEpochDays, y, m, d);
    return y;
}

int CDateTime::GetMonth() const
{
    if (!IsValid())
        return -1;
    int y, m, d;
    CivilFromDays(GetDayNumber() + kEpochDays, y, m, d);
    return m;
}

int CDateTime::GetDay() const
{
    if (!IsValid())
        return -1;
    int y, m, d;
    CivilFromDays(GetDayNumber() + kEpochDays, y, m, d);
    return d;
}

int CDateTime::GetHour() const
{
    // GetDayNumber rounds down, so the seconds left after taking off whole days are never
    // negative, also before the epoch.
    return IsValid() ? static_cast<int>((Seconds() - GetDayNumber() * kSecondsPerDay) / 3600) : -1;
}

int CDateTime::GetMinute() const
{
    return IsValid() ? static_cast<int>((Seconds() - GetDayNumber() * kSecondsPerDay) / 60 % 60) : -1;
}

int CDateTime::GetSecond() const
{
    return IsValid() ? static_cast<int>((Seconds() - GetDayNumber() * kSecondsPerDay) % 60) : -1;
}

// The remainder is made positive in two steps for days before the epoch: day -7 gives -1, then 6,
// and so 7 for Saturday, just as day 0 does.
int CDateTime::GetDayOfWeek() const
{
    if (!IsValid())
        return -1;
    // Day 0, 30 December 1899, was a Saturday.
    const int64_t fromSunday = ((GetDayNumber() + 6) % 7 + 7) % 7;
    return static_cast<int>(fromSunday) + 1;
}

long CDateTime::GetDayNumber() const { return static_cast<long>(FloorDiv(Seconds(), kSecondsPerDay)); }

CDateTime CDateTime::DateOnly() const
{
    return IsValid() ? FromSeconds(static_cast<int64_t>(GetDayNumber()) * kSecondsPerDay) : Invalid();
}

CDateTime CDateTime::AddDays(int nDays) const
{
    // The product is taken in 64 bits, since a large nDays times 86400 would overflow an int.
    // FromSeconds then refuses a result outside the range.
    return IsValid() ? FromSeconds(Seconds() + static_cast<int64_t>(nDays) * kSecondsPerDay) : Invalid();
}

bool CDateTime::IsZero() const { return IsValid() && std::fabs(LinearDays(m_dt)) < kHalfSecondInDays; }

wxString CDateTime::Format(const wxString& strPattern) const
{
    if (!IsValid())
        return wxString();
    const CalendarFields f = FieldsOfSeconds(Seconds());
    const int year = f.nYear, month = f.nMonth, day = f.nDay, hour = f.nHour, minute = f.nMinute,
              second = f.nSecond;
    std::wstring out;
    const std::wstring pattern = strPattern.ToStdWstring();
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // A lone % at the very end has no letter after it and is copied as it stands; an unknown
        // letter further down keeps its % as well.
        if (pattern[i] != L'%' || i + 1 == pattern.size())
        {
            out += pattern[i];
            continue;
        }
        const wchar_t field = pattern[++i];
        switch (field)
        {
        case L'd': AppendNumber(out, day, 2); break;
        case L'm': AppendNumber(out, month, 2); break;
        case L'Y': AppendNumber(out, year, 4); break;
        case L'y': AppendNumber(out, year % 100, 2); break;
        case L'H': AppendNumber(out, hour, 2); break;
        case L'I': AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, 2); break;
        case L'M': AppendNumber(out, minute, 2); break;
        case L'S': AppendNumber(out, second, 2); break;
        case L'p': out += hour < 12 ? L"AM" : L"PM"; break;
        case L'b': out += wxString(kMonthNames[month - 1]).Left(3).ToStdWstring(); break;
        case L'B': out += wxString(kMonthNames[month - 1]).ToStdWstring(); break;
        case L'%': out += L'%'; break;
        default:
            out += L'%';
            out += field;
            break;
        }
    }
    return wxString(out);
}

wxString CDateTime::FormatVariantText() const
{
    if (!IsValid())
        return wxString();
    const CalendarFields f = FieldsOfSeconds(Seconds());
    std::wstring text;
    text.reserve(24);
    if (f.nDayNumber != 0)
    {
        AppendNumber(text, f.nMonth, 1);
        text += L'/';
        AppendNumber(text, f.nDay, 1);
        text += L'/';
        AppendNumber(text, f.nYear, 4);
    }
    // On day 0 the time is written even at midnight, so the zero date gives "12:00:00 AM" and a
    // valid date never gives an empty text.
    if (f.nSecondOfDay != 0 || f.nDayNumber == 0)
    {
        if (!text.empty())
            text += L' ';
        AppendNumber(text, f.nHour % 12 == 0 ? 12 : f.nHour % 12, 1);
        text += L':';
        AppendNumber(text, f.nMinute, 2);
        text += L':';
        AppendNumber(text, f.nSecond, 2);
        text += f.nHour < 12 ? L" AM" : L" PM";
    }
    return wxString(text);
}

bool CDateTime::operator==(const CDateTime& other) const
{
    // Compared as linear days because raw values run backwards before the epoch: -1.75 is later in
    // the day than -1.25. Two invalid dates are not equal, so != holds between them.
    return IsValid() && other.IsValid() && std::fabs(LinearDays(m_dt) - LinearDays(other.m_dt)) < kHalfSecondInDays;
}

bool CDateTime::operator<(const CDateTime& other) const
{
    // The complement of the tolerance in ==, so of two valid dates exactly one of <, == and >
    // holds.
    return IsValid() && other.IsValid() && LinearDays(other.m_dt) - LinearDays(m_dt) >= kHalfSecondInDays;
}

bool CDateTime::operator<=(const CDateTime& other) const
{
    return IsValid() && other.IsValid() && LinearDays(m_dt) - LinearDays(other.m_dt) < kHalfSecondInDays;
}
