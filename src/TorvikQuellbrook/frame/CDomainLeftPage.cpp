#include "TorvikQuellbrook/frame/CDomainLeftPage.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "core/settings/DomainFolderBind.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainTaskHost.h"
#include "TorvikQuellbrook/controls/CGenricTaskPane.h"
#include "TorvikQuellbrook/controls/CaptionBand.h"
#include "TorvikQuellbrook/controls/MaskBitmap.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/ShownText.h"

namespace
{
constexpr int kIconCount = 21;
constexpr int kIconSize = 16;

// The pictures of the icon strip that the tasks use, by their place in the strip.
wxArtID IconArt(int nIndex)
{
    switch (nIndex)
    {
    case 2:
        return wxART_WARNING;
    case 5:
        return wxART_HARDDISK;
    case 7:
        return wxART_TIP;
    case 9:
        return wxART_FIND;
    case 15:
        return wxART_GO_FORWARD;
    case 19:
        return wxART_REPORT_VIEW;
    }
    return wxART_NORMAL_FILE;
}

// The strip of 21 task icons on white, as the pane expects it with its mask.
wxBitmap MakeIconStrip()
{
    wxBitmap strip(kIconCount * kIconSize, kIconSize, 24);
    wxMemoryDC dc(strip);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    for (int i = 0; i < kIconCount; ++i)
    {
        const wxBitmap icon = wxArtProvider::GetBitmap(IconArt(i), wxART_MENU, wxSize(kIconSize, kIconSize));
        if (icon.IsOk())
            dc.DrawBitmap(icon, i * kIconSize, 0, true);
    }
    dc.SelectObject(wxNullBitmap);
    return strip;
}

struct TaskLink
{
    const char* m_szText;
    int m_nIcon;
    int m_nCommand;
};
const TaskLink kReportTasks[] = {
    {"Dashboard", 19, ID_TASK_DASHBOARD},
    {"Inactive Accounts", 9, ID_TASK_INACTIVE_ACCOUNTS},
    {"Never Logged On Accounts", 9, ID_TASK_NEVER_LOGGED_ON},
    {"Real Last Logon Details", 9, ID_TASK_REAL_LAST_LOGON},
    {"Software Activity Report", 9, ID_TASK_SOFTWARE_ACTIVITY},
};
const TaskLink kSettingsTasks[] = {
    {"Domain Configuration", 5, ID_TASK_DOMAIN_CONFIGURATION},
    {"Email Configuration", 15, ID_TASK_EMAIL_CONFIGURATION},
    {"Alert Configuration", 2, ID_TASK_ALERT_CONFIGURATION},
    {"Schedule Reports", 7, ID_TASK_SCHEDULE_REPORTS},
};

// What a task shows: its page after a good bind, the fall-back page after a failed one, and after
// a cancelled bind either its page or nothing new. The page that mends a domain that cannot be
// bound opens whatever the bind did: a controller that never answers would keep it out of reach.
struct TaskTarget
{
    int m_nCommand;
    int m_nPage;
    int m_nFailurePage;
    bool m_bBind;
    bool m_bShownWhenCancelled;
};
const TaskTarget kTargets[] = {
    {ID_TASK_DASHBOARD, PAGE_DASHBOARD, PAGE_DASHBOARD, true, false},
    {ID_TASK_ALERT_CONFIGURATION, PAGE_ALERT_CONFIGURATION, PAGE_DOMAIN_CONFIGURATION, true, false},
    {ID_TASK_EMAIL_CONFIGURATION, PAGE_EMAIL_CONFIGURATION, PAGE_DOMAIN_CONFIGURATION, true, false},
    {ID_TASK_SCHEDULE_REPORTS, PAGE_SCHEDULE_REPORTS, PAGE_DOMAIN_CONFIGURATION, true, false},
    {ID_TASK_DOMAIN_CONFIGURATION, PAGE_DOMAIN_CONFIGURATION, PAGE_DOMAIN_CONFIGURATION, true, true},
    {ID_TASK_INACTIVE_ACCOUNTS, PAGE_INACTIVE_ACCOUNTS, PAGE_DOMAIN_CONFIGURATION, true, false},
    {ID_TASK_NEVER_LOGGED_ON, PAGE_NEVER_LOGGED_ON, PAGE_DOMAIN_CONFIGURATION, true, false},
    {ID_TASK_REAL_LAST_LOGON, PAGE_REAL_LAST_LOGON, PAGE_DOMAIN_CONFIGURATION, true, false},
    {ID_TASK_SOFTWARE_ACTIVITY, PAGE_SOFTWARE_ACTIVITY, PAGE_SOFTWARE_ACTIVITY, false, false},
    {ID_TASK_ENABLED_DISABLED_USERS, PAGE_ENABLED_DISABLED_USERS, PAGE_DOMAIN_CONFIGURATION, true, false},
};
}

