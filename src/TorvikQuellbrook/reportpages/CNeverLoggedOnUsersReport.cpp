#include "TorvikQuellbrook/reportpages/CNeverLoggedOnUsersReport.h"

#include "core/reports/NeverLoggedOnSearch.h"
#include "core/settings/ScheduleWizardChecks.h"

namespace
{
AccountReportPageSpec NeverLoggedOnSpec(int nProgressMessage)
{
    AccountReportPageSpec spec;
    spec.m_strReportName = NEVER_LOGGED_ON_REPORT_NAME;
    spec.m_strHeading = "List of Accounts who never logged in.";
    spec.m_nGenerateId = IDC_NEVER_LOGGED_ON_GENERATE;
    spec.m_columns.assign(std::begin(NEVER_LOGGED_ON_COLUMNS), std::end(NEVER_LOGGED_ON_COLUMNS));
    spec.m_nProgressMessage = nProgressMessage;
    spec.m_nScheduleReportIndex = kNeverLoggedOnReportIndex;
    spec.m_search = &SearchNeverLoggedOnAccounts;
    return spec;
}
}

CNeverLoggedOnUsersReport::CNeverLoggedOnUsersReport(wxWindow* pHost, const DomainOfTab& domain, int nProgressMessage)
    : CAccountReportPage(pHost, domain, NeverLoggedOnSpec(nProgressMessage))
{
}

ReportHeader CNeverLoggedOnUsersReport::CurrentHeader(bool) const
{
    return NeverLoggedOnReportHeader(GetLastSearch(), GetDomain().m_strName, RowCount());
}
