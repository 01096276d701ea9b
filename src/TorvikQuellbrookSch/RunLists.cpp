#include "TorvikQuellbrookSch/RunLists.h"

#include <cstdio>
#include <cwchar>

#include "platform/files/FileIo.h"
#include "platform/files/SettingsFile.h"
#include "platform/text/ShownText.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// The run logs live in the data folders of the administrators' group.
constexpr int kFileMode = kDataFileMode;

int LeadingNumber(const wxString& strText)
{
    return static_cast<int>(std::wcstol(strText.wc_str(), nullptr, 10));
}

// Reads a log of today into lines after the date line, up to the first empty line; false (and the
// log rewritten when it could be read) when it is not today's.
bool TodaysLogLines(const wxString& strPath, const wxString& strToday, std::vector<wxString>& lines)
{
    CSettingsFile file;
    if (!file.Read(strPath))
        return false;
    if (file.line(0) != strToday)
    {
        (void)RewriteRunLog(strPath, strToday);
        return false;
    }
    for (size_t i = 1; i < file.GetLineCount() && !file.line(i).empty(); ++i)
        lines.push_back(file.line(i));
    return true;
}
}

wxString RunLogDateText(const CDateTime& date)
{
    return date.Format("%B%d%Y");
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
        // A run this scheduler made today counts whatever minute it was made in: the configured
        // minute comes again after it only when the clock went back (the repeated autumn hour).
        if (!it->m_strRunTime.empty())
            return false;
        m_rows.erase(it);
        return true;
    }
    return true;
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

void LoadAlertRunLog(const wxString& strPath, const wxString& strToday, CAlertRunList& list)
{
    std::vector<wxString> lines;
    if (TodaysLogLines(strPath, strToday, lines))
        for (const wxString& strLine : lines)
            list.InsertAtTop({strLine, wxString()});
}

void LoadScheduleRunLog(const wxString& strPath, const wxString& strToday, CScheduleRunList& list)
{
    std::vector<wxString> lines;
    if (TodaysLogLines(strPath, strToday, lines))
        for (const wxString& strLine : lines)
            list.InsertAtTop(SplitScheduleLogLine(strLine));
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
