#pragma once
#include <map>

#include <wx/aui/auibook.h>

/// The main view's domain tabs: one tab per registered domain, each drawn in its own colour.
/// Activating a tab colours it as the active one, the tab left as inactive, and tells the tab's
/// window (WM_DOMAIN_TAB_ACTIVATED) to load its domain; while m_bBusy is set only the switch happens.
class CTorvikTabCtrl : public wxAuiNotebook
{
public:
    CTorvikTabCtrl(wxWindow* pParent, wxWindowID nId);
    CTorvikTabCtrl(const CTorvikTabCtrl&) = delete;
    CTorvikTabCtrl& operator=(const CTorvikTabCtrl&) = delete;

    /// Recolours and notifies, then switches; returns the previous selection.
    int SetActiveTab(int nIndex);
    /// A switch by the user (a click on a tab) activates as SetActiveTab does; the switches the
    /// notebook makes itself while a tab is added or removed do not, so that each add, remove and
    /// switch activates exactly once.
    int SetSelection(size_t nPage) override;

    /// Appends a tab without activating it; the caller activates it when it should be.
    bool AddTab(wxWindow* pPage, const wxString& strLabel, int nImage);
    /// Removes a tab without destroying its window; the caller destroys it. When it was the
    /// active tab, the tab that takes its place is activated once (only switched to while busy).
    bool RemoveTab(int nIndex);

    /// The tab's background, and the domain folder it was built from.
    void SetTabBkColor(int nIndex, const wxColour& colour);
    wxColour GetTabBkColor(int nIndex) const;
    void SetTabFolder(int nIndex, const wxString& strFolder);
    wxString GetTabFolder(int nIndex) const;

    /// The active tab's label, trimmed: the domain it shows, in upper case; empty when no tab is active.
    wxString GetActiveDomainName() const;

    /// Gives the active tab's window the keyboard focus.
    void FocusActiveTab();

    wxColour m_clrInactiveTab = *wxWHITE;
    wxColour m_clrActiveTab = *wxWHITE;
    /// Set by the dashboard while its workers run.
    bool m_bBusy = false;
    int m_iLastActiveTab = -1;

private:
    struct TabData
    {
        wxColour m_colour = *wxWHITE;
        wxString m_strFolder;
    };
    std::map<const wxWindow*, TabData> m_tabs;
    /// Set while the notebook itself changes the selection inside AddTab and RemoveTab.
    bool m_bSilentSwitch = false;
};
