#pragma once
#include <wx/string.h>

class wxMouseEvent;
class wxWindow;

/// The domain a tab stands for, handed by the tab to its view and from there to every page.
struct DomainOfTab
{
    wxString m_strName;   ///< the tab's label, trimmed
    wxString m_strFolder; ///< the domain's folder under "info/"
};

// The page indexes of a domain view's page host.
enum RightPageIndex
{
    PAGE_DASHBOARD = 0,
    PAGE_INACTIVE_ACCOUNTS = 1,
    PAGE_NEVER_LOGGED_ON = 2,
    PAGE_REAL_LAST_LOGON = 3,
    PAGE_SOFTWARE_ACTIVITY = 4,
    PAGE_ENABLED_DISABLED_USERS = 5,
    PAGE_ALERT_CONFIGURATION = 6,
    PAGE_EMAIL_CONFIGURATION = 7,
    PAGE_SCHEDULE_REPORTS = 8,
    PAGE_DOMAIN_CONFIGURATION = 9,
};

/// What a report page takes from its row of a domain view's page table.
struct ReportPageFacts
{
    /// The message its search hands the rows over with; 0: they come at the end.
    int m_nProgressMessage = 0;
    /// The scheduled report (a ScheduledReportIndex) its Schedule button presets, the first of its
    /// kinds on a page of several; -1: no Schedule button.
    int m_nScheduleReport = -1;
};

/// What the page host asks of a page it shows. A page derives from its window class and from this,
/// is created by its entry in the host's page table as a child of the host, and is destroyed with
/// the host. Only the window thread calls these.
class CHostedPage
{
public:
    virtual ~CHostedPage() = default;

    /// The page's window (the page itself).
    virtual wxWindow* GetPageWindow() = 0;
    /// Runs each time the host is about to show the page, while it is still hidden: report pages
    /// restore their last settings, settings pages read their files again.
    virtual void PrepareToShow() {}
    /// The control that gets the focus once the page is shown; null gives it to the page.
    virtual wxWindow* GetFocusControl() { return nullptr; }
    /// The domain view hands its domain on when the tab is activated or the Dashboard task runs;
    /// only the dashboard acts on it.
    virtual void SetDomain(const wxString& /*strDomain*/) {}
    /// The mouse wheel over the view, for the settings pages that scroll.
    virtual void ForwardMouseWheel(wxMouseEvent& /*event*/) {}
};
