#pragma once
#include <wx/panel.h>

#include "TorvikQuellbrook/controls/CReportWorker.h"
#include "TorvikQuellbrook/frame/DomainPageTable.h"

class CDomainTaskHost;
class CGenricTaskPane;

/// The pane's window id.
constexpr int IDC_TASK_PANE = 116;

inline const wxString TASK_PANE_CAPTION = "Reports and Settings";

/// The left half of a domain view: the task pane with its "Reports" and "Settings" groups, which
/// list the links of the page table's rows in the table's order. A task reads the domain's
/// connection file and test-binds, behind the busy dialog with Cancel, before its page is shown; a
/// failed bind is reported with the quoted domain name and the error, and the row's fall-back page
/// is shown instead. Cancel leaves the shown page as it was.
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
