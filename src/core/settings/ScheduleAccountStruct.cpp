/*
 * Builds the schedule page's records from a domain's schedule files and checks them against those
 * files later. Loading reads each listed file, turns a readable one into display texts and gives
 * any other a placeholder record with the reason. Each readable record also keeps the settings it
 * came from, which CheckScheduleFile compares with a fresh read. Loading and checking share
 * ReadListedSchedule, so both judge a file by the same rules.
 */
#include "core/settings/ScheduleAccountStruct.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "core/settings/ScheduleEntry.h"
#include "platform/files/SettingsFile.h"
#include "platform/files/WalkedFile.h"
#include "platform/text/JoinTexts.h"

namespace
{
const wxString LINE_END = "\r\n";

// Keeps the order of the given items and leaves no stray comma for those not chosen: CSV and HTML
// without PDF give "CSV,HTML". With nothing chosen the list passed on is empty.
wxString JoinChosen(const std::vector<std::pair<bool, wxString>>& items)
{
    std::vector<wxString> chosen;
    for (const auto& [bChosen, strItem] : items)
        if (bChosen)
            chosen.push_back(strItem);
    return JoinTexts(chosen, ",");
}

// Compares the lines the two schedules would be stored as, along with the final line feed flag, so
// a difference that never reaches the file does not count as a change.
bool SameSchedule(const ScheduleSettings& a, const ScheduleSettings& b)
{
    const ScheduleFileLines linesA = ScheduleLines(a);
    const ScheduleFileLines linesB = ScheduleLines(b);
    return linesA.m_lines == linesB.m_lines && linesA.m_bLastLineFeed == linesB.m_bLastLineFeed;
}
}

void UpdateScheduleRecord(ScheduleAccountStruct& record, const ScheduleSettings& s)
{
    // The whole settings are replaced here, even where a display field below keeps an earlier
    // value. CheckScheduleFile relies on this copy and not on the shown texts.
    record.m_settings = s;
    record.strScheduleName = s.m_strScheduleName;
    record.strDescription = s.m_strDescription;
    record.strOUText = s.m_strOUText;
    record.strSubject = s.m_strSubject;
    record.strRecipients = s.m_strRecipients;
    record.strDontSendBlank = s.m_bDontSendBlank ? "Yes" : "No";
    if (s.m_family == ScheduleFamily::Account)
    {
        record.strReportType = GENERAL_REPORT_TYPE_TEXT;
        // The account type is assigned only for a chosen report, so in a record being updated the
        // earlier text stays. A new record starts with it empty.
        if (s.m_neverLoggedOn.m_bChosen)
            record.strNeverLoggedOnAccountType = s.m_neverLoggedOn.m_strAccountType;
        if (s.m_realLastLogon.m_bChosen)
        {
            record.strRealLastLogonPeriod = s.m_realLastLogon.m_strPeriod;
            record.strRealLastLogonAccountType = s.m_realLastLogon.m_strAccountType;
        }
        if (s.m_inactive.m_bChosen)
        {
            record.strInactiveDays = s.m_inactive.m_strPeriod;
            record.strInactiveAccountType = s.m_inactive.m_strAccountType;
        }
        record.strReports = JoinChosen({{s.m_neverLoggedOn.m_bChosen, NEVER_LOGGED_ON_REPORT_TITLE},
                                        {s.m_realLastLogon.m_bChosen, REAL_LAST_LOGON_REPORT_TITLE},
                                        {s.m_inactive.m_bChosen, INACTIVE_REPORT_TITLE}});
    }
    else
    {
        record.strReportType = ACTIVITY_REPORT_TYPE_TEXT;
        record.strActionPeriod = s.m_strActionPeriod;
        // Replaces the unit text set above, so it has to come after that assignment. Activity
        // reports show this fixed text whatever units the settings hold.
        record.strOUText = NO_UNITS_TEXT;
        if (s.m_allAction.m_bChosen)
            record.strAllActionAccountType = s.m_allAction.m_strAccountType;
        if (s.m_disabled.m_bChosen)
            record.strDisabledAccountType = s.m_disabled.m_strAccountType;
        if (s.m_moved.m_bChosen)
            record.strMovedAccountType = s.m_moved.m_strAccountType;
        if (s.m_deleted.m_bChosen)
            record.strDeletedAccountType = s.m_deleted.m_strAccountType;
        record.strReports = JoinChosen({{s.m_allAction.m_bChosen, ALL_ACTION_REPORT_TITLE},
                                        {s.m_setPassword.m_bChosen, SET_PASSWORD_REPORT_TITLE},
                                        {s.m_disabled.m_bChosen, DISABLED_REPORT_TITLE},
                                        {s.m_moved.m_bChosen, MOVED_REPORT_TITLE},
                                        {s.m_deleted.m_bChosen, DELETED_REPORT_TITLE}});
    }
    record.strFormats = JoinChosen({{s.m_bCSV, "CSV"}, {s.m_bPDF, "PDF"}, {s.m_bHTML, "HTML"}});
    // The loop appends, so without this an updated record would list its old times before the new
    // ones.
    record.strScheduleTimes.clear();
    for (const wxString& strEntry : s.m_arrScheduleEntries)
        record.strScheduleTimes += ScheduleDescription(strEntry) + LINE_END;
}

