/*
 * Shows either the domain tabs or the add-domain page, chosen by the page count of the tab control
 * whenever the layout runs. The constructor turns the configured domains into tabs; later ones
 * come from the page's callback or from a dialog opened by message, and both paths meet in
 * ShowAddedDomain. A removal message carries a tab index, and the layout is then chosen again. The
 * size handler also hands the enclosing CMainFrame its pointers to this view and its tabs.
 */
#include "TorvikQuellbrook/frame/CTorvikQuellbrookView.h"

#include <wx/app.h>
#include <wx/artprov.h>

#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/frame/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/frame/CMainFrame.h"
#include "TorvikQuellbrook/controls/CTorvikTabCtrl.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

const wxColour CTorvikQuellbrookView::TAB_COLOUR(255, 220, 120);

namespace
{
constexpr int kTabWindowId = 1;
// Window ids of the tabs' pages, one apart per tab; below the limit wx sets on ids.
constexpr int kFirstDomainViewId = 0x6900;
// Belongs to the label only: CreateDomainViewTab strips it again, so "corp" gives a label of
// "CORP" plus five blanks but the domain "CORP".
const wxString kTabLabelTail(5, ' ');
}

CTorvikQuellbrookView::CTorvikQuellbrookView(wxWindow* pParent)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN), m_imlTabs(16, 16, true, 6)
{
    m_pTabs = new CTorvikTabCtrl(this, kTabWindowId);
    m_imlTabs.Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_MENU, wxSize(16, 16)));
    m_pTabs->SetImageList(&m_imlTabs);

    // Bound after the tab control exists, because OnSize lays it out without a null check.
    Bind(wxEVT_SIZE, &CTorvikQuellbrookView::OnSize, this);
    for (int nMessage : {WM_ADD_ANOTHER_DOMAIN, WM_DOMAIN_REMOVED})
        Bind(EVT_PRIVATE_MESSAGE_TYPE, &CTorvikQuellbrookView::OnPrivateMessage, this, nMessage);

    // From the last domain folder found to the first; the first tab added is the active one.
    const std::vector<ConfiguredDomain> domains = GetConfiguredDomains();
    // Folders found as A, B, C give the tabs C, B, A with C active; m_bActivateNewTab is still
    // false here, so B and A do not take the selection.
    for (auto it = domains.rbegin(); it != domains.rend(); ++it)
        AddDomainTab(it->m_strDomain, it->m_strFolder);
    ShowTabsOrPage();
}

void CTorvikQuellbrookView::OnPrivateMessage(CPrivateMessageEvent& event)
{
    switch (event.GetMessage())
    {
    case WM_ADD_ANOTHER_DOMAIN:
        event.SetResult(AddAnotherDomain());
        break;
    case WM_DOMAIN_REMOVED:
        event.SetResult(OnDomainRemoved(static_cast<int>(event.GetWParam())));
        break;
    }
}

CInitialADSSettingDlg* CTorvikQuellbrookView::GetAddDomainPage()
{
    if (m_pAddDomainPage)
        return m_pAddDomainPage;
    m_pAddDomainPage = new CInitialADSSettingDlg(this);
    m_pAddDomainPage->m_onDomainAdded = [this](const wxString& strDomain, const wxString& strFolder) {
        ShowAddedDomain(strDomain, strFolder);
    };
    PlaceAddDomainPage();
    return m_pAddDomainPage;
}

void CTorvikQuellbrookView::PlaceAddDomainPage()
{
    if (!m_pAddDomainPage)
        return;
    const wxSize size = GetClientSize();
    m_pAddDomainPage->SetSize(0, 0, size.x, size.y);
    // Also hides a page made earlier once a tab exists, so the two never share the area.
    m_pAddDomainPage->Show(m_pTabs->GetPageCount() == 0);
}

void CTorvikQuellbrookView::HideAddDomainPage()
{
    if (m_pAddDomainPage)
        m_pAddDomainPage->Hide();
}

void CTorvikQuellbrookView::AddDomainTab(const wxString& strDomain, const wxString& strFolder)
{
    HideAddDomainPage();
    CreateDomainViewTab((strDomain + kTabLabelTail).Upper(), strFolder);
    m_pTabs->Show();
    Refresh();
}

