#pragma once
#include "TorvikQuellbrook/reportpages/CAccountReportPage.h"

constexpr int IDC_REAL_LAST_LOGON_GENERATE = 1163;

/// "Real Last Logon Accounts": the accounts of the tab's domain, or of chosen units, with their
/// latest logon over every domain controller, within a period or all of them.
class CRealLastLogonReport : public CAccountReportPage
{
public:
    CRealLastLogonReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts);

protected:
    ReportHeader CurrentHeader(bool bForMail) const override;
};
