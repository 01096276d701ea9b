/*
 * Fills the left side of the domain view with a task pane whose links open pages on the right. The
 * rows of DomainPageTable drive everything: the icons, the links in each group, the bound commands
 * and what a click does. OnTask opens a page at once or first binds the domain folder through
 * m_worker and chooses the page by the outcome. An idle handler keeps the pane's marked link in
 * step with the page that is open.
 */
#include "TorvikQuellbrook/frame/CDomainLeftPage.h"

#include <vector>

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "core/settings/DomainFolderBind.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/DomainPageTable.h"
#include "TorvikQuellbrook/frame/CDomainTaskHost.h"
#include "TorvikQuellbrook/controls/CGenricTaskPane.h"
#include "TorvikQuellbrook/controls/CaptionBand.h"
#include "TorvikQuellbrook/controls/MaskBitmap.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/ShownText.h"

namespace
{
// Valid icon indexes are 0 to 20. The strip is 21 * 16 = 336 pixels wide, and icon 3 starts at x =
// 48.
constexpr int kIconCount = 21;
constexpr int kIconSize = 16;

// The strip of 21 task icons on white, as the pane expects it with its mask: at a link's place its
// page's picture, elsewhere a plain file.
wxBitmap MakeIconStrip()
{
    std::vector<wxArtID> art(kIconCount, wxART_NORMAL_FILE);
    // Rows with an index outside the strip are ignored. If two rows share an index, the later one
    // decides the picture.
    for (const DomainPageRow& row : DomainPageTable())
        if (row.m_nIcon >= 0 && row.m_nIcon < kIconCount)
            art[static_cast<size_t>(row.m_nIcon)] = row.m_picture;
    wxBitmap strip(kIconCount * kIconSize, kIconSize, 24);
    wxMemoryDC dc(strip);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    for (int i = 0; i < kIconCount; ++i)
    {
        const wxBitmap icon =
            wxArtProvider::GetBitmap(art[static_cast<size_t>(i)], wxART_MENU, wxSize(kIconSize, kIconSize));
        // A picture the art provider lacks leaves its square white, which the mask then makes
        // transparent.
        if (icon.IsOk())
            dc.DrawBitmap(icon, i * kIconSize, 0, true);
    }
    // The bitmap must be released from the DC before it is used elsewhere, such as for making the
    // mask.
    dc.SelectObject(wxNullBitmap);
    return strip;
}

/// The task link that opens the page; 0 for none.
int CommandOfPage(int nPage)
{
    const DomainPageRow* pRow = RowOfPage(DomainPageTable(), nPage);
    return pRow ? pRow->m_nCommand : 0;
}
}

CDomainLeftPage::CDomainLeftPage(wxWindow* pParent, CDomainTaskHost* pHost)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL), m_pHost(pHost)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CDomainLeftPage::OnPaint, this);
    Bind(wxEVT_SIZE, &CDomainLeftPage::OnSize, this);
    // Each row's command and only those: a command cannot be left out of a range.
    for (const DomainPageRow& row : DomainPageTable())
        if (row.m_nCommand)
            Bind(wxEVT_MENU, &CDomainLeftPage::OnTask, this, row.m_nCommand);
    // Whatever opened the page (a link, the keys, a menu, a failed bind), the pane shows which it is.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        // Skipped so that other idle processing still takes place.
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
        // The null pointer records the failure; the idle and size handlers test it and do without
        // the pane.
        m_pTaskPane->Destroy();
        m_pTaskPane = nullptr;
        return;
    }
    wxBitmap strip = MakeIconStrip();
    wxBitmap mask;
    // The strip's top-left pixel (white) is the transparent colour.
    CreateMaskBitmap(mask, strip);
    m_pTaskPane->SetTaskIcons(strip, mask);

    // Adds one group from the table rows that belong to it and have a command, in table order.
    // Tasks A and B give the rows blank, A, blank, B, blank, blank. Blank rows have icon -1 and
    // command 0.
    auto addGroup = [this](const wxString& strCaption, TaskGroup group) {
        const int nGroup = m_pTaskPane->AddGroup(strCaption, true);
        // A spacer row before the first task, between two tasks, and two after the last.
        m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
        bool bFirst = true;
        for (const DomainPageRow& row : DomainPageTable())
        {
            if (row.m_group != group || !row.m_nCommand)
                continue;
            // The spacer above the first task is already there, so one is added only from the
            // second task on.
            if (!bFirst)
                m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
            bFirst = false;
            m_pTaskPane->AddTask(nGroup, row.m_szLink, row.m_nIcon, row.m_nCommand);
        }
        m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
        m_pTaskPane->AddTask(nGroup, wxString(), -1, 0);
        return nGroup;
    };
    m_nReportsGroup = addGroup("Reports", TaskGroup::Reports);
    m_nSettingsGroup = addGroup("Settings", TaskGroup::Settings);
}

void CDomainLeftPage::OnTask(wxCommandEvent& event)
{
    CDomainTaskHost* pView = m_pHost;
    // All links share this handler; the event id is the command that finds the row again.
    const DomainPageRow* pRow = RowOfCommand(DomainPageTable(), event.GetId());
    if (!pView || !pRow)
        return;

    // Pages that need no domain connection open directly, without the worker.
    if (!pRow->m_bBind)
    {
        pView->GetRightPage()->ShowPage(pRow->m_nPage);
        return;
    }
    const DomainPageRow& target = *pRow;
    // Copied into a local so that the job holds its own folder text and does not reach into the
    // view while it runs.
    const wxString strFolder = pView->GetDomain().m_strFolder;
    // The first function does the bind; the second handles its outcome. The second captures target
    // by value, so it holds a copy of the row rather than a reference to it.
    m_worker.Start<DomainFolderBind>(
        [strFolder](CWorkerRun&) { return BindDomainFolder(strFolder); },
        [pView, target](WorkerOutcome<DomainFolderBind>& outcome) {
            // Without a completed run there is no result to read, so this returns before m_result
            // is touched. A stopped run still opens the page if its row says so; one that neither
            // completed nor was stopped changes nothing.
            if (!outcome.m_bCompleted || outcome.m_bStopped)
            {
                if (outcome.m_bStopped && target.m_bShownWhenCancelled)
                    pView->GetRightPage()->ShowPage(target.m_nPage);
                return;
            }
            const DomainFolderBind& bind = outcome.m_result;
            if (!bind.m_bBound)
            {
                // m_strError follows the quoted domain name with no space added, so the error text
                // has to bring its own leading blank.
                TqbAppMessageBox("\"" + ShownText(bind.m_settings.m_strDomain) + "\"" + bind.m_strError, wxOK | wxICON_WARNING);
                pView->GetRightPage()->ShowPage(target.m_nFailurePage);
                return;
            }
            pView->GetRightPage()->ShowPage(target.m_nPage);
            // Only the dashboard link also sets the view's domain, using the name read from the
            // bound settings, after its page is shown.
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
    // Skipped so that the panel's own size handling still runs.
    event.Skip();
    if (m_pTaskPane)
    {
        // No sizer is used here, so the pane has to be fitted to the client area by hand at each
        // resize.
        m_pTaskPane->SetSize(GetClientSize());
        m_pTaskPane->Refresh();
    }
}
