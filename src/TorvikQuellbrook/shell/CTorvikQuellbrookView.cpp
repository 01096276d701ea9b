/*
 * Switches the main area between the domain tabs and the add-domain page, and handles the private
 * messages that add or remove domains. Both ways of adding fill m_strDomain, m_strUser,
 * m_strPassword and m_strServer, then meet in AddDomainCommonBody, which creates the folder and
 * the tab. ShowTabsOrPage picks the visible child from the page count, so it has to run after a
 * change in the tabs. The message handlers return an int that goes back to the sender as the
 * event's result.
 */
#include "TorvikQuellbrook/shell/CTorvikQuellbrookView.h"

#include <wx/app.h>
#include <wx/artprov.h>

#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/settings/CDomainADSSettings.h"
#include "TorvikQuellbrook/shell/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/shell/CMainFrame.h"
#include "TorvikQuellbrook/shell/CTorvikTabCtrl.h"
#include "TorvikQuellbrook/shell/DomainFolder.h"
#include "TorvikQuellbrook/shell/PrivateMessages.h"
#include "TorvikQuellbrook/shell/TqbMessageBox.h"

const wxColour CTorvikQuellbrookView::TAB_COLOUR(255, 220, 120);

namespace
{
constexpr int kTabWindowId = 1;
// Window ids of the tabs' pages, one apart per tab; below the limit wx sets on ids.
constexpr int kFirstDomainViewId = 0x6900;
const wxString kTabLabelTail(5, ' ');
}

CTorvikQuellbrookView::CTorvikQuellbrookView(wxWindow* pParent)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN), m_imlTabs(16, 16, true, 6)
{
    m_pTabs = new CTorvikTabCtrl(this, kTabWindowId);
    // This folder bitmap is image 0, the index CreateDomainViewTab passes to AddPage.
    m_imlTabs.Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_MENU, wxSize(16, 16)));
    m_pTabs->SetImageList(&m_imlTabs);

    m_pAddDomainPage = new CInitialADSSettingDlg(this);
    m_pAddDomainPage->m_pTargetView = this;

    Bind(wxEVT_SIZE, &CTorvikQuellbrookView::OnSize, this);
    for (int nMessage : {WM_ADD_DOMAIN, WM_ADD_ANOTHER_DOMAIN, WM_DOMAIN_REMOVED})
        Bind(EVT_PRIVATE_MESSAGE_TYPE, &CTorvikQuellbrookView::OnPrivateMessage, this, nMessage);

    // From the last domain folder found to the first; the first tab added is the active one.
    const std::vector<ConfiguredDomain> domains = GetConfiguredDomains();
    // With folders A, B and C the tabs read C, B, A and C is active, since m_bActivateNewTab is
    // still false here.
    for (auto it = domains.rbegin(); it != domains.rend(); ++it)
        AddDomainTab(it->m_strDomain, it->m_strFolder);
    ShowTabsOrPage();
}

void CTorvikQuellbrookView::OnPrivateMessage(CPrivateMessageEvent& event)
{
    switch (event.GetMessage())
    {
    case WM_ADD_DOMAIN:
        event.SetResult(AddDomain());
        break;
    case WM_ADD_ANOTHER_DOMAIN:
        event.SetResult(AddAnotherDomain());
        break;
    case WM_DOMAIN_REMOVED:
        event.SetResult(OnDomainRemoved(static_cast<int>(event.GetWParam())));
        break;
    }
}

void CTorvikQuellbrookView::AddDomainTab(const wxString& strDomain, const wxString& strFolder)
{
    m_pAddDomainPage->Hide();
    CreateDomainViewTab((strDomain + kTabLabelTail).Upper(), strFolder);
    m_pTabs->Show();
    Refresh();
}

