#include "TorvikQuellbrookSch/ScheduleRunner.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

#include "core/directory/DomainConnection.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/ScheduleEntry.h"
#include "core/settings/ScheduleFile.h"
#include "core/reports/AccountReportSearch.h"
#include "TorvikQuellbrookSch/DomainBinds.h"
#include "TorvikQuellbrookSch/DomainPass.h"
#include "TorvikQuellbrookSch/DomainRuns.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/ScheduledAccountReports.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsSession.h"
#include "platform/text/JoinTexts.h"
#include "platform/text/LeadingNumber.h"
#include "platform/text/ShownText.h"
#include "platform/files/ProgramLayout.h"

namespace
{
const wxString DEFAULT_SUBJECT = "Torvik Quellbrook";
const wxString WEEK_DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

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
    return TimeOfDaySpan(LeadingNumber(strTime.Left(2)), LeadingNumber(strTime.Right(2)));
}

bool StartDateReached(const wxString& strDate, const CDateTime& now)
{
    const size_t nFirst = strDate.find('/');
    const size_t nSecond = nFirst == wxString::npos ? wxString::npos : strDate.find('/', nFirst + 1);
    const int nMonth = LeadingNumber(strDate.Left(nFirst));
    const int nDay = nFirst == wxString::npos ? 0 : LeadingNumber(strDate.Mid(nFirst + 1, nSecond - nFirst - 1));
    const int nYear = LeadingNumber(strDate.Right(4));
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
        if (LeadingNumber(strToken) == now.GetDay())
            return true;
    return false;
}

std::vector<ReportFormat> FormatsOf(const ScheduleSettings& schedule)
{
    std::vector<ReportFormat> formats;
    if (schedule.m_bCSV)
        formats.push_back(ReportFormat::Csv);
    if (schedule.m_bHTML)
        formats.push_back(ReportFormat::Html);
    if (schedule.m_bPDF)
        formats.push_back(ReportFormat::Pdf);
    return formats;
}

// What both kinds of request take from the schedule, its domain and the run.
template <class Request>
void FillCommon(Request& request, const ScheduleSettings& schedule, const ConnectionSettings& connection,
                const wxString& strFolderName, const ScheduleRunContext& context)
{
    request.m_strDomain = connection.m_strDomain;
    request.m_strReportFolder = strFolderName;
    request.m_formats = FormatsOf(schedule);
    request.m_bDontSendBlank = schedule.m_bDontSendBlank;
    request.m_strProgramFolder = context.m_strProgramFolder;
    request.m_now = context.m_clock.Now();
}

AccountReportsRequest AccountRequest(const ScheduleSettings& schedule, const ConnectionSettings& connection,
                                     const wxString& strFolderName, bool bSelected,
                                     const ScheduleRunContext& context)
{
    AccountReportsRequest request;
    static_cast<ScheduledChoices&>(request) = schedule;
    FillCommon(request, schedule, connection, strFolderName, context);
    request.m_account = connection.m_account;
    request.m_bSelectedUnits = bSelected;
    request.m_strUnitNames = schedule.m_strOUText;
    if (bSelected)
    {
        std::vector<wxString> names;
        for (const ScheduledUnit& unit : schedule.m_units)
        {
            names.push_back(unit.m_strName);
            request.m_unitDNs.push_back(unit.m_strDN);
        }
        request.m_strUnitNames = JoinTexts(names, "; ");
    }
    return request;
}

ActionReportsRequest ActionRequest(const ScheduleSettings& schedule, const ConnectionSettings& connection,
                                   const wxString& strFolderName, const ScheduleRunContext& context)
{
    ActionReportsRequest request;
    request.m_strPeriod = schedule.m_strActionPeriod;
    static_cast<ScheduledChoices&>(request) = schedule;
    FillCommon(request, schedule, connection, strFolderName, context);
    return request;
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

bool CScheduleWork::TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError)
{
    return BindDomainOfPass(account, stop, strError);
}

