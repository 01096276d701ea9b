#include "TorvikQuellbrookSch/ScheduledAccountReports.h"

#include <cwchar>

#include "TorvikQuellbrook/directory/AccountQuery.h"
#include "TorvikQuellbrook/reports/InactiveAccountsSearch.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/datetime/DaysBeforeToday.h"

namespace
{
const wxString SELECTED_MARKER = "[SELECTED]";
const wxString NONE_CELL = "None";

bool HasNoDate(const CDateTime& date)
{
    return !date.IsValid() || date.IsZero();
}

CReportCell DateCell(const CDateTime& date, const wxString& strNone)
{
    return HasNoDate(date) ? CReportCell(strNone) : CReportCell(FormatAccountDateText(date));
}

CReportCell DaysCell(const CDateTime& date, const CDateTime& now, const wxString& strNone)
{
    return HasNoDate(date) ? CReportCell(strNone) : CReportCell(static_cast<int32_t>(DaysBeforeToday(date, now)));
}

wxString MailText(const CSelDomainUsersInfo& record)
{
    return record.mail.empty() ? NOT_AVAILABLE_CELL : record.mail;
}

bool Keeps(ScheduledAccountReport report, const CSelDomainUsersInfo& record, bool bAllDays, int nDays,
           const CDateTime& now)
{
    switch (report)
    {
    case ScheduledAccountReport::NeverLoggedOn:
        return HasNoDate(record.lastLogonTime);
    case ScheduledAccountReport::RealLastLogon:
        return bAllDays || (!HasNoDate(record.lastLogonTime) && DaysBeforeToday(record.lastLogonTime, now) <= nDays);
    case ScheduledAccountReport::Inactive:
        return IsInactiveAccount(record, nDays, now);
    }
    return false;
}

CReportRow RowOf(ScheduledAccountReport report, const CSelDomainUsersInfo& record, const CDateTime& now)
{
    switch (report)
    {
    case ScheduledAccountReport::NeverLoggedOn:
        return {record.sAMAccountName, record.accountType,  record.distinguishedName, MailText(record),
                record.accountStatus,  DateCell(record.whenCreatedTime, NONE_CELL)};
    case ScheduledAccountReport::RealLastLogon:
        return {record.sAMAccountName,
                record.accountType,
                record.distinguishedName,
                DateCell(record.lastLogonTime, NEVER_LOGON_CELL),
                DaysCell(record.lastLogonTime, now, NEVER_LOGON_CELL),
                DateCell(record.whenCreatedTime, NONE_CELL),
                MailText(record)};
    case ScheduledAccountReport::Inactive:
        return {record.sAMAccountName,
                record.accountType,
                record.distinguishedName,
                DateCell(record.whenCreatedTime, NONE_CELL),
                MailText(record),
                DateCell(record.lastLogonTime, NEVER_LOGON_CELL),
                DaysCell(record.lastLogonTime, now, NEVER_LOGON_CELL),
                DaysCell(record.whenCreatedTime, now, NOT_AVAILABLE_CELL)};
    }
    return {};
}

wxString JoinNames(const std::vector<wxString>& names)
{
    wxString joined;
    for (size_t i = 0; i < names.size(); ++i)
        joined << (i ? "," : "") << names[i];
    return joined;
}
}

int ScheduledAccountTypeIndex(const wxString& strAccountType)
{
    for (int i = 1; i < 3; ++i)
        if (strAccountType.CmpNoCase(ACCOUNT_TYPE_TEXTS[i]) == 0)
            return i;
    return 0;
}

int PeriodNumber(const wxString& strValue)
{
    const size_t nBlank = strValue.find_last_of(' ');
    const wxString strNumber = nBlank == wxString::npos ? strValue : strValue.Mid(nBlank + 1);
    return static_cast<int>(std::wcstol(strNumber.wc_str(), nullptr, 10));
}

wxString DayCountText(int nDays)
{
    return wxString::Format(nDays == 0 || nDays == 1 ? "%d Day" : "%d Days", nDays);
}

