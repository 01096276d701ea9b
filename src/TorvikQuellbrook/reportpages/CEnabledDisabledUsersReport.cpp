/*
 * Describes the enabled and disabled accounts report to the shared report page through a filled-in
 * spec, and supplies the header for its output. The base class receives the spec, with the search
 * function in it, at construction.
 */
#include "TorvikQuellbrook/reportpages/CEnabledDisabledUsersReport.h"

#include "core/reports/EnabledDisabledUsersSearch.h"

namespace
{
AccountReportPageSpec EnabledDisabledSpec(const ReportPageFacts& facts)
{
    // A free function builds the spec because the base class needs it before this object's own
    // part exists.
    AccountReportPageSpec spec;
    spec.m_strReportName = ENABLED_DISABLED_REPORT_NAME;
    spec.m_strHeading = "View the list of users with their enable or disable status.";
    spec.m_nGenerateId = IDC_ENABLED_DISABLED_GENERATE;
    spec.m_strGenerateLabel = "Generate Report";
    spec.m_columns.assign(std::begin(ENABLED_DISABLED_COLUMNS), std::end(ENABLED_DISABLED_COLUMNS));
    spec.m_bGeneratedOn = false;
    spec.m_bWarning = false;
    spec.m_strCountCaption = " No. of Result Found :";
    spec.m_nProgressMessage = facts.m_nProgressMessage;
    spec.m_nScheduleReportIndex = facts.m_nScheduleReport;
    spec.m_nSaveId = IDC_ENABLED_DISABLED_SAVE;
    spec.m_nEmailId = IDC_ENABLED_DISABLED_EMAIL;
    spec.m_strSaveLabel = "Save Report";
    spec.m_strEmailLabel = "EMail Report";
    spec.m_search = &SearchEnabledDisabledAccounts;
    return spec;
}
}

CEnabledDisabledUsersReport::CEnabledDisabledUsersReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts)
    : CAccountReportPage(pHost, domain, EnabledDisabledSpec(facts))
{
}

ReportHeader CEnabledDisabledUsersReport::CurrentHeader(bool) const
{
    // The time is taken at each call, so two headers from one search can carry different times.
    // The mail flag makes no difference here.
    return EnabledDisabledReportHeader(GetLastSearch(), GetDomain().m_strName, RowCount(), CDateTime::Now());
}
