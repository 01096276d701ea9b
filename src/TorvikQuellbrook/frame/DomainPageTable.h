#pragma once
#include <vector>

#include <wx/artprov.h>
#include <wx/gdicmn.h>

#include "TorvikQuellbrook/controls/CHostedPage.h"

// The task commands of a domain's task pane: the menu command each link sends.
constexpr int ID_TASK_DASHBOARD = 110;
constexpr int ID_TASK_ALERT_CONFIGURATION = 111;
constexpr int ID_TASK_EMAIL_CONFIGURATION = 112;
constexpr int ID_TASK_SCHEDULE_REPORTS = 113;
constexpr int ID_TASK_DOMAIN_CONFIGURATION = 115;
constexpr int ID_TASK_INACTIVE_ACCOUNTS = 116;
constexpr int ID_TASK_NEVER_LOGGED_ON = 117;
constexpr int ID_TASK_REAL_LAST_LOGON = 118;
constexpr int ID_TASK_SOFTWARE_ACTIVITY = 119;
/// Has a handler but no link in the pane.
constexpr int ID_TASK_ENABLED_DISABLED_USERS = 120;

/// The task pane's group that holds a page's link; None: the page's command has no link.
enum class TaskGroup
{
    None,
    Reports,
    Settings
};

/// One page of a domain view, and all that the view knows of it: the page host makes the page and
/// draws its caption and picture, the task pane lists its link and runs its command, and a report
/// page gets its facts, which name its scheduled report in the core's table. A row without a
/// command (0) has no task.
struct DomainPageRow
{
    int m_nPage;             ///< a PAGE_* index
    const char* m_szCaption; ///< the band's caption
    /// Makes the page for the tab's domain; a report page with the row's facts.
    CHostedPage* (*m_create)(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts);
    /// The band's picture, as the art provider has it, and its size.
    wxArtID m_picture = wxString();
    wxSize m_pictureSize = wxDefaultSize;

    int m_nCommand = 0; ///< an ID_TASK_* command
    TaskGroup m_group = TaskGroup::None;
    const char* m_szLink = ""; ///< the link's text in the pane
    int m_nIcon = -1;          ///< the link's place in the pane's icon strip

    /// What the command does: bind the domain first (the busy dialog with Cancel), and show which
    /// page after a failed bind; after a cancelled one, the page itself or nothing new.
    bool m_bBind = true;
    int m_nFailurePage = PAGE_DOMAIN_CONFIGURATION;
    bool m_bShownWhenCancelled = false;

    ReportPageFacts m_report = {};
};

/// The pages of a domain view, one row each, in the order of the task pane's links.
const std::vector<DomainPageRow>& DomainPageTable();

/// The row of a page's index; null when the table has none.
const DomainPageRow* RowOfPage(const std::vector<DomainPageRow>& table, int nPage);
/// The row of a task command; null when no row has it.
const DomainPageRow* RowOfCommand(const std::vector<DomainPageRow>& table, int nCommand);
