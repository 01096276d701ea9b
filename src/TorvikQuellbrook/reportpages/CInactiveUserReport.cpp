#include "TorvikQuellbrook/reportpages/CInactiveUserReport.h"

#include "core/settings/ScheduleWizardChecks.h"

namespace
{
AccountReportPageSpec InactiveSpec(int nProgressMessage)
{
    AccountReportPageSpec spec;
    spec.m_strReportName = INACTIVE_REPORT_NAME;
    spec.m_strHeading = "List of Accounts who have not logged in during selected period.";
    spec.m_nGenerateId = IDC_INACTIVE_GENERATE;
    spec.m_columns.assign(std::begin(INACTIVE_COLUMNS), std::end(INACTIVE_COLUMNS));
    // This page shows the types in upper case.
    spec.m_accountTypes = AccountTypeSpelling::Upper;
    spec.m_periodList = PeriodList::Inactive;
    spec.m_strDaysTooMany = MSG_DAYS_TOO_MANY;
    spec.m_nProgressMessage = nProgressMessage;
    spec.m_nScheduleReportIndex = kInactiveReportIndex;
    spec.m_nScheduleId = IDC_INACTIVE_SCHEDULE;
    spec.m_search = &SearchInactiveAccounts;
    return spec;
}
}

CInactiveUserReport::CInactiveUserReport(wxWindow* pHost, const DomainOfTab& domain, int nProgressMessage)
    : CAccountReportPage(pHost, domain, InactiveSpec(nProgressMessage))
{
}

ReportHeader CInactiveUserReport::CurrentHeader(bool) const
{
    return InactiveReportHeader(GetLastSearch(), GetDomain().m_strName, RowCount());
}
