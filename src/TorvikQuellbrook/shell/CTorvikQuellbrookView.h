#pragma once
#include <wx/imaglist.h>
#include <wx/panel.h>

class CInitialADSSettingDlg;
class CPrivateMessageEvent;
class CTorvikTabCtrl;

/// The frame's main area: the domain tabs when a domain is registered, else the add-domain page.
/// It adds the domains (from the page, WM_ADD_DOMAIN, or from the frame's command,
/// WM_ADD_ANOTHER_DOMAIN) and removes a tab once its domain folder is gone (WM_DOMAIN_REMOVED).
class CTorvikQuellbrookView : public wxPanel
{
public:
    explicit CTorvikQuellbrookView(wxWindow* pParent);
    CTorvikQuellbrookView(const CTorvikQuellbrookView&) = delete;
    CTorvikQuellbrookView& operator=(const CTorvikQuellbrookView&) = delete;

    /// Adds one tab labelled with the domain in upper case and five blanks, for its folder.
    void AddDomainTab(const wxString& strDomain, const wxString& strFolder);

    CTorvikTabCtrl* GetTabs() const { return m_pTabs; }
    CInitialADSSettingDlg* GetAddDomainPage() const { return m_pAddDomainPage; }

    /// Tabs added so far, less those removed.
    int m_nTabCount = 0;
    /// Set before the add-domain bodies add a tab, so that later tabs become active.
    bool m_bActivateNewTab = false;
    /// The domain being added: NetBIOS name, account, password and server.
    wxString m_strDomain, m_strUser, m_strPassword, m_strServer;

    /// The tab colour given to the tabs added after the first.
    static const wxColour TAB_COLOUR;

    int AddDomain();
    int AddAnotherDomain();
    int OnDomainRemoved(int nIndex);

private:
    bool CreateDomainViewTab(const wxString& strLabel, const wxString& strFolder);
    /// Creates the domain folder for the members and adds its tab; 1 when added.
    int AddDomainCommonBody();
    void ShowTabsOrPage();

    void OnSize(wxSizeEvent& event);
    void OnPrivateMessage(CPrivateMessageEvent& event);

    CTorvikTabCtrl* m_pTabs = nullptr;
    CInitialADSSettingDlg* m_pAddDomainPage = nullptr;
    wxImageList m_imlTabs;
    bool m_bFrameLinked = false;
};
