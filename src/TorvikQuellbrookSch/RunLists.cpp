#include "TorvikQuellbrookSch/RunLists.h"

#include <cstdio>
#include <cwchar>

#include "platform/files/FileIo.h"
#include "platform/files/SettingsFile.h"
#include "platform/text/ShownText.h"
#include "platform/files/ProgramLayout.h"
#include "platform/service/SchedulerService.h"

namespace
{
// The run logs live in the data folders of the administrators' group.
constexpr int kFileMode = kDataFileMode;

int LeadingNumber(const wxString& strText)
{
    return static_cast<int>(std::wcstol(strText.wc_str(), nullptr, 10));
}

// Reads a log's lines after the date line, up to the first empty line, and gives the day it is of;
// a log that names no day is rewritten with today's date, and today is given.
SettingsRead<CDateTime> LogLines(const wxString& strPath, const CDateTime& today, std::vector<wxString>& lines)
{
    const SettingsRead<CSettingsFile> file = ReadSettingsFile(strPath);
    if (!file)
    {
        SettingsRead<CDateTime> unread = file.NotRead<CDateTime>();
        unread.m_value = today.DateOnly();
        return unread;
    }
    const CDateTime day = RunLogDate(file.m_value.line(0));
    if (!day.IsValid())
    {
        (void)RewriteRunLog(strPath, RunLogDateText(today));
        return SettingsRead<CDateTime>::Read(today.DateOnly());
    }
    for (size_t i = 1; i < file.m_value.GetLineCount() && !file.m_value.line(i).empty(); ++i)
        lines.push_back(file.m_value.line(i));
    return SettingsRead<CDateTime>::Read(day);
}
}

wxString RunLogDateText(const CDateTime& date)
{
    return date.Format("%B%d%Y");
}

CDateTime RunLogDate(const wxString& strText)
{
    for (int nMonth = 1; nMonth <= 12; ++nMonth)
    {
        const wxString strMonth = CDateTime(2000, nMonth, 1, 0, 0, 0).Format("%B");
        long nDay = 0, nYear = 0;
        const wxString strRest = strText.Mid(strMonth.length());
        if (!strText.StartsWith(strMonth) || strRest.length() != 6 || !strRest.Left(2).ToLong(&nDay) ||
            !strRest.Mid(2).ToLong(&nYear))
            continue;
        const CDateTime day(static_cast<int>(nYear), nMonth, static_cast<int>(nDay), 0, 0, 0);
        // Only the writer's own spelling names a day: no sign, no blank, no day past the month's end.
        if (day.IsValid() && RunLogDateText(day) == strText)
            return day;
    }
    return CDateTime::Invalid();
}

int64_t TimeOfDaySpan(int nHour, int nMinute)
{
    return (static_cast<int64_t>(nHour) * 60 + nMinute) * 60;
}

int64_t ConfiguredSpan(const wxString& strHour, const wxString& strMinute)
{
    return TimeOfDaySpan(LeadingNumber(strHour), LeadingNumber(strMinute));
}

wxString FormatHourMinute(int64_t nSpan)
{
    const int64_t nMinutes = nSpan / 60;
    return wxString::Format("%02d%02d", static_cast<int>(nMinutes / 60), static_cast<int>(nMinutes % 60));
}

bool CAlertRunList::IsAlertDue(const wxString& strDomain, int64_t nConfiguredSpan, int64_t nCurrentSpan)
{
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
    {
        if (it->m_strDomain != strDomain)
            continue;
        if (nCurrentSpan > nConfiguredSpan)
            return false;
        // The minute of the run comes again after it only when the clock went back (the repeated
        // autumn hour, a restart after a step back); a run whose minute is not known counts as
        // one of this minute. Only an alert time moved to this minute after the run runs again.
        if (it->m_strRunTime.empty() || it->m_strRunTime == FormatHourMinute(nCurrentSpan))
            return false;
        m_rows.erase(it);
        return true;
    }
    return true;
}

AlertRunRow* CAlertRunList::Find(const wxString& strDomain)
{
    for (AlertRunRow& row : m_rows)
        if (row.m_strDomain == strDomain)
            return &row;
    return nullptr;
}