bool CTorvikQuellbrookView::CreateDomainViewTab(const wxString& strLabel, const wxString& strFolder)
{
    // The tab's page; the domain view with its task pane and pages goes here.
    auto* pPage = new wxPanel(m_pTabs, kFirstDomainViewId + static_cast<int>(m_pTabs->GetPageCount()));
    pPage->SetBackgroundColour(*wxWHITE);
    // Has to be read before AddPage, which raises the count.
    const bool bFirst = m_pTabs->GetPageCount() == 0;
    if (!m_pTabs->AddPage(pPage, strLabel, false, 0))
    {
        // A page that was not added is still a child window of the tab control, so it is destroyed
        // here.
        pPage->Destroy();
        return false;
    }
    const int nIndex = static_cast<int>(m_pTabs->GetPageCount()) - 1;
    m_pTabs->SetTabFolder(nIndex, strFolder);
    m_pTabs->m_clrInactiveTab = TAB_COLOUR;
    m_pTabs->m_clrActiveTab = *wxWHITE;
    if (bFirst)
        m_pTabs->SetActiveTab(nIndex);
    else
    {
        // The first tab skips this colour and is activated; later ones are activated only once
        // m_bActivateNewTab is set.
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
    // Both children are sized even while hidden, so either can be shown without another layout.
    // The extra pixel puts the tab control's bottom edge just outside the client area.
    m_pTabs->SetSize(0, 0, size.x, size.y + 1);
    m_pAddDomainPage->SetSize(0, 0, size.x, size.y);
    const bool bTabs = m_pTabs->GetPageCount() > 0;
    m_pTabs->Show(bTabs);
    m_pAddDomainPage->Show(!bTabs);
}

void CTorvikQuellbrookView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    ShowTabsOrPage();
    Refresh();
    if (m_bFrameLinked)
        return;
    // The frame is linked from the first size event that finds a CMainFrame above this view; until
    // then each size event tries again. Pointers the frame already holds are kept.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
    {
        m_bFrameLinked = true;
        if (!pFrame->m_pDomainTabCtrl)
            pFrame->m_pDomainTabCtrl = m_pTabs;
        if (!pFrame->m_pMainView)
            pFrame->m_pMainView = this;
    }
}

// Adds the domain typed on the add-domain page. The lookup replaces the typed name with the
// NetBIOS name and supplies the server; the result is 1 when a tab was added, else 0.
int CTorvikQuellbrookView::AddDomain()
{
    m_strDomain = m_pAddDomainPage->m_strDomain;
    m_strUser = m_pAddDomainPage->m_strUser;
    m_strPassword = m_pAddDomainPage->m_strPassword;
    wxString strNetBIOSName, strServer, strError;
    if (!GetDomainNameFromPartitions(m_strDomain, m_strUser, m_strPassword, strNetBIOSName, strServer, strError))
    {
        TqbMessageBox("\"" + m_strDomain + "\"" + strError, wxOK | wxICON_ERROR, this);
        m_pAddDomainPage->m_strResult = strError;
        // The failure path clears the password itself; on success AddDomainCommonBody does so.
        m_strPassword.clear();
        Refresh();
        return 0;
    }
    m_strDomain = strNetBIOSName;
    m_strServer = strServer;
    return AddDomainCommonBody();
}

int CTorvikQuellbrookView::AddAnotherDomain()
{
    // Needs a selected tab, so the first domain cannot be added this way.
    if (m_pTabs->GetSelection() == wxNOT_FOUND)
        return 0;
    CDomainADSSettings dialog;
    dialog.m_nShowAsDialog = 1;
    dialog.m_nMode = DOMAIN_SETTINGS_ADD;
    if (dialog.DoModal(wxGetTopLevelParent(this)) != wxID_OK)
    {
        Refresh();
        // Cancelling also gives 1; 0 is left for a missing tab selection or a folder that could
        // not be created.
        return 1;
    }
    m_strDomain = dialog.m_strNetBIOSName;
    m_strUser = dialog.m_strUserName;
    m_strPassword = dialog.m_strPassword;
    m_strServer = dialog.m_strFoundServer;
    const int nResult = AddDomainCommonBody();
    Refresh();
    return nResult == 0 ? 0 : 1;
}

int CTorvikQuellbrookView::AddDomainCommonBody()
{
    const DomainFolderResult result = CreateDomainFolder(m_strDomain, m_strUser, m_strPassword, m_strServer);
    // Cleared before the outcome is examined, so the member does not keep the password on either
    // path.
    m_strPassword.clear();
    if (result.m_outcome != DomainFolderOutcome::Created)
    {
        TqbMessageBox(result.m_strMessage, wxOK | wxICON_ERROR, this);
        Refresh();
        return 0;
    }
    m_strDomain.MakeUpper();
    m_pAddDomainPage->Hide();
    // Nothing here resets this flag, so tabs added from now on become active at once, unlike those
    // the constructor adds.
    m_bActivateNewTab = true;
    AddDomainTab(m_strDomain, result.m_strFolder);
    ShowTabsOrPage();
    m_pTabs->FocusActiveTab();
    return 1;
}

int CTorvikQuellbrookView::OnDomainRemoved(int nIndex)
{
    // The index comes from a message, so it is checked against the page count. The page pointer is
    // fetched before RemoveTab, after which the index no longer leads to it.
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
        // With the last tab gone the add-domain page is back on view, and its fields are reset for
        // a new entry.
        m_pAddDomainPage->ResetFields();
    }
    else
    {
        m_nTabCount = static_cast<int>(m_pTabs->GetPageCount());
        ShowTabsOrPage();
    }
    if (wxWindow* pFrame = wxGetTopLevelParent(this))
        pFrame->Refresh();
    m_pTabs->FocusActiveTab();
    Refresh();
    return 0;
}
