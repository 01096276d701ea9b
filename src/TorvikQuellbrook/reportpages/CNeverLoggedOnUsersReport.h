#pragma once
#include "TorvikQuellbrook/reportpages/CAccountReportPage.h"

constexpr int IDC_NEVER_LOGGED_ON_GENERATE = 1170;

/// "Never Logged On Accounts": the accounts of the tab's domain, or of chosen units, that no
/// domain controller reports a logon for.
class CNeverLoggedOnUsersReport : public CAccountReportPage
{
public:
    CNeverLoggedOnUsersReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts);

protected:
    ReportHeader CurrentHeader(bool bForMail) const override;
};
