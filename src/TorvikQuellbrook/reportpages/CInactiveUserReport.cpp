/*
 * Sets up the shared report page for accounts inactive over a chosen period, by way of a spec that
 * names the search, the columns and the period list. The base class receives that spec at
 * construction, and the header is built from its last search.
 */
#include "TorvikQuellbrook/reportpages/CInactiveUserReport.h"


namespace
{
AccountReportPageSpec InactiveSpec(const ReportPageFacts& facts)
{
    AccountReportPageSpec spec;
    spec.m_strReportName = INACTIVE_REPORT_NAME;
    spec.m_strHeading = "List of Accounts who have not logged in during selected period.";
    spec.m_nGenerateId = IDC_INACTIVE_GENERATE;
    spec.m_columns.assign(std::begin(INACTIVE_COLUMNS), std::end(INACTIVE_COLUMNS));
    // This page shows the types in upper case.
    spec.m_accountTypes = AccountTypeSpelling::Upper;
    spec.m_periodList = PeriodList::Inactive;
    // The text for a number of days above the limit.
    spec.m_strDaysTooMany = MSG_DAYS_TOO_MANY;
    spec.m_nProgressMessage = facts.m_nProgressMessage;
    spec.m_nScheduleReportIndex = facts.m_nScheduleReport;
    spec.m_nScheduleId = IDC_INACTIVE_SCHEDULE;
    spec.m_search = &SearchInactiveAccounts;
    return spec;
}
}

CInactiveUserReport::CInactiveUserReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts)
    : CAccountReportPage(pHost, domain, InactiveSpec(facts))
{
}

ReportHeader CInactiveUserReport::CurrentHeader(bool) const
{
    // Domain and row count are read at the call, and mail gets the same header as a file.
    return InactiveReportHeader(GetLastSearch(), GetDomain().m_strName, RowCount());
}
