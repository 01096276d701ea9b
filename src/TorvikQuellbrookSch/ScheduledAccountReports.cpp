/*
 * Builds the scheduled account reports from a single account query whose answer is shared by the
 * chosen reports. BuildAccountReports collects the accounts of the selected units or of the whole
 * domain, turns any trouble on the way into one warning text, then goes through the report table
 * row by row. For each chosen report it works out the period, lets FillAccountReportTable filter
 * the accounts into a fresh table, and either names the report as blank or hands the table to
 * WriteAccountReportFiles once per format. One reading of the clock from the request serves
 * filters, rows and files, so they agree on the day.
 */
#include "TorvikQuellbrookSch/ScheduledAccountReports.h"

#include "core/directory/AccountQuery.h"
#include "core/reports/InactiveAccountsSearch.h"
#include "core/reports/NeverLoggedOnSearch.h"
#include "core/reports/RealLastLogonSearch.h"
#include "TorvikQuellbrookSch/CReportResultTable.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/text/LeadingNumber.h"

namespace
{
// A report kind without a case keeps no account, so a new kind needs a case both here and in
// RowOf.
bool Keeps(ScheduledAccountReport report, const CSelDomainUsersInfo& record, bool bAllDays, int nDays,
           const CDateTime& now)
{
    switch (report)
    {
    case ScheduledAccountReport::NeverLoggedOn:
        return HasNoLastLogon(record);
    case ScheduledAccountReport::RealLastLogon:
        return LoggedOnWithin(record, bAllDays, nDays, now);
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
        return NeverLoggedOnRow(record);
    case ScheduledAccountReport::RealLastLogon:
        return RealLastLogonRow(record, now);
    case ScheduledAccountReport::Inactive:
        return InactiveAccountRow(record, now);
    }
    return {};
}

}

wxString ScheduleMissingUnitsLine(const wxString& strScheduleName, const std::vector<wxString>& unitDNs)
{
    return "The scheduled report \"" + strScheduleName + "\": " + MissingUnitsText(unitDNs);
}

int ScheduledAccountTypeIndex(const wxString& strAccountType)
{
    return KnownAccountType(FindAccountType(strAccountType, true));
}

// "Custom 45" is cut after its last blank and gives 45; "7" has no blank and is read whole; "All"
// has no digits and gives 0.
int PeriodNumber(const wxString& strValue)
{
    const size_t nBlank = strValue.find_last_of(' ');
    const wxString strNumber = nBlank == wxString::npos ? strValue : strValue.Mid(nBlank + 1);
    return LeadingNumber(strNumber);
}

wxString DayCountText(int nDays)
{
    return wxString::Format(nDays == 0 || nDays == 1 ? "%d Day" : "%d Days", nDays);
}

void FillAccountReportTable(ScheduledAccountReport report, const CSelDomainUsersList& accounts, int nTypeIndex,
                            bool bAllDays, int nDays, const CDateTime& now, CReportTable& table)
{
    // The type filter runs before the report's own test, and the rows keep the order of the
    // account list because nothing sorts them here.
    std::vector<CReportRow> rows;
    for (const CSelDomainUsersInfo& record : accounts)
        if (PassesAccountTypeFilter(record, nTypeIndex) && Keeps(report, record, bAllDays, nDays, now))
            rows.push_back(RowOf(report, record, now));
    table.AddRows(std::move(rows));
}

