#include "TorvikQuellbrookSch/ScheduleRunner.h"

#include <cwchar>

#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "TorvikQuellbrook/settings/ScheduleEntry.h"
#include "TorvikQuellbrook/settings/ScheduleFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/SendReportMail.h"

namespace
{
const wxString DEFAULT_SUBJECT = "Torvik Quellbrook";
const wxString WEEK_DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

int Number(const wxString& strText)
{
    return static_cast<int>(std::wcstol(strText.wc_str(), nullptr, 10));
}

std::vector<wxString> Split(const wxString& strText, wxUniChar separator)
{
    std::vector<wxString> parts;
    size_t nStart = 0;
    for (size_t n = strText.find(separator); n != wxString::npos; n = strText.find(separator, nStart))
    {
        parts.push_back(strText.substr(nStart, n - nStart));
        nStart = n + 1;
    }
    parts.push_back(strText.substr(nStart));
    return parts;
}

int64_t EntrySpan(const wxString& strTime)
{
    return TimeOfDaySpan(Number(strTime.Left(2)), Number(strTime.Right(2)));
}

bool StartDateReached(const wxString& strDate, const CDateTime& now)
{
    const size_t nFirst = strDate.find('/');
    const size_t nSecond = nFirst == wxString::npos ? wxString::npos : strDate.find('/', nFirst + 1);
    const int nMonth = Number(strDate.Left(nFirst));
    const int nDay = nFirst == wxString::npos ? 0 : Number(strDate.Mid(nFirst + 1, nSecond - nFirst - 1));
    const int nYear = Number(strDate.Right(4));
    const CDateTime start(nYear, nMonth, nDay, 0, 0, 0);
    // A start date that is no date holds nothing back, as its numbers would not.
    return !start.IsValid() || now.DateOnly() >= start;
}

bool WeekDayListed(const wxString& strDays, int nWeekDay)
{
    for (const wxString& strToken : Split(strDays, ','))
        for (int i = 0; i < 7; ++i)
            if (strToken.CmpNoCase(WEEK_DAYS[i]) == 0 && i + 1 == nWeekDay)
                return true;
    return false;
}

bool MonthDayListed(const wxString& strDays, const wxString& strMonths, const CDateTime& now)
{
    if (strMonths != EVERY_MONTH_TEXT)
    {
        if (strMonths == "-" || strMonths.empty() || !MonthsFromText(strMonths)[now.GetMonth() - 1])
            return false;
    }
    for (const wxString& strToken : Split(strDays, ','))
        if (Number(strToken) == now.GetDay())
            return true;
    return false;
}

wxString Joined(const std::vector<wxString>& texts, const wxString& strSeparator)
{
    wxString joined;
    for (size_t i = 0; i < texts.size(); ++i)
        joined << (i ? strSeparator : wxString()) << texts[i];
    return joined;
}

AccountReportsRequest AccountRequest(const ScheduleSettings& schedule, const ConnectionSettings& connection,
                                     bool bSelected, const wxString& strUnitNames)
{
    AccountReportsRequest request;
    if (schedule.m_neverLoggedOn.m_bChosen)
    {
        request.m_strNeverLoggedOn = NEVER_LOGGED_ON_REPORT_TITLE;
        request.m_strNeverLoggedOnType = schedule.m_neverLoggedOn.m_strAccountType;
    }
    if (schedule.m_realLastLogon.m_bChosen)
    {
        request.m_strRealLastLogon = REAL_LAST_LOGON_REPORT_TITLE;
        request.m_strRealLastLogonType = schedule.m_realLastLogon.m_strAccountType;
        request.m_strRealLastLogonPeriod = schedule.m_realLastLogon.m_strPeriod;
    }
    if (schedule.m_inactive.m_bChosen)
    {
        request.m_strInactive = INACTIVE_REPORT_TITLE;
        request.m_strInactiveType = schedule.m_inactive.m_strAccountType;
        request.m_strInactiveDays = schedule.m_inactive.m_strPeriod;
    }
    request.m_strDomain = connection.m_strDomain;
    request.m_account = connection.m_account;
    request.m_strUnitLine = bSelected ? SELECTED_UNITS_MARKER : schedule.m_strOUText;
    request.m_strUnitNames = strUnitNames;
    request.m_strCSV = schedule.m_bCSV ? "CSV" : "";
    request.m_strHTML = schedule.m_bHTML ? "HTML" : "";
    request.m_strPDF = schedule.m_bPDF ? "PDF" : "";
    request.m_strDontSendBlank = schedule.m_bDontSendBlank ? "Yes" : "No";
    return request;
}

ActionReportsRequest ActionRequest(const ScheduleSettings& schedule, const ConnectionSettings& connection)
{
    ActionReportsRequest request;
    request.m_strPeriod = schedule.m_strActionPeriod;
    const struct
    {
        const ScheduledReport& m_report;
        const wxString& m_strTitle;
        wxString& m_strLine;
        wxString* m_pType;
    } slots[] = {
        {schedule.m_allAction, ALL_ACTION_REPORT_TITLE, request.m_strAllAction, &request.m_strAllActionType},
        {schedule.m_setPassword, SET_PASSWORD_REPORT_TITLE, request.m_strSetPassword, nullptr},
        {schedule.m_disabled, DISABLED_REPORT_TITLE, request.m_strDisabled, &request.m_strDisabledType},
        {schedule.m_moved, MOVED_REPORT_TITLE, request.m_strMoved, &request.m_strMovedType},
        {schedule.m_deleted, DELETED_REPORT_TITLE, request.m_strDeleted, &request.m_strDeletedType},
    };
    for (const auto& slot : slots)
        if (slot.m_report.m_bChosen)
        {
            slot.m_strLine = slot.m_strTitle;
            if (slot.m_pType)
                *slot.m_pType = slot.m_report.m_strAccountType;
        }
    request.m_strDomain = connection.m_strDomain;
    request.m_strCSV = schedule.m_bCSV ? "CSV" : "";
    request.m_strHTML = schedule.m_bHTML ? "HTML" : "";
    request.m_strPDF = schedule.m_bPDF ? "PDF" : "";
    request.m_strDontSendBlank = schedule.m_bDontSendBlank ? "Yes" : "No";
    return request;
}

wxString YesNo(bool bYes)
{
    return bYes ? "Yes" : "No";
}
}

