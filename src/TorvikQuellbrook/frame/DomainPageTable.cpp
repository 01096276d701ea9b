#include "TorvikQuellbrook/frame/DomainPageTable.h"

#include <algorithm>

#include "core/settings/ScheduledReportTable.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"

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

// The host and the task pane show whatever pages they are given; this table is the one place that
// knows every page, so neither includes any of them.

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

// A page made from the tab's domain; a report page also from its row's facts.
template <typename Page> CHostedPage* MakePage(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts&)
{
    return new Page(pHost, domain);
}
template <typename Page>
CHostedPage* MakeReportPage(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts)
{
    return new Page(pHost, domain, facts);
}
// The settings pages that take the domain's folder and name.
template <typename Page>
CHostedPage* MakeSettingsPage(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts&)
{
    return new Page(pHost, domain.m_strFolder, domain.m_strName);
}

const wxSize kReportPicture(17, 16);
}

const std::vector<DomainPageRow>& DomainPageTable()
{
    // page, caption, made by, picture and its size; command, group, link, icon; bind, page after a
    // failed bind, shown when cancelled; a report page's progress message and scheduled report.
    static const std::vector<DomainPageRow> table = {
        {PAGE_DASHBOARD, "Dashboard", &MakePage<CDomainDashboard>, wxART_REPORT_VIEW, wxSize(18, 18),
         ID_TASK_DASHBOARD, TaskGroup::Reports, "Dashboard", 19, true, PAGE_DASHBOARD},
        {PAGE_INACTIVE_ACCOUNTS, "Inactive Accounts", &MakeReportPage<CInactiveUserReport>, wxART_FIND, kReportPicture,
         ID_TASK_INACTIVE_ACCOUNTS, TaskGroup::Reports, "Inactive Accounts", 9, true, PAGE_DOMAIN_CONFIGURATION, false,
         {WM_INACTIVE_PROGRESS, kInactiveReportIndex}},
        {PAGE_NEVER_LOGGED_ON, "Never Logged On Accounts", &MakeReportPage<CNeverLoggedOnUsersReport>, wxART_FIND,
         kReportPicture, ID_TASK_NEVER_LOGGED_ON, TaskGroup::Reports, "Never Logged On Accounts", 9, true,
         PAGE_DOMAIN_CONFIGURATION, false, {WM_NEVERLOGON_PROGRESS, kNeverLoggedOnReportIndex}},
        {PAGE_REAL_LAST_LOGON, "Real Last Logon Accounts", &MakeReportPage<CRealLastLogonReport>, wxART_FIND,
         kReportPicture, ID_TASK_REAL_LAST_LOGON, TaskGroup::Reports, "Real Last Logon Details", 9, true,
         PAGE_DOMAIN_CONFIGURATION, false, {WM_REALLOGON_PROGRESS, kRealLastLogonReportIndex}},
        // The actions report reads the scheduler's logs, not the directory: no bind.
        {PAGE_SOFTWARE_ACTIVITY, "Software Activity Report", &MakeReportPage<CPerformActionReport>, wxART_FIND,
         kReportPicture, ID_TASK_SOFTWARE_ACTIVITY, TaskGroup::Reports, "Software Activity Report", 9, false,
         PAGE_SOFTWARE_ACTIVITY, false, {WM_ACTIONREPORT_PROGRESS, kAllActionReportIndex}},
        {PAGE_ENABLED_DISABLED_USERS, "Enabled/Disabled Users", &MakeReportPage<CEnabledDisabledUsersReport>,
         wxART_FIND, kReportPicture, ID_TASK_ENABLED_DISABLED_USERS, TaskGroup::None, "", -1, true,
         PAGE_DOMAIN_CONFIGURATION},
        // The page that mends a domain that cannot be bound opens whatever the bind did: a
        // controller that never answers would keep it out of reach.
        {PAGE_DOMAIN_CONFIGURATION, "Domain Configuration", &MakePage<CHostedDomainSettings>, wxART_HARDDISK,
         wxSize(15, 14), ID_TASK_DOMAIN_CONFIGURATION, TaskGroup::Settings, "Domain Configuration", 5, true,
         PAGE_DOMAIN_CONFIGURATION, true},
        {PAGE_EMAIL_CONFIGURATION, "Email Configuration", &MakeSettingsPage<CDomainEMailSettings>, wxART_GO_FORWARD,
         wxSize(18, 17), ID_TASK_EMAIL_CONFIGURATION, TaskGroup::Settings, "Email Configuration", 15},
        {PAGE_ALERT_CONFIGURATION, "Alert Configuration", &MakeSettingsPage<CDomainNotification>, wxART_WARNING,
         wxSize(17, 14), ID_TASK_ALERT_CONFIGURATION, TaskGroup::Settings, "Alert Configuration", 2},
        {PAGE_SCHEDULE_REPORTS, "Schedule Reports", &MakePage<CDomainSchedule>, wxART_TIP, wxSize(16, 16),
         ID_TASK_SCHEDULE_REPORTS, TaskGroup::Settings, "Schedule Reports", 7},
    };
    return table;
}

const DomainPageRow* RowOfPage(const std::vector<DomainPageRow>& table, int nPage)
{
    const auto it =
        std::find_if(table.begin(), table.end(), [nPage](const DomainPageRow& row) { return row.m_nPage == nPage; });
    return it == table.end() ? nullptr : &*it;
}

const DomainPageRow* RowOfCommand(const std::vector<DomainPageRow>& table, int nCommand)
{
    if (nCommand == 0)
        return nullptr;
    const auto it = std::find_if(table.begin(), table.end(),
                                 [nCommand](const DomainPageRow& row) { return row.m_nCommand == nCommand; });
    return it == table.end() ? nullptr : &*it;
}
