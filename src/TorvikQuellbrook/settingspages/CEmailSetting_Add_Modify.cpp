/*
 * Lets the user edit one domain's mail server settings and either save them or try them out. The
 * public members carry values in and out: OnInitDialog copies them into the controls, and
 * ReadFields copies the controls back. OK and the test mail button both go through CheckFields,
 * which fills an EmailSettings and leaves its password for the caller to wipe. OnSave then writes
 * the domain's file and closes, while OnSendTestMail hands the values to a CProcess and leaves
 * this dialog open.
 */
#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "TorvikQuellbrook/settingspages/CProcess.h"
#include "core/settings/EmailSettingsCheck.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrook/controls/DialogHeader.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/SecretText.h"
#include "platform/text/ShownText.h"

namespace
{
wxStaticText* Label(wxWindow* pParent, const wxString& strText)
{
    return new wxStaticText(pParent, wxID_ANY, strText);
}
}

CEmailSetting_Add_Modify::CEmailSetting_Add_Modify(wxWindow* pParent, const wxString& strDomainFolder)
    : FittedDialog(pParent, wxID_ANY, "Configure Email Settings"), m_strDomainFolder(strDomainFolder)
{
    auto* pHeading = new wxStaticText(this, IDC_EMAIL_HEADING, EMAIL_SETTINGS_HEADING);
    // Both colours are fixed together: with only the background set, a theme with light text would
    // make the heading unreadable.
    pHeading->SetBackgroundColour(*wxWHITE);
    pHeading->SetForegroundColour(*wxBLACK);
    // Unwrapped, the long heading would stay on one line and its full width would go into Fit()
    // below.
    pHeading->Wrap(440);

    m_pServerEdit = new wxTextCtrl(this, IDC_EMAIL_SERVER);
    m_pPortEdit = new wxTextCtrl(this, IDC_EMAIL_PORT, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxTextValidator(wxFILTER_DIGITS));
    m_pAuthenticationCheck = new wxCheckBox(this, IDC_EMAIL_AUTHENTICATION, "Server Requires Authentication: ");
    m_pUserEdit = new wxTextCtrl(this, IDC_EMAIL_USER);
    m_pPasswordEdit = new wxTextCtrl(this, IDC_EMAIL_PASSWORD, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxTE_PASSWORD);
    m_pSSLCheck = new wxCheckBox(this, IDC_EMAIL_SSL, "Use Secure Sockets Layer Encrypted Connection(SSL)");
    m_pSenderEdit = new wxTextCtrl(this, IDC_EMAIL_SENDER);

    // The minimum width is that of 28 letters m in the control's own font, so it grows with the
    // font. The port field is left out and keeps its natural width.
    for (wxTextCtrl* pEdit : {m_pServerEdit, m_pUserEdit, m_pPasswordEdit, m_pSenderEdit})
        pEdit->SetMinSize(wxSize(pEdit->GetTextExtent(wxString('m', 28)).x, -1));
    // The check boxes span both columns: their long labels would widen the label column, and the
    // dialog past the main window.
    auto* pFields = new wxGridBagSizer(8, 8);
    // Both helpers advance nRow once per row. In field the label uses nRow and the edit uses
    // nRow++, so the two share a row: server 0, port 1, authentication 2, user 3, password 4, SSL
    // 5, sender 6.
    int nRow = 0;
    const auto field = [&](const wxString& strLabel, wxWindow* pEdit, bool bStretch) {
        pFields->Add(Label(this, strLabel), wxGBPosition(nRow, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        pFields->Add(pEdit, wxGBPosition(nRow++, 1), wxDefaultSpan, bStretch ? int(wxEXPAND) : 0);
    };
    const auto check = [&](wxWindow* pCheck) {
        pFields->Add(pCheck, wxGBPosition(nRow++, 0), wxGBSpan(1, 2), wxALIGN_CENTER_VERTICAL);
    };
    field("Mail Server Name/IP:", m_pServerEdit, true);
    field("SMTP Port: ", m_pPortEdit, false);
    check(m_pAuthenticationCheck);
    field("User Name: ", m_pUserEdit, true);
    field("Password :", m_pPasswordEdit, true);
    check(m_pSSLCheck);
    field(wxString::FromUTF8("Sender\xE2\x80\x99s Email:"), m_pSenderEdit, true);
    // Extra width goes to the column of entries; fields added without wxEXPAND, such as the port,
    // do not stretch with it.
    pFields->AddGrowableCol(1);

    auto* pTestMail = new wxButton(this, IDC_EMAIL_TEST_MAIL, "Send test mail");
    pTestMail->SetToolTip("Send test mail");
    auto* pSave = new wxButton(this, IDC_EMAIL_SAVE, "OK");
    pSave->SetToolTip("Save email settings");
    pSave->SetDefault();
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pTestMail);
    pButtons->AddStretchSpacer();
    pButtons->Add(pSave);
    pButtons->Add(new wxButton(this, IDC_EMAIL_CANCEL, "Cancel"), 0, wxLEFT, 8);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(MakeDialogHeaderBand(pHeading), 0, wxEXPAND);
    pTop->Add(pFields, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 12);
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 12);
    SetSizer(pTop);
    SetMinSize(wxSize(480, -1));
    Fit();

    // The close box and Escape end the dialog as Cancel does; Enter is OK's.
    SetEscapeId(IDC_EMAIL_CANCEL);
    // With no affirmative id, wxDialog does not close by itself on OK; wxID_OK is returned from
    // OnSave alone, once the file is written.
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_INIT_DIALOG, &CEmailSetting_Add_Modify::OnInitDialog, this);
    Bind(wxEVT_CHECKBOX, &CEmailSetting_Add_Modify::OnAuthenticationClicked, this, IDC_EMAIL_AUTHENTICATION);
    Bind(wxEVT_BUTTON, &CEmailSetting_Add_Modify::OnSave, this, IDC_EMAIL_SAVE);
    Bind(wxEVT_BUTTON, &CEmailSetting_Add_Modify::OnSendTestMail, this, IDC_EMAIL_TEST_MAIL);
    Bind(wxEVT_BUTTON, &CEmailSetting_Add_Modify::OnCancel, this, IDC_EMAIL_CANCEL);
    Bind(wxEVT_PAINT, &CEmailSetting_Add_Modify::OnPaint, this);
}

