#pragma once
#include "TorvikQuellbrook/reportpages/CAccountReportPage.h"

constexpr int IDC_NEVER_LOGGED_ON_GENERATE = 1170;

/// "Never Logged On Accounts": the accounts of the tab's domain, or of chosen units, that no
/// domain controller reports a logon for.
class CNeverLoggedOnUsersReport : public CAccountReportPage
{
public:
    /// nProgressMessage: what its search hands the rows over with, 0 for at the end.
    CNeverLoggedOnUsersReport(wxWindow* pHost, const DomainOfTab& domain, int nProgressMessage);

protected:
    ReportHeader CurrentHeader(bool bForMail) const override;
};
