#include "TorvikQuellbrook/frame/CDomainRightPage.h"

#include "TorvikQuellbrook/reportpages/CDomainDashboard.h"
#include "TorvikQuellbrook/reportpages/CEnabledDisabledUsersReport.h"
#include "TorvikQuellbrook/reportpages/CInactiveUserReport.h"
#include "TorvikQuellbrook/reportpages/CNeverLoggedOnUsersReport.h"
#include "TorvikQuellbrook/reportpages/CRealLastLogonReport.h"
#include "TorvikQuellbrook/reportpages/CPerformActionReport.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainEMailSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainNotification.h"
#include "TorvikQuellbrook/settingspages/CDomainSchedule.h"

// The host shows whatever pages it is given; this table, the task pane's items, is the one place
// that knows every page, so the host itself includes none of them.

namespace
{
// The read-only "Domain Configuration" page: the values of the connection file, its Edit button
// opening the edit dialog.
class CHostedDomainSettings : public CDomainADSSettings, public CHostedPage
{
public:
    CHostedDomainSettings(wxWindow* pHost, const DomainOfTab& domain)
    {
        m_mode = DomainSettingsMode::Page;
        CDomainADSSettings::SetDomain(domain.m_strFolder, domain.m_strName);
        Create(pHost);
    }
    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override
    {
        RefreshPage();
        // Inside the host the values are only shown; Edit changes them.
        if (wxWindow* pAdd = FindWindow(IDC_ADS_ADD))
            pAdd->Hide();
        for (int nId : {IDC_ADS_DOMAIN, IDC_ADS_USER, IDC_ADS_PASSWORD})
            if (wxWindow* pEdit = FindWindow(nId))
                pEdit->Disable();
        m_mode = DomainSettingsMode::Page;
    }
    wxWindow* GetFocusControl() override { return FindWindow(IDC_ADS_EDIT); }
};
}

const std::vector<HostedPageEntry>& RightPageTable()
{
    // One line per page.
    static const std::vector<HostedPageEntry> table = {
        {PAGE_DASHBOARD, "Dashboard",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* { return new CDomainDashboard(pHost, domain); }},
        {PAGE_INACTIVE_ACCOUNTS, "Inactive Accounts",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* { return new CInactiveUserReport(pHost, domain); }},
        {PAGE_NEVER_LOGGED_ON, "Never Logged On Accounts",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* { return new CNeverLoggedOnUsersReport(pHost, domain); }},
        {PAGE_REAL_LAST_LOGON, "Real Last Logon Accounts",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* { return new CRealLastLogonReport(pHost, domain); }},
        {PAGE_SOFTWARE_ACTIVITY, "Software Activity Report",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* { return new CPerformActionReport(pHost, domain); }},
        {PAGE_ENABLED_DISABLED_USERS, "Enabled/Disabled Users",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* { return new CEnabledDisabledUsersReport(pHost, domain); }},
        {PAGE_ALERT_CONFIGURATION, "Alert Configuration",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* {
             return new CDomainNotification(pHost, domain.m_strFolder, domain.m_strName);
         }},
        {PAGE_EMAIL_CONFIGURATION, "Email Configuration",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* {
             return new CDomainEMailSettings(pHost, domain.m_strFolder, domain.m_strName);
         }},
        {PAGE_SCHEDULE_REPORTS, "Schedule Reports", [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* { return new CDomainSchedule(pHost, domain); }},
        {PAGE_DOMAIN_CONFIGURATION, "Domain Configuration",
         [](wxWindow* pHost, const DomainOfTab& domain) -> CHostedPage* {
             return new CHostedDomainSettings(pHost, domain);
         }},
    };
    return table;
}