namespace
{
/// The task link that opens the page; 0 for none.
int CommandOfPage(int nPage)
{
    const auto it = std::find_if(std::begin(kTargets), std::end(kTargets),
                                 [nPage](const TaskTarget& t) { return t.m_nPage == nPage; });
    return it == std::end(kTargets) ? 0 : it->m_nCommand;
}
}

CDomainLeftPage::CDomainLeftPage(wxWindow* pParent, CDomainTaskHost* pHost)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL), m_pHost(pHost)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CDomainLeftPage::OnPaint, this);
    Bind(wxEVT_SIZE, &CDomainLeftPage::OnSize, this);
    Bind(wxEVT_MENU, &CDomainLeftPage::OnTask, this, ID_TASK_DASHBOARD, ID_TASK_ENABLED_DISABLED_USERS);
    // Whatever opened the page (a link, the keys, a menu, a failed bind), the pane shows which it is.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (m_pHost && m_pTaskPane)
            m_pTaskPane->SetOpenCommand(CommandOfPage(m_pHost->GetRightPage()->GetCurrentPage()));
    });
    BuildTaskPane();
}

void CDomainLeftPage::BuildTaskPane()
{
    m_pTaskPane = new CGenricTaskPane;
    if (!m_pTaskPane->Create(this, IDC_TASK_PANE, TASK_PANE_CAPTION, wxRect(0, 0, 200, 400)))
    {
        m_pTaskPane->Destroy();
        m_pTaskPane = nullptr;
        return;
    }
    wxBitmap strip = MakeIconStrip();
    wxBitmap mask;
    // The strip's top-left pixel (white) is the transparent colour.
    CreateMaskBitmap(mask, strip);
    m_pTaskPane->SetTaskIcons(strip, mask);

    auto addGroup = [this](const wxString& strCaption, const auto& tasks) {
        const int nGroup = m_pTaskPane->AddGroup(strCaption, true);
        // A spacer row before the first task, between two tasks, and two after the last.
        m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
        bool bFirst = true;
        for (const TaskLink& task : tasks)
        {
            if (!bFirst)
                m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
            bFirst = false;
            m_pTaskPane->AddTask(nGroup, task.m_szText, task.m_nIcon, task.m_nCommand);
        }
        m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
        m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
        return nGroup;
    };
    m_nReportsGroup = addGroup("Reports", kReportTasks);
    m_nSettingsGroup = addGroup("Settings", kSettingsTasks);
}

void CDomainLeftPage::OnTask(wxCommandEvent& event)
{
    CDomainTaskHost* pView = m_pHost;
    const auto it = std::find_if(std::begin(kTargets), std::end(kTargets),
                                 [&](const TaskTarget& t) { return t.m_nCommand == event.GetId(); });
    if (!pView || it == std::end(kTargets))
        return;

    if (!it->m_bBind)
    {
        pView->GetRightPage()->ShowPage(it->m_nPage);
        return;
    }
    const TaskTarget target = *it;
    const wxString strFolder = pView->GetDomain().m_strFolder;
    m_worker.Start<DomainFolderBind>(
        [strFolder](CWorkerRun&) { return BindDomainFolder(strFolder); },
        [pView, target](WorkerOutcome<DomainFolderBind>& outcome) {
            if (!outcome.m_bCompleted || outcome.m_bStopped)
            {
                if (outcome.m_bStopped && target.m_bShownWhenCancelled)
                    pView->GetRightPage()->ShowPage(target.m_nPage);
                return;
            }
            const DomainFolderBind& bind = outcome.m_result;
            if (!bind.m_bBound)
            {
                TqbAppMessageBox("\"" + ShownText(bind.m_settings.m_strDomain) + "\"" + bind.m_strError, wxOK | wxICON_WARNING);
                pView->GetRightPage()->ShowPage(target.m_nFailurePage);
                return;
            }
            pView->GetRightPage()->ShowPage(target.m_nPage);
            if (target.m_nCommand == ID_TASK_DASHBOARD)
                pView->SetDomain(bind.m_settings.m_strDomain);
        },
        true);
}

void CDomainLeftPage::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintCaptionBand(dc, GetClientSize(), false);
}

void CDomainLeftPage::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_pTaskPane)
    {
        m_pTaskPane->SetSize(GetClientSize());
        m_pTaskPane->Refresh();
    }
}
