#pragma once
#include <array>

#include <wx/string.h>

// A recurrence of a schedule as one line of its file, TYPE;DAYS;TIME;DATE;MONTHS, e.g.
// "Weekly;Mon,Wed;18:00;01/15/2024;-", and the sentences the recurrence list shows for it. The
// list's sentences are read back by position, so they keep fixed character counts before DAYS.

inline const wxString DAILY_TYPE = "Daily";
inline const wxString WEEKLY_TYPE = "Weekly";
inline const wxString MONTHLY_TYPE = "Monthly";
inline const wxString EVERY_MONTH_TEXT = "every";

inline const wxString SELECT_WEEK_DAY_TEXT = "Please select week day.";
inline const wxString SELECT_DATE_TEXT = "Please select date.";
inline const wxString DAY_31_INVALID_TEXT = "The day of month to run is set to 31.This day is not valid for the months.";
inline const wxString DAY_30_INVALID_TEXT = "The day of month to run is set to 30.This day is not valid for the months.";
inline const wxString SELECT_ONE_MONTH_TEXT = "Please select at least one month.";

/// The five fields of an entry; a missing field is empty.
struct ScheduleEntryFields
{
    wxString m_strType;
    wxString m_strDays;   ///< "-", week days "Mon,Wed" or days of the month "1,15"
    wxString m_strTime;   ///< "HH:MM"
    wxString m_strDate;   ///< "MM/DD/YYYY"
    wxString m_strMonths; ///< "-", "every" or "Jan,Mar"
};

/// Cuts an entry at its ";" separators.
ScheduleEntryFields SplitScheduleEntry(const wxString& strEntry);

/// The entry's line: the fields joined with ";".
wxString JoinScheduleEntry(const ScheduleEntryFields& fields);

/// "MM/DD/YYYY" of a date.
wxString ScheduleDateText(int nMonth, int nDay, int nYear);

/// The line the schedule list shows for an entry; empty for an empty entry or an unknown type.
wxString ScheduleDescription(const wxString& strEntry);

/// The recurrence list's sentence for a row added or edited in a recurrence dialog; empty for an
/// unknown type. An empty month text of a monthly row reads "every month".
wxString AddedRowSentence(const ScheduleEntryFields& fields);

/// The recurrence list's sentence for a stored entry; empty for an unknown type.
wxString StoredRowSentence(const ScheduleEntryFields& fields);

/// The entry of a recurrence list row (its type and either form of sentence).
wxString RowToEntry(const wxString& strType, const wxString& strSentence);

/// What a recurrence dialog opened to edit a row is given: hour, minute, start date, days, months.
struct RowRecurrence
{
    wxString m_strHour;
    wxString m_strMinute;
    wxString m_strDate;
    wxString m_strDays;
    wxString m_strMonths;
};

/// Reads a row's sentence back for editing; false for an unknown type.
bool RowToRecurrence(const wxString& strType, const wxString& strSentence, RowRecurrence& recurrence);

/// Monday first, Sunday last.
using WeekDayTicks = std::array<bool, 7>;
/// Day 1 at index 0.
using MonthDayTicks = std::array<bool, 31>;
/// January at index 0.
using MonthTicks = std::array<bool, 12>;

/// "Mon,Wed,Sun" for the ticked days; empty when none.
wxString WeekDaysText(const WeekDayTicks& ticks);
/// The days of a week-day text ("Mon,Wed"); tokens that are not day names are passed over.
WeekDayTicks WeekDaysFromText(const wxString& strDays);

/// "1,15,31" for the ticked days; empty when none.
wxString MonthDaysText(const MonthDayTicks& ticks);
/// The days of a day text ("1,15"); other tokens are passed over.
MonthDayTicks MonthDaysFromText(const wxString& strDays);

/// Which lengths of month a month choice holds.
struct MonthLengths
{
    bool m_b31 = false;
    bool m_b30 = false;
    bool m_bFebruary = false;
};

/// "every" when all twelve are ticked, otherwise "Jan,June,Dec"; empty when none.
wxString MonthsText(const MonthTicks& ticks);
/// The months of a month text; tokens compare without regard to case, unknown ones are passed over.
MonthTicks MonthsFromText(const wxString& strMonths);
/// The lengths among the ticked months.
MonthLengths LengthsOfMonths(const MonthTicks& ticks);
/// The lengths a month text names; "every" names none.
MonthLengths LengthsOfMonthText(const wxString& strMonths);

/// The weekly dialog's check: SELECT_WEEK_DAY_TEXT when no day is ticked, else empty.
wxString CheckWeekDays(const WeekDayTicks& ticks);

/// The monthly dialog's check of the days against the month choice; empty when accepted.
wxString CheckMonthDays(const MonthDayTicks& ticks, const wxString& strMonths, const MonthLengths& lengths);

/// Reads a start date text "MM/DD/YYYY" as a recurrence dialog does (month before the first "/",
/// day between the first two, year the last four characters); false unless it names a real day
/// of a year from 1900 on.
bool ParseScheduleDate(const wxString& strDate, int& nMonth, int& nDay, int& nYear);
