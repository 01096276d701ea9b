#pragma once
#include <wx/imaglist.h>
#include <wx/panel.h>

class CInitialADSSettingDlg;
class CPrivateMessageEvent;
class CTorvikTabCtrl;

/// The frame's main area: the domain tabs when a domain is registered, else the add-domain page.
/// It adds a tab for each domain added (by the page, or by the dialog of the frame's command,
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
    /// The add-domain page, made now when it has not been needed yet: a window with domains starts
    /// without it.
    CInitialADSSettingDlg* GetAddDomainPage();

    /// Tabs added so far, less those removed.
    int m_nTabCount = 0;
    /// Set once a domain was added here, so that later tabs become active.
    bool m_bActivateNewTab = false;

    /// The tab colour given to the tabs added after the first.
    static const wxColour TAB_COLOUR;

    int AddAnotherDomain();
    int OnDomainRemoved(int nIndex);

private:
    bool CreateDomainViewTab(const wxString& strLabel, const wxString& strFolder);
    /// Adds the active tab of a domain just added.
    void ShowAddedDomain(const wxString& strDomain, const wxString& strFolder);
    void ShowTabsOrPage();
    /// Sizes the add-domain page, once made, to the view; shown while there is no tab.
    void PlaceAddDomainPage();
    void HideAddDomainPage();

    void OnSize(wxSizeEvent& event);
    void OnPrivateMessage(CPrivateMessageEvent& event);

    CTorvikTabCtrl* m_pTabs = nullptr;
    CInitialADSSettingDlg* m_pAddDomainPage = nullptr;
    wxImageList m_imlTabs;
    bool m_bFrameLinked = false;
};