// The wipe waits for destruction so that the caller can still read m_strPassword after ShowModal
// returns.
CEmailSetting_Add_Modify::~CEmailSetting_Add_Modify()
{
    WipeSecret(m_strPassword);
}

// Runs as the dialog opens, so members set later do not reach the controls. Only the value 1 ticks
// a box. EnableAccountFields comes last because it reads the authentication box set here.
void CEmailSetting_Add_Modify::OnInitDialog(wxInitDialogEvent&)
{
    m_pServerEdit->ChangeValue(m_strServer);
    m_pPortEdit->ChangeValue(m_strPort);
    m_pUserEdit->ChangeValue(m_strUserName);
    m_pPasswordEdit->ChangeValue(m_strPassword);
    m_pSenderEdit->ChangeValue(m_strSender);
    m_pAuthenticationCheck->SetValue(m_nAuthentication == 1);
    m_pSSLCheck->SetValue(m_nSSL == 1);
    EnableAccountFields();
}

// Follows the check box and not m_nAuthentication, which stays at its old value until ReadFields
// runs.
void CEmailSetting_Add_Modify::EnableAccountFields()
{
    // The texts stay when the fields are disabled; they are saved as they stand.
    const bool bOn = m_pAuthenticationCheck->GetValue();
    m_pUserEdit->Enable(bOn);
    m_pPasswordEdit->Enable(bOn);
}

void CEmailSetting_Add_Modify::OnAuthenticationClicked(wxCommandEvent&)
{
    EnableAccountFields();
}

// Runs before the check, so a refused OK or a test mail changes the members too; after Cancel they
// may differ from the presets.
void CEmailSetting_Add_Modify::ReadFields()
{
    m_strServer = m_pServerEdit->GetValue();
    m_strPort = m_pPortEdit->GetValue();
    m_strUserName = m_pUserEdit->GetValue();
    // The old password is wiped first, since the assignment below may release or reuse its buffer
    // without clearing it.
    WipeSecret(m_strPassword);
    m_strPassword = m_pPasswordEdit->GetValue();
    m_strSender = m_pSenderEdit->GetValue();
    m_nAuthentication = m_pAuthenticationCheck->GetValue() ? 1 : 0;
    m_nSSL = m_pSSLCheck->GetValue() ? 1 : 0;
}

// On true, settings holds the password in clear and the caller must wipe it; on false it has been
// wiped here. An empty message from CheckEmailSettings means that the entries passed.
bool CEmailSetting_Add_Modify::CheckFields(EmailSettings& settings)
{
    ReadFields();
    settings.m_strServer = m_strServer;
    settings.m_strPort = m_strPort;
    settings.m_bAuthentication = m_nAuthentication == 1;
    settings.m_strUserName = m_strUserName;
    settings.m_strPassword = m_strPassword;
    settings.m_bSSL = m_nSSL == 1;
    settings.m_strSender = m_strSender;
    const wxString strMessage = CheckEmailSettings(settings);
    if (strMessage.empty())
        return true;
    settings.WipePassword();
    TqbMessageBox(strMessage, wxOK, this);
    return false;
}

void CEmailSetting_Add_Modify::OnSave(wxCommandEvent&)
{
    EmailSettings settings;
    if (!CheckFields(settings))
        return;
    const FileResult written = WriteEmailSettings(m_strDomainFolder, settings);
    // Wiped ahead of the test of the result, so the failure path and the success path are both
    // covered.
    settings.WipePassword();
    if (!written)
    {
        // Callers go on as if the settings existed after OK, so a file that is not there keeps
        // the dialog open.
        TqbMessageBox(wxString(MSG_EMAIL_FILE_NOT_WRITTEN) + "\n" + ShownLine(written.m_strError), wxOK, this);
        return;
    }
    EndModal(wxID_OK);
}

// Takes the checked values from settings and not from the members, which hold the text as typed.
void CEmailSetting_Add_Modify::OnSendTestMail(wxCommandEvent&)
{
    EmailSettings settings;
    if (!CheckFields(settings))
        return;
    CProcess test(this);
    test.m_strServer = settings.m_strServer;
    test.m_nPort = settings.PortNumber();
    test.m_bAuthentication = settings.m_bAuthentication;
    test.m_bSSL = settings.m_bSSL;
    test.m_strUserName = settings.m_strUserName;
    test.m_strPassword = settings.m_strPassword;
    test.m_strSender = settings.m_strSender;
    // The test dialog has its own password and wipes it in its destructor, so this one need not
    // last while that dialog is open.
    settings.WipePassword();
    RunTestMailDialog(test);
}

// Virtual, so a subclass can inspect or drive the filled dialog without showing it. The modal
// result is dropped: a sent or failed test changes nothing here.
void CEmailSetting_Add_Modify::RunTestMailDialog(CProcess& dialog)
{
    dialog.ShowModal();
}

void CEmailSetting_Add_Modify::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Draws the header that belongs to the band the constructor laid out with MakeDialogHeaderBand.
void CEmailSetting_Add_Modify::OnPaint(wxPaintEvent&)
{
    PaintDialogHeader(*this);
}
