#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "platform/datetime/DateTime.h"
#include "platform/files/ProgramLayout.h"
#include "platform/files/SettingsRead.h"

// What the scheduler already ran today: the alert and schedule run lists in memory and their run
// logs, "TempData/TQBK Backup/ZMRKAlertlogfile" and "ZMRKSchlogfile", which let a scheduler
// restarted the same day skip what ran. A log's first line is the date it belongs to.

constexpr const char* kAlertRunLogName = "ZMRKAlertlogfile";
constexpr const char* kScheduleRunLogName = "ZMRKSchlogfile";
/// The path of a run log, by its name, in the program folder.
inline wxString RunLogPath(const wxString& strProgramFolder, const char* pszLogName)
{
    return ProgramFolderPath(strProgramFolder, {kTempDataFolder, kRunLogsFolder, pszLogName});
}
/// Joins the four values of a schedule log line.
constexpr wchar_t kScheduleLogSeparator = L'`';

/// A log's date line: full English month name, two-digit day, four-digit year, run together.
wxString RunLogDateText(const CDateTime& date);
/// The day a date line names, at 00:00; invalid when it names none.
CDateTime RunLogDate(const wxString& strText);

/// Seconds since midnight of a time of day, to the minute: (hour * 60 + minute) * 60.
int64_t TimeOfDaySpan(int nHour, int nMinute);
/// The span of the configured alert time from its hour and minute texts, each taken by its leading
/// decimal value (a text that is not a number counts as 0).
int64_t ConfiguredSpan(const wxString& strHour, const wxString& strMinute);
/// A span as "%H%M": two-digit hours and minutes, no separator.
wxString FormatHourMinute(int64_t nSpan);

/// One domain whose alert ran today. The run time is the configured minute the run was for, "%H%M";
/// empty when it is not known (a row loaded from the log whose day file does not say it).
struct AlertRunRow
{
    wxString m_strDomain;
    wxString m_strRunTime;
};

/// The alert run list; used by the dialog thread only.
class CAlertRunList
{
public:
    void Clear() { m_rows.clear(); }
    void InsertAtTop(const AlertRunRow& row) { m_rows.insert(m_rows.begin(), row); }
    void Add(const AlertRunRow& row) { m_rows.push_back(row); }
    const std::vector<AlertRunRow>& Rows() const { return m_rows; }

    /// Whether the domain's alert is due, given spans with nCurrentSpan >= nConfiguredSpan: due without
    /// a row for the domain (compared exactly); not due when the pass is past the configured minute;
    /// within that minute not due after a run for this minute or for a minute not known, while a row
    /// of a run for another minute (the alert time was moved to this one after the day's run) is
    /// dropped and the alert is due again.
    bool IsAlertDue(const wxString& strDomain, int64_t nConfiguredSpan, int64_t nCurrentSpan);
    /// The domain's row, or none.
    AlertRunRow* Find(const wxString& strDomain);

private:
    std::vector<AlertRunRow> m_rows;
};

/// One schedule entry that ran today.
struct ScheduleRunRow
{
    wxString m_strDomain;
    wxString m_strName;
    wxString m_strType; ///< "Daily", "Weekly" or "Monthly"
    wxString m_strTime; ///< "HH:MM" as the entry holds it
    bool operator==(const ScheduleRunRow& other) const
    {
        return m_strDomain == other.m_strDomain && m_strName == other.m_strName && m_strType == other.m_strType &&
               m_strTime == other.m_strTime;
    }
};

/// A schedule log line split from the right at the grave accent; a line without one is all domain.
ScheduleRunRow SplitScheduleLogLine(const wxString& strLine);
/// The log line of a row: its four values joined by the grave accent.
wxString ScheduleLogLine(const ScheduleRunRow& row);

/// The schedule run list: the schedule worker tests and adds, the dialog thread clears, so every
/// operation takes the lock.
class CScheduleRunList
{
public:
    void Clear();
    void InsertAtTop(const ScheduleRunRow& row);
    void Add(const ScheduleRunRow& row);
    std::vector<ScheduleRunRow> Rows() const;
    /// Not due when a row equals all four values exactly.
    bool IsScheduleDue(const ScheduleRunRow& row) const;

private:
    mutable std::mutex m_mutex;
    std::vector<ScheduleRunRow> m_rows;
};

/// At start-up: the log fills the list, line by line up to the first empty line, each row put at the
/// top, whatever day its first line names, and that day is the answer's: the scheduler ends a day it
/// was stopped on as a running one ends it, and keeps a later day a clock stepped back left. A log
/// whose first line names no day is rewritten to hold today's date only and fills nothing; a log
/// that is not read (missing or damaged) is left alone and fills nothing. Today is the day then.
SettingsRead<CDateTime> LoadAlertRunLog(const wxString& strPath, const CDateTime& today, CAlertRunList& list);
SettingsRead<CDateTime> LoadScheduleRunLog(const wxString& strPath, const CDateTime& today, CScheduleRunList& list);
/// The day a loaded log is of; a log that was there and cannot be read is said in the service's
/// error log: what it kept of the day is lost.
CDateTime LoadedRunLogDay(const SettingsRead<CDateTime>& log);

/// Rewrites a log (created when missing) to hold only the date line.
bool RewriteRunLog(const wxString& strPath, const wxString& strDateText);
/// Adds the domain to an existing alert log unless a line before the first empty one names it.
void AppendAlertRunLog(const wxString& strPath, const wxString& strDomain);
/// Adds a run line to an existing schedule log.
void AppendScheduleRunLog(const wxString& strPath, const ScheduleRunRow& row);

/// Appends a line of no domain's to the service's error log unless the log ends with it already;
/// when it cannot be written, the line goes to standard error.
void AppendServiceErrorLine(const wxString& strLine);

/// Appends a line and CR LF to a domain folder's "error.txt", which only the administrator reads;
/// when it cannot be written, the line goes to standard error with the reason.
void AppendDomainErrorLine(const wxString& strDomainFolder, const wxString& strError);
