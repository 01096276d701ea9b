#pragma once
#include <cstdint>
#include <ctime>

#include <wx/string.h>

/// A local date and time as an automation date (days since 30 December 1899, 00:00, the fraction
/// being the time of day) with a validity status. Dates run from 1 January 100 to 31 December 9999
/// and are kept to the second. The time zone is the C library's (TZ).
class CDateTime
{
public:
    enum DateTimeStatus
    {
        valid,
        invalid
    };

    /// The zero date, 30 December 1899 00:00, valid.
    CDateTime() = default;
    /// From an automation date; invalid outside the range of dates.
    explicit CDateTime(double dAutomationDate);
    /// From local calendar fields (month 1-12, day 1-31, hour 0-23); invalid when any is out of range.
    CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);
    /// The local time at an instant.
    explicit CDateTime(time_t t);

    static CDateTime Now();
    static CDateTime Invalid();

    /// A directory large integer (100-ns ticks since 1 January 1601 UTC) as the local time of that
    /// instant, with the offset in force then (a July logon read in winter keeps its summer time).
    /// 0, the directory's "never", gives an invalid date, and so does a value past the range of
    /// dates, such as 0x7FFFFFFFFFFFFFFF ("never expires"), or one before 1601 in local time.
    static CDateTime FromDirectoryTicks(int64_t nTicks);

    /// A UTC calendar time as the local time of that instant, as above; invalid when a field is out
    /// of range.
    static CDateTime FromUtcFields(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);
    /// A directory UTC time text such as "20240115100000.0Z" as local time, as FromUtcFields does;
    /// invalid when the text is not of that form.
    static CDateTime FromGeneralizedTime(const wxString& strText);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }
    double GetAutomationDate() const { return m_dt; }

    // Calendar fields of a valid date; -1 for an invalid one.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    /// 1 for Sunday to 7 for Saturday.
    int GetDayOfWeek() const;

    /// Whole calendar days from 30 December 1899 to this date (time of day ignored; negative before).
    long GetDayNumber() const;
    /// The same day at 00:00.
    CDateTime DateOnly() const;
    /// The same time of day n calendar days later (earlier for negative n); invalid past the range.
    CDateTime AddDays(int nDays) const;

    /// Valid and within half a second of the zero date, the date a record keeps when it was given none.
    bool IsZero() const;

    /// The date formatted by a pattern of %d %m %Y %y %H %I %M %S %p %b %B %%, month names and
    /// AM/PM in English; empty for an invalid date.
    wxString Format(const wxString& strPattern) const;

    /// The platform's standard text of a date value: "M/D/YYYY h:mm:ss AM", without the time at
    /// midnight and without the date on day 0; empty for an invalid date.
    wxString FormatVariantText() const;

    // Two dates are equal within half a second. A comparison with an invalid date is false.
    bool operator==(const CDateTime& other) const;
    bool operator!=(const CDateTime& other) const { return !(*this == other); }
    bool operator<(const CDateTime& other) const;
    bool operator>(const CDateTime& other) const { return other < *this; }
    bool operator<=(const CDateTime& other) const;
    bool operator>=(const CDateTime& other) const { return other <= *this; }

private:
    static CDateTime FromSeconds(int64_t nSeconds);
    static CDateTime FromUnixSeconds(int64_t nUnixSeconds);
    int64_t Seconds() const;

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
