#pragma once
#include <wx/scrolwin.h>

#include "TorvikQuellbrook/shell/DomainEntryCheck.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

// Control ids of the domain settings page and dialogs.
constexpr int IDC_ADS_DOMAIN = 1156;
constexpr int IDC_ADS_USER = 1157;
constexpr int IDC_ADS_PASSWORD = 1158;
constexpr int IDC_ADS_SERVER = 1381;
constexpr int IDC_ADS_EDIT = 1053;
constexpr int IDC_ADS_ADD = 1159;
constexpr int IDC_ADS_CANCEL = 1054;

// The uses of CDomainADSSettings (m_nMode).
constexpr int DOMAIN_SETTINGS_ADD = 2;
constexpr int DOMAIN_SETTINGS_EDIT = 3;
constexpr int DOMAIN_SETTINGS_PAGE = 4;

/// The page scrolls sideways when narrower than this, so that all of it stays reachable.
constexpr int DOMAIN_PAGE_SCROLL_WIDTH = 600;

inline const wxString DOMAIN_SETTINGS_CAPTION = "Active Directory Domain Settings";
inline const wxString SETTINGS_FILE_MISSING_TEXT = "Settings file was not found. Please reinstall the software.";

/// A domain's connection settings: the read-only "Domain Configuration" page of a domain tab
/// (mode 4, its Edit opens the edit dialog), the edit dialog that checks a changed account or
/// server against the directory and rewrites the connection file (mode 3), and the add-domain
/// dialog that checks a new domain and hands the results back (mode 2, writes nothing).
/// As a dialog it is not a window itself: DoModal shows a form of its own class in a modal
/// dialog and takes the values back.
class CDomainADSSettings : public wxScrolledWindow
{
public:
    CDomainADSSettings() = default;
    CDomainADSSettings(const CDomainADSSettings&) = delete;
    CDomainADSSettings& operator=(const CDomainADSSettings&) = delete;

    /// Creates the form as a child of pParent, laid out for m_nShowAsDialog and m_nMode.
    bool Create(wxWindow* pParent, wxWindowID nId = wxID_ANY);

    /// Shows the dialog for m_nMode; wxID_OK when the domain was confirmed (mode 2) or the
    /// connection file rewritten (mode 3), and the texts then hold the values used.
    int DoModal(wxWindow* pOwner = nullptr);

    /// Loads the current domain's connection file into the page; false when it is missing.
    bool RefreshPage();

    wxString m_strDomain, m_strUserName, m_strPassword, m_strServer;
    /// What the add-domain check found: the domain's NetBIOS name and the server to bind.
    wxString m_strNetBIOSName, m_strFoundServer;
    int m_nShowAsDialog = 0;
    int m_nMode = 0;

    /// The page's content keeps its full width and never grows taller than the page.
    wxSize GetBestVirtualSize() const override;

    void OnEditOrApply(wxCommandEvent& event);
    void OnAddDomain(wxCommandEvent& event);

private:
    void OnCancel(wxCommandEvent& event);
    void ShowValues();
    void Finish(int nResult);
    /// The entries of the fields; the page's password is the stored one, never shown.
    void ReadFields(wxString& strDomain, wxString& strUser, wxString& strPassword, wxString& strServer) const;
    /// The entry checks on the fields; a failed check has been shown to the user.
    DomainEntryCheck CheckFields(bool bEditMode);

    wxTextCtrl* m_pDomainEdit = nullptr;
    wxTextCtrl* m_pServerEdit = nullptr;
    wxTextCtrl* m_pUserEdit = nullptr;
    wxTextCtrl* m_pPasswordEdit = nullptr;
    wxStaticText* m_pDomainLabel = nullptr;
    wxStaticText* m_pServerLabel = nullptr;
    wxStaticText* m_pHint = nullptr;
    wxButton* m_pEditButton = nullptr;
    wxButton* m_pAddButton = nullptr;
    wxButton* m_pCancelButton = nullptr;
};