void FillAccountReportTable(ScheduledAccountReport report, const CSelDomainUsersList& accounts, int nTypeIndex,
                            bool bAllDays, int nDays, const CDateTime& now, CReportTable& table)
{
    std::vector<CReportRow> rows;
    for (const CSelDomainUsersInfo& record : accounts)
        if (PassesAccountTypeFilter(record, nTypeIndex) && Keeps(report, record, bAllDays, nDays, now))
            rows.push_back(RowOf(report, record, now));
    table.AddRows(std::move(rows));
}

ScheduledReportsResult BuildAccountReports(CTorvikQuellbrookSchDlg& dlg, const AccountReportsRequest& request)
{
    ScheduledReportsResult result;
    result.m_paths.resize(3);

    AccountQueryContext context(AccountQueryProgram::Scheduler);
    std::vector<wxString> unavailable;
    bool bQueried;
    if (request.m_strUnitLine == SELECTED_MARKER)
    {
        context.m_bSubtree = 0;
        bQueried = CollectOUAccounts(context, unavailable, dlg.m_arrScheduleOUDNs, request.m_strDomain,
                                     request.m_account);
    }
    else
        bQueried = CollectDomainAccounts(context, unavailable, request.m_strDomain, request.m_account);
    wxString strWarning;
    if (!bQueried)
        strWarning = QUERY_FAILED_TEXT + context.m_strError;
    else if (!unavailable.empty())
        strWarning = "* " + UNAVAILABLE_DCS_TEXT + " " + JoinNames(unavailable);

    const CDateTime now = dlg.Clock().Now();
    const bool bSkipBlank = request.m_strDontSendBlank.CmpNoCase("Yes") == 0;
    const struct
    {
        ScheduledAccountReport m_report;
        const wxString& m_strName;
        const wxString& m_strType;
        const wxString* m_pPeriod;
        CReportResultTable& m_table;
    } reports[] = {
        {ScheduledAccountReport::NeverLoggedOn, request.m_strNeverLoggedOn, request.m_strNeverLoggedOnType, nullptr,
         dlg.m_gridNeverLoggedOn},
        {ScheduledAccountReport::RealLastLogon, request.m_strRealLastLogon, request.m_strRealLastLogonType,
         &request.m_strRealLastLogonPeriod, dlg.m_gridRealLastLogon},
        {ScheduledAccountReport::Inactive, request.m_strInactive, request.m_strInactiveType, &request.m_strInactiveDays,
         dlg.m_gridInactive},
    };
    for (size_t i = 0; i < std::size(reports); ++i)
    {
        const auto& report = reports[i];
        if (report.m_strName.empty())
            continue;
        report.m_table.RemoveAll();
        const bool bAllDays = report.m_report == ScheduledAccountReport::RealLastLogon && *report.m_pPeriod == "All";
        const int nDays = report.m_pPeriod && !bAllDays ? PeriodNumber(*report.m_pPeriod) : 0;
        wxString strPeriod;
        if (report.m_pPeriod)
            strPeriod = bAllDays ? wxString("All Days") : DayCountText(nDays);
        FillAccountReportTable(report.m_report, context.m_accounts, ScheduledAccountTypeIndex(report.m_strType), bAllDays,
                               nDays, now, report.m_table);

        if (bSkipBlank && bQueried && report.m_table.GetRowCount() == 0)
            result.m_strBlankReports << report.m_strName << ",";
        else
            for (const wxString* pFormat : {&request.m_strCSV, &request.m_strHTML, &request.m_strPDF})
            {
                if (*pFormat != "CSV" && *pFormat != "HTML" && *pFormat != "PDF")
                    continue;
                bool bWritten = false;
                const wxString strPath =
                    WriteAccountReportFiles(dlg, report.m_strName, request.m_strDomain, request.m_strUnitNames,
                                            report.m_strType, strPeriod, *pFormat, strWarning, now, bWritten);
                if (bWritten)
                    result.m_paths[i].push_back(strPath);
                else
                    result.m_notWritten.push_back(report.m_strName + "." + *pFormat);
            }
        report.m_table.RemoveAll();
    }
    return result;
}
