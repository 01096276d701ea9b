#pragma once
#include "TorvikQuellbrook/reportpages/CAccountReportPage.h"
#include "core/reports/InactiveAccountsSearch.h"

// Control ids of the inactive accounts page.
constexpr int IDC_INACTIVE_WARNING = IDC_REPORT_WARNING;
constexpr int IDC_INACTIVE_UNITS = IDC_REPORT_UNITS;
constexpr int IDC_INACTIVE_SELECT_OUS = IDC_REPORT_SELECT_OUS;
constexpr int IDC_INACTIVE_GENERATE = 1164;
constexpr int IDC_INACTIVE_ACCOUNT_TYPE = IDC_REPORT_ACCOUNT_TYPE;
constexpr int IDC_INACTIVE_PERIOD = IDC_REPORT_PERIOD;
constexpr int IDC_INACTIVE_DAYS = IDC_REPORT_DAYS;
constexpr int IDC_INACTIVE_GENERATED_ON = IDC_REPORT_GENERATED_ON;
constexpr int IDC_INACTIVE_COUNT = IDC_REPORT_COUNT;
constexpr int IDC_INACTIVE_SAVE = IDC_REPORT_SAVE;
constexpr int IDC_INACTIVE_EMAIL = IDC_REPORT_EMAIL;
constexpr int IDC_INACTIVE_SCHEDULE = 1143;
// The grid takes an id of wxWidgets: 544448 is beyond the range of window ids here.

/// "Inactive Accounts": the accounts of the tab's domain, or of chosen units, that have not logged
/// on during a period and are at least that old.
class CInactiveUserReport : public CAccountReportPage
{
public:
    CInactiveUserReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts);

protected:
    ReportHeader CurrentHeader(bool bForMail) const override;
};
