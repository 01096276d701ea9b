/*
 * Sets up the shared report page for accounts without any logon: a spec carries the search and the
 * columns to the base class, and the header comes from the last search.
 */
#include "TorvikQuellbrook/reportpages/CNeverLoggedOnUsersReport.h"

#include "core/reports/NeverLoggedOnSearch.h"

namespace
{
AccountReportPageSpec NeverLoggedOnSpec(const ReportPageFacts& facts)
{
    // Fields not assigned below keep the defaults of the spec, among them the period list and the
    // button labels.
    AccountReportPageSpec spec;
    spec.m_strReportName = NEVER_LOGGED_ON_REPORT_NAME;
    spec.m_strHeading = "List of Accounts who never logged in.";
    spec.m_nGenerateId = IDC_NEVER_LOGGED_ON_GENERATE;
    spec.m_columns.assign(std::begin(NEVER_LOGGED_ON_COLUMNS), std::end(NEVER_LOGGED_ON_COLUMNS));
    spec.m_nProgressMessage = facts.m_nProgressMessage;
    spec.m_nScheduleReportIndex = facts.m_nScheduleReport;
    spec.m_search = &SearchNeverLoggedOnAccounts;
    return spec;
}
}

CNeverLoggedOnUsersReport::CNeverLoggedOnUsersReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts)
    : CAccountReportPage(pHost, domain, NeverLoggedOnSpec(facts))
{
}

ReportHeader CNeverLoggedOnUsersReport::CurrentHeader(bool) const
{
    return NeverLoggedOnReportHeader(GetLastSearch(), GetDomain().m_strName, RowCount());
}
