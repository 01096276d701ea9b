#include "TorvikQuellbrook/reportpages/CRealLastLogonReport.h"

#include "core/reports/RealLastLogonSearch.h"
#include "core/settings/ScheduleWizardChecks.h"

namespace
{
AccountReportPageSpec RealLastLogonSpec(int nProgressMessage)
{
    AccountReportPageSpec spec;
    spec.m_strReportName = REAL_LAST_LOGON_REPORT_NAME;
    spec.m_strHeading = "Real last logon details during selected period.";
    spec.m_nGenerateId = IDC_REAL_LAST_LOGON_GENERATE;
    spec.m_columns.assign(std::begin(REAL_LAST_LOGON_COLUMNS), std::end(REAL_LAST_LOGON_COLUMNS));
    spec.m_periodList = PeriodList::RealLastLogon;
    spec.m_strDaysTooMany = MSG_REAL_DAYS_TOO_MANY;
    spec.m_nProgressMessage = nProgressMessage;
    spec.m_nScheduleReportIndex = kRealLastLogonReportIndex;
    spec.m_search = &SearchRealLastLogon;
    return spec;
}
}

CRealLastLogonReport::CRealLastLogonReport(wxWindow* pHost, const DomainOfTab& domain, int nProgressMessage)
    : CAccountReportPage(pHost, domain, RealLastLogonSpec(nProgressMessage))
{
}

ReportHeader CRealLastLogonReport::CurrentHeader(bool) const
{
    return RealLastLogonReportHeader(GetLastSearch(), GetDomain().m_strName, RowCount());
}