bool IsScheduleEntryDue(const wxString& strEntry, const CDateTime& now)
{
    const ScheduleEntryFields entry = SplitScheduleEntry(strEntry);
    // The months are the rest of the entry, whatever it holds.
    const std::vector<wxString> fields = Split(strEntry, ';');
    wxString strMonths;
    if (fields.size() > 4)
        strMonths = strEntry.Mid(fields[0].length() + fields[1].length() + fields[2].length() +
                                 fields[3].length() + 4);
    if (TimeOfDaySpan(now.GetHour(), now.GetMinute()) < EntrySpan(entry.m_strTime))
        return false;
    if (!StartDateReached(entry.m_strDate, now))
        return false;
    if (entry.m_strType == DAILY_TYPE)
        return true;
    if (entry.m_strType == WEEKLY_TYPE)
        return WeekDayListed(entry.m_strDays, now.GetDayOfWeek());
    if (entry.m_strType == MONTHLY_TYPE)
        return MonthDayListed(entry.m_strDays, strMonths, now);
    return false;
}

bool CScheduleWork::TestDomainBind(const DomainAccount& account, wxString& strError)
{
    return ::TestDomainBind(account, strError);
}

ScheduledReportsResult CScheduleWork::BuildAccountReports(CTorvikQuellbrookSchDlg& dlg,
                                                          const AccountReportsRequest& request)
{
    return ::BuildAccountReports(dlg, request);
}

ScheduledReportsResult CScheduleWork::BuildActionReports(CTorvikQuellbrookSchDlg& dlg,
                                                         const ActionReportsRequest& request)
{
    return ::BuildActionReports(dlg, request);
}

void CScheduleWork::SendReportMail(CTorvikQuellbrookSchDlg& dlg, const ScheduleMail& mail)
{
    std::vector<std::vector<wxString>> lists = mail.m_attachments;
    lists.resize(mail.m_bActionReports ? 5 : 3);
    const EmailSettings& server = mail.m_server;
    if (mail.m_bActionReports)
        ::SendActionReportMail(dlg, lists[0], lists[1], lists[2], lists[3], lists[4], wxString(), mail.m_strSubject,
                               mail.m_strRecipients, server.m_strServer, server.m_strPort, server.m_strUserName,
                               server.m_strPassword, server.m_strSender, YesNo(server.m_bSSL),
                               YesNo(server.m_bAuthentication), mail.m_strCopyName, mail.m_strCopyFolder, true,
                               YesNo(mail.m_bDontSendBlank), mail.m_strBlankReports, mail.m_notWritten);
    else
        ::SendReportMail(dlg, lists[0], lists[1], lists[2], wxString(), mail.m_strSubject, mail.m_strRecipients,
                         server.m_strServer, server.m_strPort, server.m_strUserName, server.m_strPassword,
                         server.m_strSender, YesNo(server.m_bSSL), YesNo(server.m_bAuthentication),
                         mail.m_strCopyName, mail.m_strCopyFolder, true, YesNo(mail.m_bDontSendBlank),
                         mail.m_strBlankReports, mail.m_notWritten);
}

