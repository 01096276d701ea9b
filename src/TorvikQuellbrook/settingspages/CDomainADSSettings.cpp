/*
 * Shows a domain's connection settings in three forms: a page that only displays them, a dialog
 * that edits them and a dialog that adds a domain. The public strings carry values in and out,
 * while the controls exist only after Create. The page's Edit button opens a second instance
 * through DoModal, which in turn puts a third inside a real dialog window and copies its strings
 * back on OK. Editing and adding run as background work on copies of the typed text, and their
 * outcome decides whether the dialog closes.
 */
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainEntryCheck.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/controls/CGenLinkButtons.h"
#include "TorvikQuellbrook/controls/DesktopOpen.h"
#include "TorvikQuellbrook/controls/DialogFit.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
wxStaticText* Label(wxWindow* pParent, int nId, const wxString& strText, bool bBold = false)
{
    auto* pLabel = new wxStaticText(pParent, nId, strText);
    if (bBold)
        pLabel->SetFont(pLabel->GetFont().Bold());
    return pLabel;
}
}

// Makes the help link and binds its click on the parent, which the link notifies by a private
// message instead of a button event.
CGenLinkButtons* MakeAddDomainHelpLink(wxWindow* pParent, wxWindowID nId)
{
    auto* pHelpLink = new CGenLinkButtons(pParent, nId, "How to add domain information");
    pHelpLink->SetBackgroundColour(*wxWHITE);
    pHelpLink->SetToolTip("How to add domain information");
    pHelpLink->LoadImageStrip();
    pHelpLink->m_pNotifyWindow = pParent;
    // The handler captures the parent and id by value because it runs long after this function has
    // returned. It compares the id so that a click on another link of the same parent does not
    // open this help.
    pParent->Bind(
        EVT_PRIVATE_MESSAGE_TYPE,
        [pParent, nId](CPrivateMessageEvent& event) {
            event.SetResult(0);
            if (event.GetWParam() == static_cast<wxUIntPtr>(nId))
                ShowHelp(pParent, ADD_DOMAIN_HELP_CONTEXT);
        },
        WM_GENLINK_CLICKED);
    return pHelpLink;
}

