/*
 * Turns the shared account report page into the real last logon report by handing its base a spec
 * of texts, columns, periods and search function, and by supplying the report header.
 */
#include "TorvikQuellbrook/reportpages/CRealLastLogonReport.h"

#include "core/reports/RealLastLogonSearch.h"

namespace
{
AccountReportPageSpec RealLastLogonSpec(const ReportPageFacts& facts)
{
    AccountReportPageSpec spec;
    spec.m_strReportName = REAL_LAST_LOGON_REPORT_NAME;
    spec.m_strHeading = "Real last logon details during selected period.";
    spec.m_nGenerateId = IDC_REAL_LAST_LOGON_GENERATE;
    spec.m_columns.assign(std::begin(REAL_LAST_LOGON_COLUMNS), std::end(REAL_LAST_LOGON_COLUMNS));
    spec.m_periodList = PeriodList::RealLastLogon;
    spec.m_strDaysTooMany = MSG_REAL_DAYS_TOO_MANY;
    spec.m_nProgressMessage = facts.m_nProgressMessage;
    spec.m_nScheduleReportIndex = facts.m_nScheduleReport;
    spec.m_search = &SearchRealLastLogon;
    return spec;
}
}

// The spec is built by a free function because the base needs it before this object is
// constructed.
CRealLastLogonReport::CRealLastLogonReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts)
    : CAccountReportPage(pHost, domain, RealLastLogonSpec(facts))
{
}

// Ignores the flag, so saved and mailed files get the same header; the row count comes from the
// grid.
ReportHeader CRealLastLogonReport::CurrentHeader(bool) const
{
    return RealLastLogonReportHeader(GetLastSearch(), GetDomain().m_strName, RowCount());
}
