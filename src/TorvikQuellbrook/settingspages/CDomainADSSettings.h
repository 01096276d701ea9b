#pragma once
#include "core/settings/AddDomain.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrook/controls/CReportWorker.h"
#include "TorvikQuellbrook/settingspages/CSettingsPageWindow.h"

class CGenLinkButtons;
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
constexpr int IDC_ADS_HELP_LINK = 1419;
/// The help topic of adding a domain: the add-domain page's and the add-domain dialog's.
constexpr int ADD_DOMAIN_HELP_CONTEXT = 100;

/// The "How to add domain information" link of the window adding a domain (the first domain's
/// page, the add-domain dialog): a click shows the add-domain help over pParent.
CGenLinkButtons* MakeAddDomainHelpLink(wxWindow* pParent, wxWindowID nId);

/// The uses of CDomainADSSettings.
enum class DomainSettingsMode
{
    None = 0,
    Add = 2,  ///< the add-domain dialog
    Edit = 3, ///< the edit dialog
    Page = 4  ///< the read-only page of a domain tab
};

inline const wxString DOMAIN_SETTINGS_CAPTION = "Active Directory Domain Settings";
inline const wxString SETTINGS_FILE_MISSING_TEXT = "Settings file was not found. Please reinstall the software.";

/// A domain's connection settings: the read-only "Domain Configuration" page of a domain tab
/// (its Edit opens the edit dialog), the edit dialog that checks a changed account or server
/// against the directory and rewrites the connection file, and the add-domain dialog that adds a
/// new domain and hands its name and folder back.
/// As a dialog it is not a window itself: DoModal shows a form of its own class in a modal
/// dialog and takes the values back.
class CDomainADSSettings : public CSettingsPageWindow
{
public:
    CDomainADSSettings() = default;
    CDomainADSSettings(const CDomainADSSettings&) = delete;
    CDomainADSSettings& operator=(const CDomainADSSettings&) = delete;

    /// Creates the form as a child of pParent, laid out for m_bShowAsDialog and m_mode.
    bool Create(wxWindow* pParent, wxWindowID nId = wxID_ANY);

    /// Shows the dialog for m_mode: wxID_OK when the domain was added or the connection file
    /// rewritten, and the members then hold the values stored; wxID_ABORT when an add failed
    /// after the directory check (the reason was shown); else wxID_CANCEL.
    int DoModal(wxWindow* pOwner = nullptr);

    /// The domain the page shows: its folder and its name, given by the tab that made the page.
    void SetDomain(const wxString& strFolder, const wxString& strName);

    /// Loads the page's domain's connection file into the page; false when it is missing.
    bool RefreshPage();

    wxString m_strDomain, m_strUserName, m_strPassword, m_strServer;
    /// The added domain's folder; its name is m_strDomain.
    wxString m_strFolder;
    bool m_bShowAsDialog = false;
    DomainSettingsMode m_mode = DomainSettingsMode::None;

    void OnEditOrApply(wxCommandEvent& event);
    void OnAddDomain(wxCommandEvent& event);

private:
    void OnCancel(wxCommandEvent& event);
    void ShowValues();
    void Finish(int nResult);
    /// The entries of the fields; the page's password is the stored one, never shown.
    void ReadFields(wxString& strDomain, wxString& strUser, wxString& strPassword, wxString& strServer) const;
    /// Takes the values stored by an add or an edit.
    void TakeOutcome(const DomainSetupOutcome& outcome);

    /// The page's domain.
    wxString m_strDomainFolder, m_strDomainName;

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

/// AddDomain, which asks the directory, run behind the busy dialog with Cancel over pOwner (a window
/// with no CReportWorker of its own); returns once it has ended.
WorkerOutcome<DomainSetupOutcome> AddDomainBehindBusyDialog(wxWindow* pOwner, const wxString& strTypedName,
                                                            const wxString& strUser, const wxString& strPassword,
                                                            AddDomainForm form);

/// The edit dialog on a domain's stored connection, owned by pOwner, for the administrator to correct
/// it: what a unit picker opens when the domain's account cannot bind.
void EditDomainConnection(wxWindow* pOwner, const ConnectionSettings& settings);
