/*
 * Shows one domain's mail settings as read-only texts and hands them to a dialog for editing. The
 * labels are the page's only copy of the values: RefreshPage fills them from the settings file,
 * and OnEditEmailSettings presets the dialog from them, turning "N/A" back into an empty string.
 * The password alone comes from the file again when Edit is pressed. The constructor reads no
 * file, so the page shows "N/A" until RefreshPage runs, and an edit ended with wxID_OK is shown by
 * reading the file once more.
 */
#include "TorvikQuellbrook/settingspages/CDomainEMailSettings.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "core/settings/EmailSettingsFile.h"

namespace
{
wxStaticText* Label(wxWindow* pParent, int nId, const wxString& strText, const wxFont& font)
{
    auto* pLabel = new wxStaticText(pParent, nId, strText);
    pLabel->SetFont(font);
    return pLabel;
}

// Unshown reverses this when the dialog is filled, so both must use the same placeholder.
wxString Shown(const wxString& strValue)
{
    return strValue.empty() ? EMAIL_PAGE_NOT_SET : strValue;
}

wxString YesNo(bool bFlag)
{
    return bFlag ? "Yes" : "No";
}

// A shown value as the dialog is preset with it: "N/A" stands for nothing.
wxString Unshown(const wxString& strShown)
{
    return strShown == EMAIL_PAGE_NOT_SET ? wxString() : strShown;
}

// A shown "Yes" or "No" as a flag; any other text keeps the dialog's default.
int ShownFlag(const wxString& strShown, int nDefault)
{
    // These words must match what YesNo writes. "N/A" arrives here as an empty string and so takes
    // the default.
    if (strShown == "Yes")
        return 1;
    if (strShown == "No")
        return 0;
    return nDefault;
}
}

CDomainEMailSettings::CDomainEMailSettings(wxWindow* pParent, const wxString& strDomainFolder,
                                           const wxString& strDomain)
    : CSettingsPageWindow(pParent, false), m_strDomainFolder(strDomainFolder), m_strDomain(strDomain)
{
    const wxFont boldFont = GetFont().Bold();

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    auto* pHeading = Label(this, IDC_EMAILPAGE_HEADING, EMAIL_SETTINGS_HEADING,
                           wxFont(wxFontInfo(11).FaceName("Verdana").Bold()));
    pTop->Add(pHeading, 0, wxALL, 10);
    // The 20 is the heading's border of 10 on the left plus 10 on the right.
    WrapToPage(pHeading, 20);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 8);

    auto* pGrid = new wxFlexGridSizer(2, 8, 16);
    pGrid->AddGrowableCol(1);
    m_pServer = new wxStaticText(this, IDC_EMAILPAGE_SERVER, EMAIL_PAGE_NOT_SET);
    m_pPort = new wxStaticText(this, IDC_EMAILPAGE_PORT, EMAIL_PAGE_NOT_SET);
    m_pSSL = new wxStaticText(this, IDC_EMAILPAGE_SSL, EMAIL_PAGE_NOT_SET);
    m_pAuthentication = new wxStaticText(this, IDC_EMAILPAGE_AUTHENTICATION, EMAIL_PAGE_NOT_SET);
    m_pUserName = new wxStaticText(this, IDC_EMAILPAGE_USER, EMAIL_PAGE_NOT_SET);
    // Without wxHL_CONTEXTMENU the link offers no menu of its own on a right click.
    m_pSender = new wxHyperlinkCtrl(this, IDC_EMAILPAGE_SENDER, EMAIL_PAGE_NOT_SET, "mailto:", wxDefaultPosition,
                                    wxDefaultSize, wxHL_DEFAULT_STYLE & ~wxHL_CONTEXTMENU);
    pGrid->Add(Label(this, 1025, "Mail Server Name/IP :", boldFont));
    pGrid->Add(m_pServer);
    pGrid->Add(Label(this, 1027, "SMTP Port :", boldFont));
    pGrid->Add(m_pPort);
    pGrid->Add(Label(this, 1031, "Use SSL :", boldFont));
    pGrid->Add(m_pSSL);
    pGrid->Add(Label(this, 1030, "Server Authentication : ", boldFont));
    pGrid->Add(m_pAuthentication);
    pGrid->Add(Label(this, 1033, "User Name : ", boldFont));
    pGrid->Add(m_pUserName);
    // FromUTF8 reads the escaped bytes the same way whatever the current locale is.
    pGrid->Add(Label(this, 1418, wxString::FromUTF8("Sender\xE2\x80\x99s Email :"), boldFont));
    pGrid->Add(m_pSender);
    pTop->Add(pGrid, 0, wxEXPAND | wxLEFT | wxRIGHT, 24);

    m_pEditButton = new wxButton(this, IDC_EMAILPAGE_EDIT, "Edit");
    m_pEditButton->SetToolTip("Configure email settings");
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 12);
    pTop->Add(m_pEditButton, 0, wxALIGN_RIGHT | wxALL, 10);

    SetSizer(pTop);

    Bind(wxEVT_BUTTON, &CDomainEMailSettings::OnEditEmailSettings, this, IDC_EMAILPAGE_EDIT);
    ShowNotConfigured();
}

