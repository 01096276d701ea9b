#include "TorvikQuellbrook/frame/CDomainView.h"

#include "core/settings/DomainFolderBind.h"
#include "TorvikQuellbrook/frame/CDomainLeftPage.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/controls/CSSplitter.h"
#include "TorvikQuellbrook/controls/CTorvikTabCtrl.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/WindowThread.h"

CDomainView::CDomainView(wxWindow* pParent, wxWindowID nId, const DomainOfTab& domain)
    : wxPanel(pParent, nId, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL), m_domain(domain)
{
    SetBackgroundColour(*wxWHITE);
    m_pLeftPage = new CDomainLeftPage(this, this);
    m_pRightPage = new CDomainRightPage(this, m_domain);
    m_pSplitter = new CSSplitter;
    m_pSplitter->m_nInitialPosition = INITIAL_SPLIT_POSITION;
    m_pSplitter->Create(this, wxRect(0, 0, 2000, 2000), m_pLeftPage, m_pRightPage);
    m_pSplitter->SetSize(GetClientSize());

    Bind(wxEVT_SIZE, &CDomainView::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &CDomainView::OnMouseWheel, this);
    Bind(EVT_PRIVATE_MESSAGE_TYPE, &CDomainView::OnInitialLoad, this, WM_DOMAIN_TAB_ACTIVATED);
}

void CDomainView::SetDomain(const wxString& strDomain)
{
    m_pRightPage->SetPageDomain(strDomain);
}

void CDomainView::OnInitialLoad(CPrivateMessageEvent& event)
{
    event.SetResult(0);
    if (!CheckWindowThread("CDomainView::OnInitialLoad"))
        return;
    auto* pTabs = dynamic_cast<CTorvikTabCtrl*>(GetParent());
    const size_t nIndex = event.GetWParam();
    if (!pTabs || nIndex >= pTabs->GetPageCount())
        return;
    // Passed on untrimmed; the dashboard trims what it gets.
    const wxString strLabel = pTabs->GetPageText(nIndex);
    if (strLabel.empty())
    {
        pTabs->Refresh();
        return;
    }
    SetDomain(strLabel);
    const wxString strFolder = m_domain.m_strFolder;
    m_bindWorker.Start<DomainFolderBind>(
        [strFolder](CWorkerRun&) { return BindDomainFolder(strFolder); },
        [this](WorkerOutcome<DomainFolderBind>& outcome) {
            if (!outcome.m_bCompleted || outcome.m_bStopped)
                return;
            if (!outcome.m_result.m_bBound)
            {
                // Said by the dashboard's own refresh, or by the task the user picks next.
                m_pRightPage->ShowPage(PAGE_DASHBOARD);
                return;
            }
            if (auto* pTabs = dynamic_cast<CTorvikTabCtrl*>(GetParent()))
                pTabs->Refresh();
        },
        false);
}

void CDomainView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!m_pSplitter)
        return;
    m_pSplitter->SetSize(GetClientSize());
    m_pLeftPage->Refresh();
    m_pRightPage->Refresh();
}

void CDomainView::OnMouseWheel(wxMouseEvent& event)
{
    if (m_bWheelGuard)
        return;
    m_bWheelGuard = true;
    m_pRightPage->ForwardMouseWheel(event);
    m_bWheelGuard = false;
    event.Skip();
}