ScheduledReportsResult CScheduleWork::BuildAccountReports(const AccountReportsRequest& request)
{
    return ::BuildAccountReports(request);
}

ScheduledReportsResult CScheduleWork::BuildActionReports(const ActionReportsRequest& request)
{
    return ::BuildActionReports(request);
}

bool CScheduleWork::SendReportMail(const SchedulerMail& mail, bool bActionReports)
{
    return bActionReports ? ::SendActionReportMail(mail) : ::SendReportMail(mail);
}

namespace
{
/// A schedule file of a domain with the entries due now.
struct DueSchedule
{
    ScheduleSettings m_schedule;
    std::vector<ScheduleRunRow> m_rows;
    std::vector<ScheduleRunRow> m_owedRows; ///< due on the day that ended, not run that day
};

/// A domain with at least one entry due, and what its runs need.
struct DueDomain
{
    DomainFolderRef m_folder;
    ConnectionSettings m_connection;
    SettingsRead<EmailSettings> m_server;
    std::vector<DueSchedule> m_schedules;
};

/// Whether the connection file's domain could be a folder name, as the domain's NetBIOS name always
/// can; one that cannot ("../../../x") is a planted file, whose reports are not built, said once.
bool HasNamableDomain(const wxString& strFolder, const ConnectionSettings& connection,
                      const ScheduleRunContext& context)
{
    if (IsSafeDomainFolderName(connection.m_strDomain))
        return true;
    const wxString strPath = ConnectionFilePath(strFolder);
    NoteUnusableFile(context.m_notes, strFolder, strPath,
                     "The domain name \"" + connection.m_strDomain + "\" in \"" + strPath +
                         "\" cannot be a folder name.",
                     "No schedule of the domain runs.");
    return false;
}

/// Whether the entry was due on the day that ended and had not run by its end; one that ran just
/// after (its run began before midnight) is in today's list.
bool IsOwed(const ScheduleRunContext& context, const wxString& strEntry, const ScheduleRunRow& row)
{
    const ScheduleDayEnd* pEnd = context.m_pDayEnd;
    if (!pEnd || !pEnd->LooksAt(row.m_strDomain) || !IsScheduleEntryDue(strEntry, pEnd->m_lastMinute))
        return false;
    if (std::find(pEnd->m_ran.begin(), pEnd->m_ran.end(), row) != pEnd->m_ran.end())
        return false;
    return context.m_runs.IsScheduleDue(row);
}

/// Keeps the domain looked at for the day that ended while it owes it entries that wait.
void KeepOwed(const ScheduleRunContext& context, const DueDomain& domain, bool bWaits)
{
    if (!context.m_pDayEnd)
        return;
    const bool bOwes = std::any_of(domain.m_schedules.begin(), domain.m_schedules.end(),
                                   [](const DueSchedule& schedule) { return !schedule.m_owedRows.empty(); });
    if (bOwes && bWaits)
        context.m_pDayEnd->m_waiting.insert(domain.m_folder.m_strName);
    else
        context.m_pDayEnd->m_waiting.erase(domain.m_folder.m_strName);
}

/// Says in the domain's error file that the day's entries did not run that day and why not now.
void NoteOwedSchedulesNotRun(const DueDomain& domain, const CDateTime& day, const wxString& strWhy)
{
    for (const DueSchedule& schedule : domain.m_schedules)
        for (const ScheduleRunRow& row : schedule.m_owedRows)
            AppendDomainErrorLine(domain.m_folder.m_strPath,
                                  "The schedule \"" + row.m_strName + "\" (" + row.m_strType + " at " + row.m_strTime +
                                      ") of " + day.Format("%B %d %Y") +
                                      " did not run that day and cannot run after it: " +
                                      wxString(strWhy).Trim(true).Trim(false) + ".");
}

/// The domain's schedules due now that its failed bind keeps from running, named with why:
/// "The schedules "A", "B" did not run: the bind to "<server>" failed (<why>). A later pass tries
/// again."; empty when none is due now, but for a day that ended.
wxString SchedulesNotRunLine(const DueDomain& domain, const wxString& strWhy)
{
    std::vector<wxString> names;
    for (const DueSchedule& schedule : domain.m_schedules)
        if (!schedule.m_rows.empty())
            names.push_back("\"" + schedule.m_schedule.m_strScheduleName + "\"");
    if (names.empty())
        return wxString();
    return (names.size() == 1 ? "The schedule " : "The schedules ") + JoinTexts(names, ", ") +
           " did not run: the bind to \"" + domain.m_connection.m_account.m_strServer + "\" failed (" +
           wxString(strWhy).Trim(true).Trim(false) + "). A later pass tries again.";
}

void WipeDomain(DueDomain& domain)
{
    domain.m_server.m_value.WipePassword();
    WipeSecret(domain.m_connection.m_account.m_strPassword);
}

/// The domain's schedules with an entry due now and not yet run today; false when it has none, or
/// no usable connection or mail settings.
bool FindDueSchedules(const DomainFolderRef& folder, const ScheduleRunContext& context, DueDomain& due)
{
    const wxString& strFolderName = folder.m_strName;
    const wxString& strFolder = folder.m_strPath;
    if (strFolder.empty())
        return false;
    ConnectionSettings& connection = due.m_connection;
    if (!ReadConnectionOfPass(context.m_notes, strFolder, "No schedule of the domain runs.", connection))
        return false;
    SettingsRead<EmailSettings>& server = due.m_server;
    server = ReadEmailSettings(strFolder);
    if (server.m_state != SettingsFileState::Ok)
    {
        if (server.m_state == SettingsFileState::Damaged)
            NoteUnusableFile(context.m_notes, strFolder, EmailSettingsFilePath(strFolder), server.m_strReason,
                             "No schedule of the domain runs.");
        WipeDomain(due);
        return false;
    }
    for (const wxString& strFileName : ListScheduleFiles(strFolder))
    {
        DueSchedule schedule;
        SettingsRead<ScheduleSettings> scheduleRead = ReadScheduleFile(strFolder, strFileName);
        if (!scheduleRead)
        {
            NoteUnusableFile(context.m_notes, strFolder, ScheduleFilePath(strFolder, strFileName),
                             scheduleRead.m_strReason, "The schedule does not run.");
            continue;
        }
        schedule.m_schedule = std::move(scheduleRead.m_value);
        for (const wxString& strEntry : schedule.m_schedule.m_arrScheduleEntries)
        {
            const ScheduleEntryFields entry = SplitScheduleEntry(strEntry);
            const ScheduleRunRow row{strFolderName, schedule.m_schedule.m_strScheduleName, entry.m_strType,
                                     entry.m_strTime};
            if (IsScheduleEntryDue(strEntry, context.m_clock.Now()) && context.m_runs.IsScheduleDue(row))
                schedule.m_rows.push_back(row);
            if (IsOwed(context, strEntry, row))
                schedule.m_owedRows.push_back(row);
        }
        if (!schedule.m_rows.empty() || !schedule.m_owedRows.empty())
            due.m_schedules.push_back(std::move(schedule));
    }
    if (due.m_schedules.empty() || !HasNamableDomain(strFolder, connection, context))
    {
        WipeDomain(due);
        return false;
    }
    due.m_folder = folder;
    return true;
}

bool StopAsked(const ScheduleRunContext& context)
{
    return context.m_stop.StopRequested();
}

/// Makes "ZMRKReports" again when it is gone; one that cannot be made is named in the domain's error
/// file once a start: its mails go without their reports meanwhile.
void MakeReportsFolderOrSay(const DueDomain& domain, const ScheduleRunContext& context)
{
    const FileResult made = MakeScheduledReportsFolder(context.m_strProgramFolder);
    if (made)
        return;
    const wxString strLine = "The folder of the scheduled reports cannot be made (" + made.m_strError +
                             "): the scheduled mails go without their reports until it is there.";
    if (context.m_notes.IsFirstNote(domain.m_folder.m_strPath + "\n" + strLine))
        AppendDomainErrorLine(domain.m_folder.m_strPath, strLine);
}

/// Builds, mails and records each entry of a bound domain.
void RunDomainSchedules(IScheduleWork& work, std::mutex& runLogLock, DueDomain& domain,
                        const ScheduleRunContext& context)
{
    const wxString& strFolderName = domain.m_folder.m_strName;
    const ConnectionSettings& connection = domain.m_connection;
    const SettingsRead<EmailSettings>& server = domain.m_server;
    for (const DueSchedule& dueSchedule : domain.m_schedules)
    {
        const ScheduleSettings& schedule = dueSchedule.m_schedule;
        const bool bSelected = !(schedule.m_strOUText == SCHEDULE_ALL_UNITS_TEXT && schedule.m_units.empty()) &&
                               schedule.m_family == ScheduleFamily::Account;
        wxString strSubject = schedule.m_strSubject;
        strSubject.Trim(true).Trim(false);
        if (strSubject.empty())
            strSubject = DEFAULT_SUBJECT;

        std::vector<std::pair<ScheduleRunRow, bool>> rows;
        for (const ScheduleRunRow& row : dueSchedule.m_owedRows)
            rows.emplace_back(row, true);
        for (const ScheduleRunRow& row : dueSchedule.m_rows)
            rows.emplace_back(row, false);
        for (const auto& [row, bOwed] : rows)
        {
            // Looked for between entries: the rest stay due for the next start.
            if (StopAsked(context))
                return;
            // Two entries of one time and type run once.
            if (!bOwed && !context.m_runs.IsScheduleDue(row))
                continue;
            const wxString strCopyRoot = ProgramFolderPath(context.m_strProgramFolder, {kScheduleCopyFolder});
            const wxString strCopyFolder = strCopyRoot + "/" + strFolderName;
            (void)MakeDataFolder(strCopyRoot);
            (void)MakeDataFolder(strCopyFolder);
            MakeReportsFolderOrSay(domain, context);
            const bool bActionReports = schedule.m_family != ScheduleFamily::Account;
            const ScheduledReportsResult reports =
                bActionReports
                    ? work.BuildActionReports(ActionRequest(schedule, connection, strFolderName, context))
                    : work.BuildAccountReports(AccountRequest(schedule, connection, strFolderName, bSelected, context));
            // The stop may have cut the directory's answer: such reports are not mailed, and the
            // entry stays due.
            if (StopAsked(context))
            {
                DeleteScheduledReports(context.m_strProgramFolder, strFolderName);
                return;
            }
            // The reports say they are incomplete; the administrator learns why where he looks.
            if (!reports.m_strQueryError.empty())
                AppendDomainErrorLine(domain.m_folder.m_strPath, SCHEDULE_QUERY_FAILED_TEXT + "\"" +
                                                                     schedule.m_strScheduleName + "\"" +
                                                                     SCHEDULE_QUERY_FAILED_REASON_TEXT +
                                                                     reports.m_strQueryError);
            // Reports without a unit's accounts go out, but the administrator learns which unit is gone.
            if (!reports.m_missingUnits.empty())
                AppendDomainErrorLine(domain.m_folder.m_strPath,
                                      ScheduleMissingUnitsLine(schedule.m_strScheduleName, reports.m_missingUnits));
            SchedulerMail mail;
            mail.m_strProgramFolder = context.m_strProgramFolder;
            mail.m_strReportFolder = strFolderName;
            mail.m_attachments = reports.m_paths;
            mail.m_strSubject = strSubject;
            mail.m_strRecipients = schedule.m_strRecipients;
            mail.m_server = server.m_value;
            mail.m_strCopyName = schedule.m_strScheduleName;
            mail.m_strCopyFolder = strCopyFolder;
            mail.m_strDomainFolder = domain.m_folder.m_strPath;
            mail.m_bScheduleMail = true;
            mail.m_bNoBlankReports = schedule.m_bDontSendBlank;
            mail.m_strBlankReports = reports.m_strBlankReports;
            mail.m_notWritten = reports.m_notWritten;
            mail.m_strWarning = MissingUnitsText(reports.m_missingUnits);
            mail.m_stop = context.m_stop;
            const bool bSent = work.SendReportMail(mail, bActionReports);
            mail.m_server.WipePassword();
            // The day it was owed to is gone, its list with it: today's list is not its.
            if (bOwed)
                continue;
            // A mail the stop cut goes at the next start.
            if (!bSent && StopAsked(context))
                return;
            // A mail that failed otherwise still counts as run: the next pass would only fail again.
            const std::lock_guard<std::mutex> lock(runLogLock);
            context.m_runs.InsertAtTop(row);
            AppendScheduleRunLog(context.m_strRunLogPath, row);
        }
    }
}
}