void CScheduleRunner::RunSchedules(CTorvikQuellbrookSchDlg& dlg)
{
    for (const wxString& strFolderName : DomainFoldersOfPass(dlg))
    {
        const wxString strFolder = ResolveDomainFolder(strFolderName);
        if (strFolder.empty())
            continue;
        ConnectionSettings connection;
        if (!ReadConnectionFile(strFolder, connection))
            connection = ConnectionSettings();
        wxString strError;
        if (!m_work.TestDomainBind(connection.m_account, strError))
            continue;
        EmailSettingsRead server = ReadEmailSettings(strFolder);
        if (server.m_state != EmailSettingsState::Ok)
        {
            if (server.m_state == EmailSettingsState::Damaged)
                NoteUnusableFile(dlg, strFolder, EmailSettingsFilePath(strFolder), server.m_strError,
                                 "No schedule of the domain runs.");
            server.m_settings.WipePassword();
            continue;
        }

        for (const wxString& strFileName : ListScheduleFiles(strFolder))
        {
            ScheduleSettings schedule;
            wxString strReadError;
            if (!ReadScheduleFile(strFolder, strFileName, schedule, strReadError))
            {
                NoteUnusableFile(dlg, strFolder, ScheduleFilePath(strFolder, strFileName), strReadError,
                                 "The schedule does not run.");
                continue;
            }
            const wxString strCopyRoot = dlg.m_strProgramFolder + SCHEDULE_COPY_FOLDER;
            const wxString strCopyFolder = strCopyRoot + "/" + strFolderName;
            (void)MakeDataFolder(strCopyRoot);
            (void)MakeDataFolder(strCopyFolder);

            const bool bSelected = !(schedule.m_strOUText == SCHEDULE_ALL_UNITS_TEXT && schedule.m_units.empty()) &&
                                   schedule.m_family == ScheduleFamily::Account;
            wxString strUnitNames = schedule.m_strOUText;
            if (bSelected)
            {
                dlg.m_arrScheduleOUNames.clear();
                dlg.m_arrScheduleOUDNs.clear();
                for (const ScheduledUnit& unit : schedule.m_units)
                {
                    dlg.m_arrScheduleOUNames.push_back(unit.m_strName);
                    dlg.m_arrScheduleOUDNs.push_back(unit.m_strDN);
                }
                strUnitNames = Joined(dlg.m_arrScheduleOUNames, "; ");
            }
            wxString strSubject = schedule.m_strSubject;
            strSubject.Trim(true).Trim(false);
            if (strSubject.empty())
                strSubject = DEFAULT_SUBJECT;

            for (const wxString& strEntry : schedule.m_arrScheduleEntries)
            {
                const ScheduleEntryFields entry = SplitScheduleEntry(strEntry);
                const ScheduleRunRow row{strFolderName, schedule.m_strScheduleName, entry.m_strType,
                                         entry.m_strTime};
                if (!IsScheduleEntryDue(strEntry, dlg.Clock().Now()) || !dlg.m_listScheduleRuns.IsScheduleDue(row))
                    continue;
                const bool bActionReports = schedule.m_family != ScheduleFamily::Account;
                const ScheduledReportsResult reports =
                    bActionReports
                        ? m_work.BuildActionReports(dlg, ActionRequest(schedule, connection))
                        : m_work.BuildAccountReports(dlg, AccountRequest(schedule, connection, bSelected, strUnitNames));
                ScheduleMail mail;
                mail.m_bActionReports = bActionReports;
                mail.m_attachments = reports.m_paths;
                mail.m_strSubject = strSubject;
                mail.m_strRecipients = schedule.m_strRecipients;
                mail.m_server = server.m_settings;
                mail.m_strCopyName = schedule.m_strScheduleName;
                mail.m_strCopyFolder = strCopyFolder;
                mail.m_bDontSendBlank = schedule.m_bDontSendBlank;
                mail.m_strBlankReports = reports.m_strBlankReports;
                mail.m_notWritten = reports.m_notWritten;
                m_work.SendReportMail(dlg, mail);
                mail.m_server.WipePassword();
                // A mail that failed still counts as run: the next pass would only fail again.
                dlg.m_listScheduleRuns.InsertAtTop(row);
                AppendScheduleRunLog(dlg.m_strScheduleRunLogPath, row);
            }
        }
        server.m_settings.WipePassword();
        connection.m_account.m_strPassword.clear();
    }
}