// Builds the controls for the current form. m_bShowAsDialog and m_mode must be set beforehand,
// since they choose the kind of window, the labels and which fields can be used; changing them
// later does not rebuild anything.
bool CDomainADSSettings::Create(wxWindow* pParent, wxWindowID nId)
{
    const bool bDialog = m_bShowAsDialog;
    if (bDialog ? !wxScrolledWindow::Create(pParent, nId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN)
                : !CreatePage(pParent, false, nId))
        return false;
    SetBackgroundColour(*wxWHITE);
    // On a page both flags are false whatever m_mode says, so the code below tells three forms
    // apart: add, edit and page.
    const bool bAdd = bDialog && m_mode == DomainSettingsMode::Add;
    const bool bEdit = bDialog && m_mode == DomainSettingsMode::Edit;

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    if (bAdd)
        pTop->Add(MakeAddDomainHelpLink(this, IDC_ADS_HELP_LINK), 0, wxALIGN_RIGHT | wxTOP | wxRIGHT, 10);
    if (bDialog)
    {
        pTop->Add(Label(this, 1165, "Domain information.", true), 0, wxALL, 10);
        pTop->Add(Label(this, 1139, "Set the parameters to configure domain information.", true), 0, wxLEFT | wxRIGHT, 10);
    }
    else
    {
        wxStaticText* pHeading = Label(this, 1243, "Domain settings information and click edit to change settings.", true);
        pTop->Add(pHeading, 0, wxALL, 10);
        // Only the page heading is wrapped; a dialog is sized to fit its contents instead.
        WrapToPage(pHeading, 20);
    }
    pTop->Add(new wxStaticLine(this, bDialog ? 1416 : 1417), 0, wxEXPAND | wxTOP | wxBOTTOM, 8);

    auto* pGrid = new wxFlexGridSizer(2, 8, 12);
    pGrid->AddGrowableCol(1);
    m_pDomainLabel = Label(this, 1239, bAdd ? "Domain/Server Name :" : "Domain Name :", !bDialog);
    m_pDomainEdit = new wxTextCtrl(this, IDC_ADS_DOMAIN, wxString(), wxDefaultPosition, wxSize(243, -1));
    pGrid->Add(m_pDomainLabel, 0, wxALIGN_CENTRE_VERTICAL);
    pGrid->Add(m_pDomainEdit, 1, wxEXPAND);
    m_pServerLabel = Label(this, 1382, "Server Name/IP :", !bDialog);
    m_pServerEdit = new wxTextCtrl(this, IDC_ADS_SERVER);
    pGrid->Add(m_pServerLabel, 0, wxALIGN_CENTRE_VERTICAL);
    pGrid->Add(m_pServerEdit, 1, wxEXPAND);
    m_pUserEdit = new wxTextCtrl(this, IDC_ADS_USER);
    pGrid->Add(Label(this, 1033, "User Name :", !bDialog), 0, wxALIGN_CENTRE_VERTICAL);
    pGrid->Add(m_pUserEdit, 1, wxEXPAND);
    m_pHint = Label(this, 1255, "(" + USER_FORMS_TEXT + ")");
    // Fills the label column of this row, so the hint lands under the user name box.
    pGrid->AddSpacer(0);
    pGrid->Add(m_pHint);
    m_pPasswordEdit = new wxTextCtrl(this, IDC_ADS_PASSWORD, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    pGrid->Add(Label(this, 1437, "Password :", !bDialog), 0, wxALIGN_CENTRE_VERTICAL);
    pGrid->Add(m_pPasswordEdit, 1, wxEXPAND);
    pTop->Add(pGrid, 0, wxEXPAND | wxLEFT | wxRIGHT, 24);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    // One button serves both the page and the edit dialog under a single id; OnEditOrApply tells
    // the two uses apart.
    m_pEditButton = new wxButton(this, IDC_ADS_EDIT, bDialog ? "Apply" : "Edit");
    m_pEditButton->SetToolTip(bDialog ? "Apply" : "Edit");
    m_pAddButton = new wxButton(this, IDC_ADS_ADD, "Add");
    m_pAddButton->SetToolTip("Add");
    m_pCancelButton = new wxButton(this, IDC_ADS_CANCEL, "Cancel");
    pButtons->Add(m_pEditButton);
    pButtons->Add(m_pAddButton);
    pButtons->AddSpacer(8);
    pButtons->Add(m_pCancelButton);
    pTop->Add(new wxStaticLine(this, 1237), 0, wxEXPAND | wxTOP, 12);
    pTop->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizer(pTop);
    if (!bDialog)
        ShrinkToPage(m_pDomainEdit);

    // The server is changed only in the edit dialog, the domain only in the add-domain dialog.
    m_pServerEdit->Enable(bEdit);
    m_pServerEdit->SetEditable(bEdit);
    m_pServerLabel->Show(!bAdd);
    m_pServerEdit->Show(!bAdd);
    m_pDomainEdit->Enable(bAdd);
    // Account fields can be typed in either dialog but only viewed on the page.
    m_pUserEdit->Enable(bDialog);
    m_pPasswordEdit->Enable(bDialog);
    m_pHint->Show(bDialog);
    m_pEditButton->Show(!bAdd);
    m_pEditButton->Enable(!bAdd);
    m_pAddButton->Show(bAdd);
    m_pAddButton->Enable(bAdd);
    m_pCancelButton->Show(bDialog);
    m_pCancelButton->Enable(bDialog);
    // On a page of the window, a default would stay the window's while other pages show.
    if (bDialog)
        (bAdd ? m_pAddButton : m_pEditButton)->SetDefault();

    Bind(wxEVT_BUTTON, &CDomainADSSettings::OnEditOrApply, this, IDC_ADS_EDIT);
    Bind(wxEVT_BUTTON, &CDomainADSSettings::OnAddDomain, this, IDC_ADS_ADD);
    Bind(wxEVT_BUTTON, &CDomainADSSettings::OnCancel, this, IDC_ADS_CANCEL);
    // The strings were set before the controls existed, so they are shown now.
    ShowValues();
    return true;
}

void CDomainADSSettings::ShowValues()
{
    // Before Create there are no controls to fill, and the strings wait in the members until then.
    if (!m_pDomainEdit)
        return;
    m_pDomainEdit->ChangeValue(m_strDomain);
    m_pUserEdit->ChangeValue(m_strUserName);
    m_pServerEdit->ChangeValue(m_strServer);
    // Only the password field being edited ever holds the password.
    m_pPasswordEdit->ChangeValue(m_bShowAsDialog ? m_strPassword : wxString());
}

// Reads the controls into the caller's strings and leaves the members alone, so a refused attempt
// does not alter the stored values.
void CDomainADSSettings::ReadFields(wxString& strDomain, wxString& strUser, wxString& strPassword,
                                    wxString& strServer) const
{
    strDomain = m_pDomainEdit->GetValue();
    strUser = m_pUserEdit->GetValue();
    strServer = m_pServerEdit->GetValue();
    // The page's password box is kept blank, so reading it would lose the password; the member is
    // used there.
    strPassword = m_bShowAsDialog ? m_pPasswordEdit->GetValue() : m_strPassword;
}

// Runs the form in a modal window. This object only carries the values: a second instance becomes
// the visible form, takes copies of them and gives them back on wxID_OK. After any other result
// this object is unchanged.
int CDomainADSSettings::DoModal(wxWindow* pOwner)
{
    FittedDialog<wxDialog> dialog(pOwner, wxID_ANY, DOMAIN_SETTINGS_CAPTION, wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE);
    // Allocated with new because the dialog, as its parent, destroys it; the results must
    // therefore be copied before this function returns.
    auto* pForm = new CDomainADSSettings;
    pForm->m_strDomain = m_strDomain;
    pForm->m_strUserName = m_strUserName;
    pForm->m_strPassword = m_strPassword;
    pForm->m_strServer = m_strServer;
    // Set before Create, which reads both the flag and the mode.
    pForm->m_bShowAsDialog = true;
    pForm->m_mode = m_mode;
    pForm->Create(&dialog);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(pForm, 1, wxEXPAND);
    dialog.SetSizerAndFit(pSizer);
    // Escape acts as the form's Cancel button and ends in OnCancel.
    dialog.SetEscapeId(IDC_ADS_CANCEL);
    const int nResult = dialog.ShowModal();
    if (nResult == wxID_OK)
    {
        m_strDomain = pForm->m_strDomain;
        m_strUserName = pForm->m_strUserName;
        m_strPassword = pForm->m_strPassword;
        m_strServer = pForm->m_strServer;
        m_strFolder = pForm->m_strFolder;
    }
    // Callers see only OK, abort or cancel; any other return code is reported as cancel.
    return nResult == wxID_OK || nResult == wxID_ABORT ? nResult : wxID_CANCEL;
}

// Ends the surrounding dialog with the given result. On a page the parent is not a dialog and
// nothing happens.
void CDomainADSSettings::Finish(int nResult)
{
    if (auto* pDialog = dynamic_cast<wxDialog*>(GetParent()))
    {
        // EndModal may only be called while the dialog runs modally; otherwise the code is just
        // recorded.
        if (pDialog->IsModal())
            pDialog->EndModal(nResult);
        else
            pDialog->SetReturnCode(nResult);
    }
}

void CDomainADSSettings::OnCancel(wxCommandEvent&)
{
    Refresh();
    Finish(wxID_CANCEL);
}

// Takes the values from the finished work, not from the fields, so that what DoModal hands back is
// what the setup reported.
void CDomainADSSettings::TakeOutcome(const DomainSetupOutcome& outcome)
{
    m_strDomain = outcome.m_strDomain;
    m_strUserName = outcome.m_account.m_strUser;
    m_strPassword = outcome.m_account.m_strPassword;
    m_strServer = outcome.m_account.m_strServer;
    m_strFolder = outcome.m_strFolder;
}

// On the page this opens the edit dialog and takes over its values after OK. Inside the dialog it
// applies the typed values and closes only on success.
void CDomainADSSettings::OnEditOrApply(wxCommandEvent&)
{
    wxString strDomain, strUser, strPassword, strServer;
    ReadFields(strDomain, strUser, strPassword, strServer);
    if (!m_bShowAsDialog)
    {
        // The page checks nothing: a stored password this machine cannot open reads as empty,
        // and the dialog is where a new one is typed and checked.
        CDomainADSSettings dialog;
        dialog.m_strDomain = strDomain.Strip(wxString::both);
        dialog.m_strUserName = strUser.Strip(wxString::both);
        dialog.m_strPassword = strPassword.Strip(wxString::both);
        dialog.m_strServer = strServer.Strip(wxString::both);
        dialog.m_mode = DomainSettingsMode::Edit;
        // The owner is the whole top-level window, not just this page within it.
        if (dialog.DoModal(wxGetTopLevelParent(this)) == wxID_OK)
        {
            m_strDomain = dialog.m_strDomain;
            m_strUserName = dialog.m_strUserName;
            m_strPassword = dialog.m_strPassword;
            m_strServer = dialog.m_strServer;
            // The members alone do not change the page; the fields have to be refreshed from them.
            ShowValues();
        }
        return;
    }

    // The strings are captured by value, so the work runs on its own copies and does not read the
    // controls.
    const WorkerOutcome<DomainSetupOutcome> edited = WaitForWork<DomainSetupOutcome>(
        this, [=](CWorkerRun&) { return EditDomain(strDomain, strUser, strPassword, strServer); }, true);
    const DomainSetupOutcome& outcome = edited.m_result;
    // Cancelled, or failed as was shown: the dialog stays for another try.
    if (!edited.m_bCompleted || (!outcome && edited.m_bStopped))
        return;
    // Reached only by completed work whose failure has not been shown yet, so the user gets one
    // message and not two.
    if (!outcome)
    {
        // The directory's answers are told plainly; the rest are errors.
        const long nStyle = outcome.m_result == DomainSetupResult::DirectoryRefused ? wxOK : wxOK | wxICON_ERROR;
        TqbMessageBox(outcome.m_strMessage, nStyle, this);
        return;
    }
    // Must come before Finish: DoModal reads these members once the modal loop has ended.
    TakeOutcome(outcome);
    Finish(wxID_OK);
}

// Runs the add form's work. The server field is hidden in this form, so its text is read but not
// passed on.
void CDomainADSSettings::OnAddDomain(wxCommandEvent&)
{
    wxString strDomain, strUser, strPassword, strServer;
    ReadFields(strDomain, strUser, strPassword, strServer);
    const WorkerOutcome<DomainSetupOutcome> added =
        AddDomainBehindBusyDialog(this, strDomain, strUser, strPassword, AddDomainForm::Dialog);
    const DomainSetupOutcome& outcome = added.m_result;
    // Cancelled, or failed as was shown: the dialog stays for another try.
    if (!added.m_bCompleted || (!outcome && added.m_bStopped))
        return;
    if (!outcome)
    {
        // After a failure the focus goes to the field at fault and the dialog stays open. The
        // exception is FilesRefused, which closes it with wxID_ABORT; DoModal passes that on
        // without copying values, so a caller can tell it from a cancel.
        TqbMessageBox(outcome.m_strMessage, wxOK | wxICON_ERROR, this);
        if (outcome.m_focus == DomainFocus::UserName)
            m_pUserEdit->SetFocus();
        else if (outcome.m_focus == DomainFocus::DomainName)
            m_pDomainEdit->SetFocus();
        // Past the directory check the dialog has nothing more to ask.
        if (outcome.m_result == DomainSetupResult::FilesRefused)
            Finish(wxID_ABORT);
        return;
    }
    TakeOutcome(outcome);
    Finish(wxID_OK);
}

// Only remembers which domain the page belongs to; RefreshPage does the reading.
void CDomainADSSettings::SetDomain(const wxString& strFolder, const wxString& strName)
{
    m_strDomainFolder = strFolder;
    m_strDomainName = strName;
}

// Reloads the page from the domain's connection file. If the file cannot be read, it tells the
// user and returns false before any member is changed, so the earlier values stay on show.
bool CDomainADSSettings::RefreshPage()
{
    // A folder that was set takes precedence; the name is resolved to a folder only when there is
    // none.
    const wxString strFolder = m_strDomainFolder.empty() ? ResolveDomainFolder(m_strDomainName) : m_strDomainFolder;
    const SettingsRead<ConnectionSettings> read = ReadConnectionFile(strFolder);
    if (!read)
    {
        TqbMessageBox(SETTINGS_FILE_MISSING_TEXT, wxOK, this);
        return false;
    }
    const ConnectionSettings& settings = read.m_value;
    m_strDomain = settings.m_strDomain;
    m_strUserName = settings.m_account.m_strUser;
    m_strPassword = settings.m_account.m_strPassword;
    m_strServer = settings.m_account.m_strServer;
    ShowValues();
    return true;
}

// Capturing by value copies the strings behind these references, so the work does not depend on
// the caller's variables.
WorkerOutcome<DomainSetupOutcome> AddDomainBehindBusyDialog(wxWindow* pOwner, const wxString& strTypedName,
                                                            const wxString& strUser, const wxString& strPassword,
                                                            AddDomainForm form)
{
    return WaitForWork<DomainSetupOutcome>(
        pOwner, [=](CWorkerRun&) { return AddDomain(strTypedName, strUser, strPassword, form); }, true);
}

// Opens the edit dialog on a copy of the given settings. The result is not reported and settings
// stays as passed, so a caller that needs the new values has to read them again.
void EditDomainConnection(wxWindow* pOwner, const ConnectionSettings& settings)
{
    CDomainADSSettings dialog;
    dialog.m_strDomain = settings.m_strDomain;
    dialog.m_strUserName = settings.m_account.m_strUser;
    dialog.m_strPassword = settings.m_account.m_strPassword;
    dialog.m_strServer = settings.m_account.m_strServer;
    dialog.m_bShowAsDialog = true;
    dialog.m_mode = DomainSettingsMode::Edit;
    dialog.DoModal(pOwner);
}