namespace
{
/// The schedule pass's steps of RunDomainPass.
class ScheduleSteps : public IDomainPassSteps<DueDomain>
{
public:
    ScheduleSteps(IScheduleWork& work, std::mutex& runLogLock, const ScheduleRunContext& context)
        : m_work(work), m_runLogLock(runLogLock), m_context(context)
    {
    }
    bool FindDue(const DomainFolderRef& folder, DueDomain& due) override
    {
        return FindDueSchedules(folder, m_context, due);
    }
    const DomainFolderRef& FolderOf(const DueDomain& due) const override { return due.m_folder; }
    /// The reports are built with the account too: the due keeps it until its run ends.
    DomainAccount BindAccount(DueDomain& due) override { return due.m_connection.m_account; }
    void KeepOwed(const DueDomain& due, bool bWaits) override { ::KeepOwed(m_context, due, bWaits); }
    void NoteOwedNotRun(const DueDomain& due, const wxString& strWhy) override
    {
        if (m_context.m_pDayEnd)
            NoteOwedSchedulesNotRun(due, m_context.m_pDayEnd->m_lastMinute, strWhy);
    }
    wxString BindFailureLine(const DueDomain& due, const wxString& strWhy) const override
    {
        return SchedulesNotRunLine(due, strWhy);
    }
    std::function<void(NoRunData&)> RunOf(DueDomain&& due, NoRunData&) override
    {
        const auto pDomain = std::make_shared<DueDomain>(std::move(due));
        return [&work = m_work, &runLogLock = m_runLogLock, pDomain, context = m_context](NoRunData&) {
            RunSayingFailure("the schedules of \"" + ShownText(pDomain->m_folder.m_strName) + "\"",
                             [&] { RunDomainSchedules(work, runLogLock, *pDomain, context); });
            WipeDomain(*pDomain);
        };
    }
    void Drop(DueDomain& due) override { WipeDomain(due); }

private:
    IScheduleWork& m_work;
    std::mutex& m_runLogLock;
    const ScheduleRunContext& m_context;
};
}

void CScheduleRunner::RunSchedules(const ScheduleRunContext& context)
{
    ScheduleSteps steps(m_work, m_runLogLock, context);
    // Binds kept from pass to pass keep the order of their outcomes; a pass's own are waited for
    // at its end, on the worker.
    const auto bind = [this](const DomainAccount& account, const StopToken& stop, wxString& strError) {
        return m_work.TestDomainBind(account, stop, strError);
    };
    const DomainPassSettings<> settings{context.m_notes, context.m_stop, context.m_pBinds, bind, context.m_pRuns,
                                        SchedulerBind::SchedulePass};
    RunDomainPass(steps, settings);
    if (context.m_pDayEnd)
        context.m_pDayEnd->m_bFirstPass = false;
}