ScheduleRunRow SplitScheduleLogLine(const wxString& strLine)
{
    ScheduleRunRow row;
    wxString strRest = strLine;
    for (wxString* value : {&row.m_strTime, &row.m_strType, &row.m_strName})
    {
        const size_t nAt = strRest.rfind(kScheduleLogSeparator);
        if (nAt == wxString::npos)
            break;
        *value = strRest.Mid(nAt + 1);
        strRest.Truncate(nAt);
    }
    row.m_strDomain = strRest;
    return row;
}

wxString ScheduleLogLine(const ScheduleRunRow& row)
{
    return row.m_strDomain + kScheduleLogSeparator + row.m_strName + kScheduleLogSeparator + row.m_strType +
           kScheduleLogSeparator + row.m_strTime;
}

void CScheduleRunList::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rows.clear();
}

void CScheduleRunList::InsertAtTop(const ScheduleRunRow& row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rows.insert(m_rows.begin(), row);
}

void CScheduleRunList::Add(const ScheduleRunRow& row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rows.push_back(row);
}

std::vector<ScheduleRunRow> CScheduleRunList::Rows() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rows;
}

bool CScheduleRunList::IsScheduleDue(const ScheduleRunRow& row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const ScheduleRunRow& ran : m_rows)
        if (ran == row)
            return false;
    return true;
}

SettingsRead<CDateTime> LoadAlertRunLog(const wxString& strPath, const CDateTime& today, CAlertRunList& list)
{
    std::vector<wxString> lines;
    SettingsRead<CDateTime> day = LogLines(strPath, today, lines);
    for (const wxString& strLine : lines)
        list.InsertAtTop({strLine, wxString()});
    return day;
}

SettingsRead<CDateTime> LoadScheduleRunLog(const wxString& strPath, const CDateTime& today, CScheduleRunList& list)
{
    std::vector<wxString> lines;
    SettingsRead<CDateTime> day = LogLines(strPath, today, lines);
    for (const wxString& strLine : lines)
        list.InsertAtTop(SplitScheduleLogLine(strLine));
    return day;
}

CDateTime LoadedRunLogDay(const SettingsRead<CDateTime>& log)
{
    // The passes keep using the list in memory; only a restart loses it.
    if (log.IsDamaged())
        AppendServiceErrorLine("TorvikQuellbrookSch: the run log cannot be read, so what ran today may run again "
                               "after a restart: " + log.m_strReason);
    return log.m_value;
}

bool RewriteRunLog(const wxString& strPath, const wxString& strDateText)
{
    return static_cast<bool>(WriteSettingsFile(strPath, {strDateText}, true, kFileMode));
}

void AppendAlertRunLog(const wxString& strPath, const wxString& strDomain)
{
    CSettingsFile file;
    if (!file.Read(strPath))
        return;
    for (size_t i = 0; i < file.GetLineCount() && !file.line(i).empty(); ++i)
        if (file.line(i) == strDomain)
            return;
    (void)AppendSettingsLine(strPath, strDomain, false);
}

void AppendScheduleRunLog(const wxString& strPath, const ScheduleRunRow& row)
{
    (void)AppendSettingsLine(strPath, ScheduleLogLine(row), false);
}

void AppendServiceErrorLine(const wxString& strLine)
{
    if (!LogServiceErrorOnce(strLine))
        std::fprintf(stderr, "%s\n", ShownLine(strLine).utf8_string().c_str());
}

// The error file is for the administrator, who reads it with any text tool: what a server or a
// name put in the line is shown there, and a line end in it cannot make a line of its own.
void AppendDomainErrorLine(const wxString& strDomainFolder, const wxString& strError)
{
    const wxString strPath = DomainFolderPath(strDomainFolder, {kDomainErrorFileName});
    const wxString strShown = ShownLine(strError);
    const wxScopedCharBuffer utf8 = strShown.utf8_str();
    const std::string line(utf8.data(), utf8.length());
    const FileResult written = AppendFileBytes(strPath, line + "\r\n", true, "\n");
    // Standard error is the service's journal: the note is not lost with the file.
    if (!written)
        std::fprintf(stderr, "%s\n(not in %s: %s)\n", line.c_str(), ShownLine(strPath).utf8_string().c_str(),
                     ShownLine(written.m_strError).utf8_string().c_str());
}
