#pragma once
#include <wx/panel.h>

#include "TorvikQuellbrook/controls/CReportWorker.h"

class CDomainTaskHost;
class CGenricTaskPane;

// The task commands of a domain's task pane.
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
/// The pane's window id.
constexpr int IDC_TASK_PANE = 116;

inline const wxString TASK_PANE_CAPTION = "Reports and Settings";

/// The left half of a domain view: the task pane with its "Reports" and "Settings" groups. A task
/// reads the domain's connection file and test-binds, behind the busy dialog with Cancel, before
/// its page is shown; a failed bind is reported with the quoted domain name and the error, and the
/// domain configuration page is shown instead (the dashboard for the Dashboard task). Cancel
/// leaves the shown page as it was.
class CDomainLeftPage : public wxPanel
{
public:
    /// pHost is the view the tasks show their pages in; without one a task does nothing.
    CDomainLeftPage(wxWindow* pParent, CDomainTaskHost* pHost);
    CDomainLeftPage(const CDomainLeftPage&) = delete;
    CDomainLeftPage& operator=(const CDomainLeftPage&) = delete;

    CGenricTaskPane* GetTaskPane() const { return m_pTaskPane; }
    int m_nReportsGroup = -1;
    int m_nSettingsGroup = -1;

private:
    void BuildTaskPane();
    void OnTask(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    CDomainTaskHost* m_pHost = nullptr;
    CGenricTaskPane* m_pTaskPane = nullptr;
    /// The tasks' binds.
    CReportWorker m_worker{this};
};