ScheduleAccountStruct ScheduleRecordFrom(const ScheduleSettings& schedule)
{
    ScheduleAccountStruct record;
    UpdateScheduleRecord(record, schedule);
    return record;
}

ScheduleAccountStruct DamagedScheduleRecord(const wxString& strFileName)
{
    // The settings stay at their defaults and say nothing about the file, so they must not be
    // compared with it; CheckScheduleFile avoids that by looking at the listed state first.
    ScheduleAccountStruct record;
    record.strScheduleName = strFileName;
    record.strDescription = DAMAGED_SCHEDULE_TEXT;
    return record;
}

namespace
{
// The schedule a listed file holds; damaged too when it names another file.
SettingsRead<ScheduleSettings> ReadListedSchedule(const wxString& strDomainFolder, const wxString& strFileName)
{
    SettingsRead<ScheduleSettings> read = ReadScheduleFile(strDomainFolder, strFileName);
    // The comparison respects letter case. A file that could not be read skips it and keeps its
    // own state and reason.
    if (read && read.m_value.m_strScheduleName != strFileName)
        return SettingsRead<ScheduleSettings>::Damaged(
            DamagedFileText(ScheduleFilePath(strDomainFolder, strFileName), "its first line names another schedule"));
    return read;
}
}

std::vector<ListedSchedule> LoadScheduleRecords(const wxString& strDomainFolder)
{
    std::vector<ListedSchedule> records;
    for (const wxString& strFileName : ListScheduleFiles(strDomainFolder))
    {
        // A file that fails still gets its entry, so one damaged schedule neither hides the others
        // nor vanishes from the page.
        const SettingsRead<ScheduleSettings> read = ReadListedSchedule(strDomainFolder, strFileName);
        records.push_back(read ? ListedSchedule::Read(ScheduleRecordFrom(read.m_value))
                               : ListedSchedule{read.m_state, DamagedScheduleRecord(strFileName), read.m_strReason});
    }
    return records;
}

ScheduleFileState CheckScheduleFile(const wxString& strDomainFolder, const ListedSchedule& listed)
{
    const ScheduleAccountStruct& record = listed.m_value;
    bool bListed = false;
    // The name finds the file for both kinds of record: a damaged one carries the file name
    // itself, and a readable one was accepted only because its name equals the file name.
    for (const wxString& strName : ListScheduleFiles(strDomainFolder))
        bListed = bListed || strName == record.strScheduleName;
    if (!bListed)
        return ScheduleFileState::Gone;
    const SettingsRead<ScheduleSettings> now = ReadListedSchedule(strDomainFolder, record.strScheduleName);
    // A record that was unreadable has no settings to compare. It counts as changed only once the
    // file can be read; while it still cannot, it is unchanged, even if its bytes differ.
    if (!listed)
        return now ? ScheduleFileState::Changed : ScheduleFileState::Unchanged;
    // A file that was readable and no longer is counts as changed too, as there is nothing left to
    // compare.
    return now && SameSchedule(now.m_value, record.m_settings) ? ScheduleFileState::Unchanged
                                                                : ScheduleFileState::Changed;
}

bool RemoveScheduleFile(const wxString& strDomainFolder, const wxString& strFileName, wxString& strError)
{
    // Built ahead of the name check because the refusal message shows it; the disk is not touched
    // until the name has passed.
    const wxString strPath = ScheduleFilePath(strDomainFolder, strFileName);
    // A listed name is one entry of the schedule folder, never a way out of it.
    if (strFileName.empty() || strFileName == "." || strFileName == ".." || strFileName.Find('/') != wxNOT_FOUND)
    {
        strError = "\"" + strPath + "\" is not a schedule file.";
        return false;
    }
    // Reports a file that is already gone as a failure, with the system's own text for it. If the
    // look itself fails, the removal below goes ahead and supplies the reason.
    if (PathInfo info; StatPath(strPath, info) && info.m_kind == PathKind::Missing)
    {
        strError = "\"" + strPath + "\" could not be deleted: " + wxString::FromUTF8(std::strerror(ENOENT)) + ".";
        return false;
    }
    if (const FileResult removed = RemoveFile(strPath); !removed)
    {
        strError = "\"" + strPath + "\" could not be deleted: " + removed.m_strError;
        return false;
    }
    return true;
}

wxString ShownReports(const wxString& strReports)
{
    wxString strShown = strReports;
    // Undoes the joining done by JoinChosen. It splits at every comma, so a report title must not
    // contain one.
    strShown.Replace(",", LINE_END);
    return strShown;
}

wxString ShownRecipients(const wxString& strRecipients)
{
    wxString strShown = strRecipients;
    // Drops the closing separator before the rest become line ends: "a;b;" shows as two lines,
    // where it would otherwise end with an empty third. Only one is dropped.
    if (strShown.EndsWith(";"))
        strShown.RemoveLast();
    strShown.Replace(";", LINE_END);
    return strShown;
}

// The earliest match wins: "in" finds 1 in "Sales", "Info", "Inbox". An empty text matches the
// first entry, and an empty list gives -1.
int FindEntryByPrefix(const std::vector<wxString>& entries, const wxString& strText)
{
    const wxString strLower = strText.Lower();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Lower().StartsWith(strLower))
            return static_cast<int>(i);
    return -1;
}
