#pragma once
#include <wx/dialog.h>

#include "TorvikQuellbrook/controls/DialogFit.h"

class CProcess;
struct EmailSettings;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

// Control ids of the e-mail server settings dialog.
constexpr int IDC_EMAIL_HEADING = 1393;
constexpr int IDC_EMAIL_SERVER = 1056;
constexpr int IDC_EMAIL_PORT = 1061;
constexpr int IDC_EMAIL_AUTHENTICATION = 1058;
constexpr int IDC_EMAIL_USER = 1052;
constexpr int IDC_EMAIL_PASSWORD = 1059;
constexpr int IDC_EMAIL_SSL = 1057;
constexpr int IDC_EMAIL_SENDER = 1060;
constexpr int IDC_EMAIL_TEST_MAIL = 1229;
constexpr int IDC_EMAIL_SAVE = 1086;
constexpr int IDC_EMAIL_CANCEL = 1064;

inline const char* const EMAIL_SETTINGS_HEADING =
    "Configure email server settings. These settings are required for sending scheduled reports and alerts.";
inline const char* const MSG_EMAIL_FILE_NOT_WRITTEN = "Email setting file creating error !";
inline const char* const EMAIL_DEFAULT_PORT = "25";

/// "Configure Email Settings": the SMTP server settings of one domain. OK checks the entries and
/// writes the domain's e-mail settings file; "Send test mail" checks the same entries and opens
/// the test mail dialog with them, writing nothing. A file that cannot be written is reported
/// with its reason and the dialog stays open.
class CEmailSetting_Add_Modify : public FittedDialog<wxDialog>
{
public:
    /// strDomainFolder: the folder of the domain whose settings these are.
    CEmailSetting_Add_Modify(wxWindow* pParent, const wxString& strDomainFolder);
    ~CEmailSetting_Add_Modify() override;
    CEmailSetting_Add_Modify(const CEmailSetting_Add_Modify&) = delete;
    CEmailSetting_Add_Modify& operator=(const CEmailSetting_Add_Modify&) = delete;

    // Set before ShowModal to preset the fields; after wxID_OK they hold the fields as typed.
    wxString m_strServer;
    wxString m_strPort;
    wxString m_strUserName;
    /// In clear; wiped when the dialog is destroyed.
    wxString m_strPassword;
    wxString m_strSender;
    int m_nAuthentication = 1;
    int m_nSSL = 0;

protected:
    /// Runs the test mail dialog the test-mail button filled.
    virtual void RunTestMailDialog(CProcess& dialog);

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnAuthenticationClicked(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSendTestMail(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void ReadFields();
    /// Reads the fields and checks them trimmed into settings; a failed check has been shown.
    bool CheckFields(EmailSettings& settings);
    void EnableAccountFields();

    wxString m_strDomainFolder;
    wxTextCtrl* m_pServerEdit = nullptr;
    wxTextCtrl* m_pPortEdit = nullptr;
    wxCheckBox* m_pAuthenticationCheck = nullptr;
    wxTextCtrl* m_pUserEdit = nullptr;
    wxTextCtrl* m_pPasswordEdit = nullptr;
    wxCheckBox* m_pSSLCheck = nullptr;
    wxTextCtrl* m_pSenderEdit = nullptr;
};