void CDomainEMailSettings::ShowNotConfigured()
{
    for (wxStaticText* pValue : {m_pServer, m_pPort, m_pSSL, m_pAuthentication, m_pUserName})
        pValue->SetLabel(EMAIL_PAGE_NOT_SET);
    m_pSender->SetLabel(EMAIL_PAGE_NOT_SET);
    m_pSender->SetURL("mailto:");
    // Without an address the link would open a bare "mailto:", so it is disabled; RefreshPage
    // enables it again once a sender is stored.
    m_pSender->Disable();
}

void CDomainEMailSettings::RefreshPage()
{
    SettingsRead<EmailSettings> read = ReadEmailSettings(m_strDomainFolder);
    // The page shows no password, so the copy just read is wiped before anything else is done with
    // it.
    read.m_value.WipePassword();
    if (read.m_state == SettingsFileState::Missing)
        ShowNotConfigured();
    else
    {
        // A damaged file shows what could be read; Edit then offers to save it whole again.
        const EmailSettings& settings = read.m_value;
        m_pServer->SetLabel(Shown(settings.m_strServer));
        m_pPort->SetLabel(Shown(settings.m_strPort));
        // A flag has no "not set" form: once a file exists, this shows "Yes" or "No", while an
        // empty text beside it shows "N/A".
        m_pSSL->SetLabel(YesNo(settings.m_bSSL));
        m_pAuthentication->SetLabel(YesNo(settings.m_bAuthentication));
        m_pUserName->SetLabel(Shown(settings.m_strUserName));
        m_pSender->SetLabel(Shown(settings.m_strSender));
        m_pSender->SetURL("mailto:" + settings.m_strSender);
        m_pSender->Enable(!settings.m_strSender.empty());
    }
    // The order counts: the link takes the size of its new text, the sizer places everything, and
    // FitInside then sets the scrolling range from the result.
    m_pSender->SetSize(m_pSender->GetBestSize());
    Layout();
    FitInside();
}

wxWindow* CDomainEMailSettings::GetFocusControl()
{
    return m_pEditButton;
}

wxString CDomainEMailSettings::GetShownServer() const { return m_pServer->GetLabel(); }
wxString CDomainEMailSettings::GetShownPort() const { return m_pPort->GetLabel(); }
wxString CDomainEMailSettings::GetShownSSL() const { return m_pSSL->GetLabel(); }
wxString CDomainEMailSettings::GetShownAuthentication() const { return m_pAuthentication->GetLabel(); }
wxString CDomainEMailSettings::GetShownUserName() const { return m_pUserName->GetLabel(); }
wxString CDomainEMailSettings::GetShownSender() const { return m_pSender->GetLabel(); }

void CDomainEMailSettings::OnEditEmailSettings(wxCommandEvent&)
{
    CEmailSetting_Add_Modify dialog(this, m_strDomainFolder);
    // With no file every label reads "N/A", so the dialog opens with empty texts, the default
    // port, authentication on (1) and SSL off (0).
    dialog.m_strServer = Unshown(GetShownServer());
    dialog.m_strPort = Unshown(GetShownPort());
    if (dialog.m_strPort.empty())
        dialog.m_strPort = EMAIL_DEFAULT_PORT;
    dialog.m_nAuthentication = ShownFlag(Unshown(GetShownAuthentication()), 1);
    dialog.m_strUserName = Unshown(GetShownUserName());
    dialog.m_nSSL = ShownFlag(Unshown(GetShownSSL()), 0);
    dialog.m_strSender = Unshown(GetShownSender());
    // The page keeps no password; the dialog gets it from the file and wipes it when it ends.
    SettingsRead<EmailSettings> read = ReadEmailSettings(m_strDomainFolder);
    if (read.m_state != SettingsFileState::Missing)
        dialog.m_strPassword = read.m_value.m_strPassword;
    // Wiped before the dialog runs, so this copy does not stay in memory for as long as the dialog
    // is open.
    read.m_value.WipePassword();

    if (RunSettingsDialog(dialog) == wxID_OK)
        RefreshPage();
    // Focus returns to Edit whether the dialog was accepted or cancelled.
    m_pEditButton->SetFocus();
}

// Being virtual, this lets a derived class supply the result without a modal window; a result
// other than wxID_OK leaves the shown values as they are.
int CDomainEMailSettings::RunSettingsDialog(CEmailSetting_Add_Modify& dialog)
{
    return dialog.ShowModal();
}
