#pragma once
#include "TorvikQuellbrook/reportpages/CAccountReportPage.h"

constexpr int IDC_ENABLED_DISABLED_GENERATE = 1162;
constexpr int IDC_ENABLED_DISABLED_SAVE = 1171;
constexpr int IDC_ENABLED_DISABLED_EMAIL = 1172;

/// "Enabled/Disabled Users": every account of the tab's domain, or of chosen units, with its
/// status. It shows no period, no time of search and no warning; its files are dated when they are
/// written. Showing the page again changes nothing on it.
class CEnabledDisabledUsersReport : public CAccountReportPage
{
public:
    CEnabledDisabledUsersReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts);

    void PrepareToShow() override {}

protected:
    ReportHeader CurrentHeader(bool bForMail) const override;
};