bool CTorvikQuellbrookView::CreateDomainViewTab(const wxString& strLabel, const wxString& strFolder)
{
    // The tab hands its domain to the view, and the view to its pages.
    const DomainOfTab domain{strLabel.Strip(wxString::both), strFolder};
    auto* pPage = new CDomainView(m_pTabs, kFirstDomainViewId + static_cast<int>(m_pTabs->GetPageCount()), domain);
    // Read before AddTab, which raises the count.
    const bool bFirst = m_pTabs->GetPageCount() == 0;
    // A page the control did not take is destroyed here, and m_nTabCount stays as it was.
    if (!m_pTabs->AddTab(pPage, strLabel, 0))
    {
        pPage->Destroy();
        return false;
    }
    const int nIndex = static_cast<int>(m_pTabs->GetPageCount()) - 1;
    m_pTabs->SetTabFolder(nIndex, strFolder);
    m_pTabs->m_clrInactiveTab = TAB_COLOUR;
    m_pTabs->m_clrActiveTab = *wxWHITE;
    // The first tab is activated whatever m_bActivateNewTab says, so a filled control has a
    // selection, which AddAnotherDomain requires.
    if (bFirst)
        m_pTabs->SetActiveTab(nIndex);
    else
    {
        m_pTabs->SetTabBkColor(nIndex, TAB_COLOUR);
        if (m_bActivateNewTab)
            m_pTabs->SetActiveTab(nIndex);
    }
    m_pTabs->Refresh();
    ++m_nTabCount;
    return true;
}

void CTorvikQuellbrookView::ShowTabsOrPage()
{
    const wxSize size = GetClientSize();
    // One pixel taller than the view: at a client height of 600 the control gets 601 and its last
    // row is clipped.
    m_pTabs->SetSize(0, 0, size.x, size.y + 1);
    const bool bTabs = m_pTabs->GetPageCount() > 0;
    m_pTabs->Show(bTabs);
    // The page is made the first time it must show.
    if (!bTabs)
        GetAddDomainPage();
    // Needed even after GetAddDomainPage, which places the page only when it makes it; an existing
    // page gets its new size and visibility here.
    PlaceAddDomainPage();
}

void CTorvikQuellbrookView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    ShowTabsOrPage();
    Refresh();
    // The link is made once; until a CMainFrame is found, each size event tries again. Pointers
    // the frame already holds are kept.
    if (m_bFrameLinked)
        return;
    if (auto* pFrame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
    {
        m_bFrameLinked = true;
        if (!pFrame->m_pDomainTabCtrl)
            pFrame->m_pDomainTabCtrl = m_pTabs;
        if (!pFrame->m_pMainView)
            pFrame->m_pMainView = this;
    }
}

int CTorvikQuellbrookView::AddAnotherDomain()
{
    if (m_pTabs->GetSelection() == wxNOT_FOUND)
        return 0;
    CDomainADSSettings dialog;
    dialog.m_bShowAsDialog = true;
    dialog.m_mode = DomainSettingsMode::Add;
    const int nResult = dialog.DoModal(wxGetTopLevelParent(this));
    Refresh();
    // Cancel returns 1 like a completed add; 0 is left for no selected tab or another dialog
    // result.
    if (nResult == wxID_CANCEL)
        return 1;
    if (nResult != wxID_OK)
        return 0;
    ShowAddedDomain(dialog.m_strDomain, dialog.m_strFolder);
    return 1;
}

void CTorvikQuellbrookView::ShowAddedDomain(const wxString& strDomain, const wxString& strFolder)
{
    HideAddDomainPage();
    // Must precede AddDomainTab, which reads it while creating the tab. It is not reset
    // afterwards.
    m_bActivateNewTab = true;
    AddDomainTab(strDomain, strFolder);
    ShowTabsOrPage();
    m_pTabs->FocusActiveTab();
}

int CTorvikQuellbrookView::OnDomainRemoved(int nIndex)
{
    // Fetched before RemoveTab, after which the index no longer names this page. An index out of
    // range gives null: no tab goes, but the layout and repaint below still run.
    wxWindow* pPage = nIndex >= 0 && static_cast<size_t>(nIndex) < m_pTabs->GetPageCount()
                          ? m_pTabs->GetPage(static_cast<size_t>(nIndex))
                          : nullptr;
    if (pPage && m_pTabs->RemoveTab(nIndex))
    {
        pPage->Destroy();
        --m_nTabCount;
    }
    if (m_pTabs->GetPageCount() == 0)
    {
        m_nTabCount = 0;
        ShowTabsOrPage();
        GetAddDomainPage()->ResetFields();
    }
    else
    {
        // Taken from the control itself, so the counter agrees with it even when no tab was
        // removed.
        m_nTabCount = static_cast<int>(m_pTabs->GetPageCount());
        ShowTabsOrPage();
    }
    if (wxWindow* pFrame = wxGetTopLevelParent(this))
        pFrame->Refresh();
    m_pTabs->FocusActiveTab();
    Refresh();
    return 0;
}