ScheduledReportsResult BuildAccountReports(const AccountReportsRequest& request)
{
    ScheduledReportsResult result;
    const std::vector<const ScheduledReportRow*> reports = ScheduledReportsOf(ScheduleFamily::Account);
    // Each report of the family gets its list up front, so m_paths[i] belongs to reports[i] even
    // when a report is not chosen, is blank or could not be written.
    result.m_paths.resize(reports.size());

    AccountQueryContext context(AccountQueryProgram::Scheduler);
    std::vector<wxString> unavailable;
    bool bQueried;
    if (request.m_bSelectedUnits)
    {
        // Only accounts directly under a listed unit count; those in nested units are left out.
        context.m_bSubtree = 0;
        bQueried = CollectOUAccounts(context, unavailable, request.m_unitDNs, request.m_strDomain, request.m_account);
    }
    else
        bQueried = CollectDomainAccounts(context, unavailable, request.m_strDomain, request.m_account);
    if (bQueried)
        result.m_missingUnits = context.m_missingUnits;
    wxString strWarning;
    if (!bQueried)
    {
        // The reason goes two ways: into the warning printed in each report, and into the result
        // for the caller's error line.
        strWarning = QUERY_FAILED_TEXT + context.m_strError;
        result.m_strQueryError = context.m_strError;
    }
    else
    {
        // The units passed over are named with the answer: it would read as units without accounts.
        std::vector<wxString> warnings;
        if (!unavailable.empty())
            warnings.push_back("* " + UNAVAILABLE_DCS_TEXT + " " + JoinTexts(unavailable, ","));
        if (!result.m_missingUnits.empty())
            warnings.push_back("* " + MissingUnitsText(result.m_missingUnits));
        // Both notes can apply at once and then share one line; with neither the warning stays
        // empty.
        strWarning = JoinTexts(warnings, "  ");
    }

    const CDateTime& now = request.m_now;
    for (size_t i = 0; i < reports.size(); ++i)
    {
        const ScheduledReportRow& report = *reports[i];
        const ScheduledReport& choice = request.*report.m_pChoice;
        if (!choice.m_bChosen)
            continue;
        // The scheduled files keep their own column titles and widths.
        CReportResultTable table(report.m_nTableId);
        // Columns must be set before a width is changed, and a negative m_nWideColumn leaves the
        // widths alone.
        table.SetColumns(report.m_columns);
        if (report.m_nWideColumn >= 0)
            table.SetColumnWidth(report.m_nWideColumn, report.m_nWideColumnWidth);
        const wxString& strPeriodLine = choice.m_strPeriod;
        // Only the real last logon knows the all-days choice; the same text on another report goes
        // through PeriodNumber like any number.
        const bool bAllDays =
            report.m_accountReport == ScheduledAccountReport::RealLastLogon && strPeriodLine == ALL_DAYS_STORED_PERIOD;
        // A stored "Custom 45" gives 45 here, "45 Days" as the period text and "Last 45 Days" in
        // the file's header. A report without a period keeps 0 and an empty text.
        const int nDays = report.m_bHasPeriod && !bAllDays ? PeriodNumber(strPeriodLine) : 0;
        wxString strPeriod;
        if (report.m_bHasPeriod)
            strPeriod = bAllDays ? ALL_DAYS_PERIOD_TEXT : DayCountText(nDays);
        FillAccountReportTable(report.m_accountReport, context.m_accounts,
                               ScheduledAccountTypeIndex(choice.m_strAccountType), bAllDays, nDays, now,
                               table);

        // A report that passed over units says so; only a whole answer without rows is blank.
        if (request.m_bDontSendBlank && bQueried && table.GetRowCount() == 0 && result.m_missingUnits.empty())
            result.m_strBlankReports << report.m_strTitle << ",";
        else
            for (const ReportFormat format : request.m_formats)
            {
                // The writer returns the path even when it fails, so only this flag tells whether
                // the file exists and may be listed for the mail.
                bool bWritten = false;
                const wxString strPath = WriteAccountReportFiles(
                    request.m_strProgramFolder, table, report.m_strTitle, request.m_strDomain,
                    request.m_strReportFolder, request.m_strUnitNames, choice.m_strAccountType, strPeriod,
                    format, strWarning, now, bWritten);
                if (bWritten)
                    result.m_paths[i].push_back(strPath);
                else
                    result.m_notWritten.push_back(report.m_strTitle + "." + ScheduledFormatWord(format));
            }
    }
    return result;
}
