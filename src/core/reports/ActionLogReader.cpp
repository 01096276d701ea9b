/*
 * Reads a folder of day files into report rows. ReadActionLog picks files by the date in their
 * names, sorts them, and passes each through ParseActionLogDay, the type filter and ActionLogRow.
 * Rows gather in the caller's vector, which a progress call may empty, so the running count is
 * kept apart from the vector's size. The same options steer the filter and the layout and must fit
 * the columns of the report.
 */
#include "core/reports/ActionLogReader.h"

#include <algorithm>
#include <utility>

#include <wx/dir.h>

#include "platform/files/FileRead.h"
#include "platform/files/WalkedFile.h"
#include "platform/text/Utf16.h"

namespace
{
constexpr int kProgressEvery = 50;
// A day of a large domain's actions; a file beyond it is taken as damaged rather than read whole.
constexpr size_t kDayFileLimit = 256 * 1024 * 1024;
const wxString kStaleCopyMark = "copyof_ ";
const wxString kNoMail = "N/A";

wxString MailCell(const ActionLogRecord& record)
{
    return record.m_strMail.empty() ? kNoMail : record.m_strMail;
}

// Matches the same two words as ActionFromDetail; the two have to stay in step, or rows get a cell
// too many or too few.
bool HasNoDetail(const wxString& strDetail)
{
    return strDetail == "Delete" || strDetail == "Disable";
}

// The names a listing of the folder gives, files or folders, sorted.
std::vector<wxString> ListNames(const wxString& strFolder, int nFlags)
{
    std::vector<wxString> names;
    std::vector<wxString> all;
    // A folder that cannot be listed gives no names, just like an empty one.
    if (!ListFolder(strFolder, all))
        return names;
    const PathKind wanted = (nFlags & wxDIR_DIRS) ? PathKind::Folder : PathKind::RegularFile;
    for (const wxString& strName : all)
    {
        PathInfo info;
        if (StatPath(strFolder + "/" + strName, info) && info.m_kind == wanted)
            names.push_back(strName);
    }
    // Name order decides between files of the same date, because the later sort by date is stable.
    std::sort(names.begin(), names.end());
    return names;
}
}

wxString ActionLogActionName(const wxString& strDetail)
{
    switch (ActionFromDetail(strDetail))
    {
    case ActionLogKind::Delete:
        return "Delete";
    case ActionLogKind::Disable:
        return "Disable";
    case ActionLogKind::SetRandomPassword:
        return "Reset Password";
    case ActionLogKind::Move:
        break;
    }
    return "Move";
}

CReportRow ActionLogRow(const ActionLogRecord& record, const ActionLogReadOptions& options)
{
    if (options.m_bSetPassword)
        return {record.m_strAccountName, record.m_strDN,         MailCell(record),      record.m_strDetail,
                record.m_strTimePerformed, record.m_strInactivity, record.m_strAccountAge};
    // Four cells here, one optional and three after: a "Disable" line has 8 cells with all actions
    // and 7 without.
    CReportRow row{record.m_strAccountName, record.m_strAccountType, record.m_strDN, MailCell(record)};
    if (options.m_bAllActions)
        row.emplace_back(ActionLogActionName(record.m_strDetail));
    else if (!HasNoDetail(record.m_strDetail))
        row.emplace_back(record.m_strDetail);
    row.emplace_back(record.m_strTimePerformed);
    row.emplace_back(record.m_strInactivity);
    row.emplace_back(record.m_strAccountAge);
    return row;
}

bool PassesActionTypeFilter(const wxString& strAccountType, const ActionLogReadOptions& options)
{
    if (options.m_bSetPassword)
        return true;
    // Each choice drops the other type instead of asking for its own, so a line with any other
    // type text passes both.
    if (options.m_nAccountType == 1)
        return strAccountType.CmpNoCase("computer") != 0;
    if (options.m_nAccountType == 2)
        return strAccountType.CmpNoCase("user") != 0;
    return true;
}

std::vector<ActionLogRecord> ParseActionLogDay(const std::string& bytes, int* pnRefused)
{
    std::vector<ActionLogRecord> records;
    const wxString strText = FromUtf16LE(bytes);
    size_t nStart = 0;
    // The next search runs from nStart, which the body has to move past the line feed first;
    // otherwise the same one would be found forever.
    for (size_t nEnd = strText.find('\n'); nEnd != wxString::npos; nEnd = strText.find('\n', nStart))
    {
        ActionLogRecord record;
        if (ParseActionLogLine(strText.substr(nStart, nEnd - nStart), record))
            records.push_back(std::move(record));
        else if (nEnd > nStart && pnRefused)
            ++*pnRefused;
        nStart = nEnd + 1;
    }
    return records;
}

ActionLogReading ReadActionLog(const wxString& strFolder, const CDateTime& from, const CDateTime& to,
                               const ActionLogReadOptions& options, int nStartCount, std::vector<CReportRow>& rows,
                               const std::function<void(int nCount, std::vector<CReportRow>& rows)>& onProgress,
                               const StopToken& stop)
{
    ActionLogReading reading;
    // Starting from the earlier rows lets a search over several folders show one continuous count.
    reading.m_nCount = nStartCount;

    // The day files of the period, in date order.
    std::vector<std::pair<CDateTime, wxString>> days;
    for (const wxString& strName : ListNames(strFolder, wxDIR_FILES))
    {
        // The mark is tested for being empty first, since every name contains the empty text.
        if (strName.Contains(kStaleCopyMark) ||
            (!options.m_strSkipNameMark.empty() && strName.Contains(options.m_strSkipNameMark)))
            continue;
        const CDateTime date = ActionLogDayFileDate(strName);
        // File dates stand at 00:00, so `from` has to be the start of its day: with 08:00 on March
        // 9, the file of March 9 is left out. `to` may be at any time of its day.
        if (date.IsValid() && from <= date && date <= to)
            days.emplace_back(date, strName);
    }
    std::stable_sort(days.begin(), days.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& day : days)
    {
        if (stop.StopRequested())
        {
            reading.m_bStopped = true;
            break;
        }
        // Read in place: the scheduler only ever appends whole lines, and a copy elsewhere could be
        // swapped by someone else before it is read.
        std::string bytes;
        // A file that cannot be read or exceeds the limit adds no rows and no refused lines, and
        // the next day is still read.
        if (!ReadFileBytesBelow(strFolder, day.second, bytes, kDayFileLimit))
            continue;
        for (const ActionLogRecord& record : ParseActionLogDay(bytes, &reading.m_nRefused))
        {
            if (!PassesActionTypeFilter(record.m_strAccountType, options))
                continue;
            rows.push_back(ActionLogRow(record, options));
            // Takes the count before this row: starting at 0, the row that finds 50 makes no call,
            // and the 101st row finds 100 and reports 100 with 101 rows made.
            const int nBefore = reading.m_nCount++;
            if (nBefore % kProgressEvery == 0 && nBefore > kProgressEvery && onProgress)
                onProgress(nBefore, rows);
            if (stop.StopRequested())
            {
                reading.m_bStopped = true;
                break;
            }
        }
        // The break above leaves just the loop over the records; this one ends the loop over the
        // days.
        if (reading.m_bStopped)
            break;
    }
    // Runs after a stop too, so that rows added since the last progress call still reach the
    // caller.
    if (onProgress)
        onProgress(reading.m_nCount, rows);
    return reading;
}

std::vector<wxString> ActionLogFolders(const wxString& strLogDataFolder)
{
    return ListNames(strLogDataFolder, wxDIR_DIRS);
}
