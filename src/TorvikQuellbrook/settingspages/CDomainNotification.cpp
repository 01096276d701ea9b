/*
 * Lets the user edit one domain's inactivity alert and stores it in the domain's folder.
 * RefreshPage fills the template lists, loads the settings file into the members and lets
 * ShowValues copy them to the controls; SaveAlertSettings goes the other way, from the controls
 * through a check to the file. The chosen units are the exception: they live in m_units, and their
 * text field only mirrors it. The Apply button doubles as the mark of unsaved changes: the change
 * handlers enable it, and a load or a successful save disables it.
 */
#include "TorvikQuellbrook/settingspages/CDomainNotification.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/pickers/CSelUserforExclude.h"
#include "core/settings/ActionTemplateCheck.h"
#include "core/settings/AlertTemplateFile.h"
#include "TorvikQuellbrook/settingspages/CActionSetting.h"
#include "TorvikQuellbrook/settingspages/CTemplateAdd_Modify.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/settingspages/EmailSettingsGuard.h"
#include "core/settings/TemplateNameCheck.h"
#include "TorvikQuellbrook/controls/PageKeys.h"
#include "TorvikQuellbrook/controls/PageScrolling.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/service/InstanceLock.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/ProgramLayout.h"
#include "TorvikQuellbrook/controls/ReadOnlyLook.h"
#include "platform/text/ShownText.h"

namespace
{
// The most characters the days field takes. With digits only, the largest entry is 9999999, which
// fits a 32-bit integer.
constexpr int kDaysLimit = 7;

wxStaticText* Label(wxWindow* pParent, int nId, const wxString& strText, const wxFont& font)
{
    auto* pLabel = new wxStaticText(pParent, nId, strText);
    pLabel->SetFont(font);
    return pLabel;
}

wxBitmapButton* IconButton(wxWindow* pParent, int nId, const wxArtID& art, const wxString& strTip)
{
    auto* pButton = new wxBitmapButton(pParent, nId, wxArtProvider::GetBitmap(art, wxART_BUTTON, wxSize(16, 16)));
    pButton->SetBackgroundColour(*wxWHITE);
    pButton->SetToolTip(strTip);
    return pButton;
}

// Writing a value to a list: the first entry that begins with it, letter case aside; an empty
// value or none that matches leaves the selection as it is.
void SelectByPrefix(wxChoice* pList, const wxString& strValue)
{
    // Each string starts with the empty string, so without this test an empty value would select
    // the first entry.
    if (strValue.empty())
        return;
    const wxString strLower = strValue.Lower();
    for (unsigned int n = 0; n < pList->GetCount(); ++n)
        if (pList->GetString(n).Lower().StartsWith(strLower))
        {
            // The first match wins, so a value should be as complete as the entries: among the
            // hours "09" selects 09, while "1" selects 10, the first entry that begins with it.
            pList->SetSelection(static_cast<int>(n));
            return;
        }
}

// The least width of the template lists and the two multi-line fields; KeepTemplateNamesWhole may
// raise it for the lists but does not go below it.
constexpr int kLeastFieldWidth = 150;
constexpr int kWrappedLabelWidth = 150;

// Turns 7 into "07". SaveAlertSettings stores the text of the selected entry, so this is also the
// form in which an hour or minute is handed on for saving.
wxString TwoDigits(int n)
{
    return wxString::Format("%02d", n);
}
}

// The inactivity period starts at its default because ShowValues writes it to the field even when
// it is empty; if the first read of the file fails, the field then still shows a usable number.
// The calls in the body depend on their order: LayOutFields looks up controls that CreateFields
// made, and BindHandlers comes after both, so that filling the new controls does not count as a
// change by the user.
CDomainNotification::CDomainNotification(wxWindow* pParent, const wxString& strDomainFolder,
                                         const wxString& strDomain)
    : CSettingsPageWindow(pParent, true), m_strDomainFolder(strDomainFolder), m_strDomain(strDomain),
      m_strInactiveDays(ALERT_DEFAULT_DAYS)
{
    CreateFields();
    LayOutFields();
    BindHandlers();
    PressMainButtonOnReturn(*this, [this] { return m_pApply; });
    ScrollPageByWheelEverywhere(*this);
}

void CDomainNotification::CreateFields()
{
    auto* pDescription = new wxStaticText(this, IDC_ALERT_DESCRIPTION,
                                          "Configure alerts for sending notification about inactive accounts and set "
                                          "action(s) to be performed after certain period of inactivity.");
    pDescription->SetFont(wxFont(wxFontInfo(11).FaceName("Verdana").Bold().Family(wxFONTFAMILY_SWISS)));
    WrapToPage(pDescription, 20, kLeastFieldWidth);

    m_pUnits = new wxTextCtrl(this, IDC_ALERT_UNITS, ALERT_ALL_UNITS, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    LookReadOnly(*m_pUnits);
    // No member keeps this button; LayOutFields finds it again by its id, as it does the
    // description and the address hint.
    auto* pSelectUnits = new wxButton(this, IDC_ALERT_SELECT_UNITS, "Select OUs");
    pSelectUnits->SetToolTip("Select OUs");

    m_pHour = new wxChoice(this, IDC_ALERT_HOUR);
    for (int n = 0; n < 24; ++n)
        m_pHour->Append(TwoDigits(n));
    m_pMinute = new wxChoice(this, IDC_ALERT_MINUTE);
    for (int n = 0; n < 60; ++n)
        m_pMinute->Append(TwoDigits(n));
    // The entries start at 00, so an index equals its number: this selects 10 hours and 0 minutes.
    m_pHour->SetSelection(10);
    m_pMinute->SetSelection(0);

    // The validator lets only digits be typed, and the length limit below bounds the number.
    m_pDays = new wxTextCtrl(this, IDC_ALERT_DAYS, ALERT_DEFAULT_DAYS, wxDefaultPosition, wxSize(80, -1), 0,
                             wxTextValidator(wxFILTER_DIGITS));
    m_pDays->SetMaxLength(kDaysLimit);

    // The fields take the width the page leaves them, down to these.
    m_pEmailTemplates = new wxChoice(this, IDC_ALERT_EMAIL_TEMPLATES, wxDefaultPosition, wxSize(kLeastFieldWidth, -1),
                                     0, nullptr, wxCB_SORT);
    // Both template lists sort themselves, so an entry's index says nothing about the order in
    // which names were appended. Entries have to be found by their text.
    m_pActionTemplates = new wxChoice(this, IDC_ALERT_ACTION_TEMPLATES, wxDefaultPosition,
                                      wxSize(kLeastFieldWidth, -1), 0, nullptr, wxCB_SORT);
    // Read-only, because the accounts are changed through the picker, which works on the stored
    // form of this text.
    m_pExcluded = new wxTextCtrl(this, IDC_ALERT_EXCLUDED, wxString(), wxDefaultPosition, wxSize(kLeastFieldWidth, 60),
                                 wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    LookReadOnly(*m_pExcluded);
    m_pSelectExcluded = new wxButton(this, IDC_ALERT_SELECT_EXCLUDED, "Select");
    m_pSelectExcluded->SetToolTip("Browse Account");
    m_pAdminEmail = new wxTextCtrl(this, IDC_ALERT_ADMIN_EMAIL, wxString(), wxDefaultPosition,
                                   wxSize(kLeastFieldWidth, 60), wxTE_MULTILINE);
    auto* pHint = new wxStaticBitmap(this, IDC_ALERT_ADDRESS_HINT,
                                     wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_BUTTON, wxSize(16, 16)));
    pHint->SetToolTip("Multiple mail addresses are separated by , or ;");
    m_pApply = new wxButton(this, IDC_ALERT_APPLY, "Apply");
    m_pApply->SetToolTip("Save alert settings");
}

// Needs the controls of CreateFields, since FindWindow gives null for an id that does not exist
// yet. The labels and icon buttons are made here, while the rows are built.
void CDomainNotification::LayOutFields()
{
    const wxFont labelFont = GetFont().Bold();
    // A row's first field stretches when it is one that may (a list or an edit of several words).
    auto row = [](std::initializer_list<wxWindow*> windows, bool bStretch = true) {
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* pWindow : windows)
        {
            // Icon buttons stand close together, so that the list before them keeps the width.
            const bool bIcon = dynamic_cast<wxBitmapButton*>(pWindow) != nullptr;
            // A stretching field fills the row's height, which leaves nothing to align, so
            // expanding and centring are alternatives here. The right border separates it from its
            // neighbour.
            pRow->Add(pWindow, bStretch ? 1 : 0, (bStretch ? int(wxEXPAND) : int(wxALIGN_CENTER_VERTICAL)) | wxRIGHT,
                      bIcon ? 2 : 6);
            // Cleared after the first window, so that one alone takes the spare width and those
            // after it keep their own size.
            bStretch = false;
        }
        return pRow;
    };
    auto* pGrid = new wxFlexGridSizer(2, wxSize(8, 10));
    // The second column takes the width the labels leave, which is what lets the stretching rows
    // grow with the page.
    pGrid->AddGrowableCol(1);
    pGrid->Add(Label(this, 1431, "Selected OUs : ", labelFont), 0, wxALIGN_CENTER_VERTICAL);
    auto* pUnitsRow = new wxBoxSizer(wxHORIZONTAL);
    pUnitsRow->Add(m_pUnits, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    pUnitsRow->Add(FindWindow(IDC_ALERT_SELECT_UNITS), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(pUnitsRow, 1, wxEXPAND);
    pGrid->Add(Label(this, 1432, "Generate Alert At : ", labelFont), 0, wxALIGN_CENTER_VERTICAL);
    // Nothing stretches in this row: two-digit lists gain nothing from more width.
    pGrid->Add(row({m_pHour, new wxStaticText(this, wxID_ANY, "Hrs."), m_pMinute,
                    new wxStaticText(this, wxID_ANY, "Mins.")}, false));
    pGrid->Add(Label(this, 1433, "Set Account Inactivity Period :", labelFont), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(row({m_pDays, new wxStaticText(this, wxID_ANY, "Day(s)")}, false));
    pGrid->Add(Label(this, 1226, "Select Email Template :", labelFont), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(row({m_pEmailTemplates, IconButton(this, IDC_ALERT_ADD_EMAIL_TEMPLATE, wxART_NEW, "Add new email template"),
                    IconButton(this, IDC_ALERT_MODIFY_EMAIL_TEMPLATE, wxART_EDIT, "Modify email template"),
                    IconButton(this, IDC_ALERT_REMOVE_EMAIL_TEMPLATE, wxART_DELETE, "Remove email template")}),
               1, wxEXPAND);
    pGrid->Add(Label(this, 1434, "Select Action Template :", labelFont), 0, wxALIGN_CENTER_VERTICAL);
    pGrid->Add(row({m_pActionTemplates,
                    IconButton(this, IDC_ALERT_ADD_ACTION_TEMPLATE, wxART_NEW, "Add new action template"),
                    IconButton(this, IDC_ALERT_MODIFY_ACTION_TEMPLATE, wxART_EDIT, "Modify action template"),
                    IconButton(this, IDC_ALERT_REMOVE_ACTION_TEMPLATE, wxART_DELETE, "Remove action template")}),
               1, wxEXPAND);
    pGrid->Add(Label(this, 1435, "Exclude Accounts :", labelFont), 0, wxALIGN_TOP);
    pGrid->Add(row({m_pExcluded, m_pSelectExcluded}), 1, wxEXPAND);
    pGrid->Add(Label(this, 1436, "Administrator E-Mail Address  :", labelFont), 0, wxALIGN_TOP);
    pGrid->Add(row({m_pAdminEmail, FindWindow(IDC_ALERT_ADDRESS_HINT)}), 1, wxEXPAND);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(FindWindow(IDC_ALERT_DESCRIPTION), 0, wxALL, 10);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxBOTTOM, 10);
    // Less room on the right than on the left: the template lists need it for their names.
    auto* pGridBand = new wxBoxSizer(wxHORIZONTAL);
    pGridBand->AddSpacer(24);
    pGridBand->Add(pGrid, 1);
    pGridBand->AddSpacer(10);
    pTop->Add(pGridBand, 0, wxEXPAND);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 12);
    pTop->Add(m_pApply, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizer(pTop);
    // Made after the fields, the template buttons follow their lists for Tab as they do on screen.
    const struct
    {
        wxWindow* m_pList;
        int m_nButtons[3];
    } templateRows[] = {
        {m_pEmailTemplates,
         {IDC_ALERT_ADD_EMAIL_TEMPLATE, IDC_ALERT_MODIFY_EMAIL_TEMPLATE, IDC_ALERT_REMOVE_EMAIL_TEMPLATE}},
        {m_pActionTemplates,
         {IDC_ALERT_ADD_ACTION_TEMPLATE, IDC_ALERT_MODIFY_ACTION_TEMPLATE, IDC_ALERT_REMOVE_ACTION_TEMPLATE}},
    };
    for (const auto& row : templateRows)
    {
        // Each button goes behind the one moved before it, which gives list, Add, Modify, Remove.
        // Putting each directly behind the list instead would reverse the three buttons.
        wxWindow* pBefore = row.m_pList;
        for (const int nId : row.m_nButtons)
            if (wxWindow* pButton = FindWindow(nId))
            {
                pButton->MoveAfterInTabOrder(pBefore);
                pBefore = pButton;
            }
    }

    // The labels wrap only when the fields would not fit beside them whole.
    for (int nId : {1431, 1432, 1433, 1226, 1434, 1435, 1436})
        if (auto* pLabel = dynamic_cast<wxStaticText*>(FindWindow(nId)))
            WrapWhenNarrow(pLabel, kWrappedLabelWidth);
}

// The handlers are bound on the page by control id, which works because command events travel up
// from a control to its parent.
void CDomainNotification::BindHandlers()
{
    Bind(wxEVT_BUTTON, &CDomainNotification::SaveAlertSettings, this, IDC_ALERT_APPLY);
    Bind(wxEVT_BUTTON, &CDomainNotification::OnSelectOUs, this, IDC_ALERT_SELECT_UNITS);
    Bind(wxEVT_BUTTON, &CDomainNotification::OnSelectExcludedAccounts, this, IDC_ALERT_SELECT_EXCLUDED);
    Bind(wxEVT_BUTTON, &CDomainNotification::AddEmailTemplate, this, IDC_ALERT_ADD_EMAIL_TEMPLATE);
    Bind(wxEVT_BUTTON, &CDomainNotification::ModifyEmailTemplate, this, IDC_ALERT_MODIFY_EMAIL_TEMPLATE);
    Bind(wxEVT_BUTTON, &CDomainNotification::RemoveEmailTemplate, this, IDC_ALERT_REMOVE_EMAIL_TEMPLATE);
    Bind(wxEVT_BUTTON, &CDomainNotification::AddActionTemplate, this, IDC_ALERT_ADD_ACTION_TEMPLATE);
    Bind(wxEVT_BUTTON, &CDomainNotification::ModifyActionTemplate, this, IDC_ALERT_MODIFY_ACTION_TEMPLATE);
    Bind(wxEVT_BUTTON, &CDomainNotification::RemoveActionTemplate, this, IDC_ALERT_REMOVE_ACTION_TEMPLATE);
    Bind(wxEVT_CHOICE, &CDomainNotification::OnTimeChanged, this, IDC_ALERT_HOUR);
    Bind(wxEVT_CHOICE, &CDomainNotification::OnTimeChanged, this, IDC_ALERT_MINUTE);
    // The page itself writes to these fields with ChangeValue, which sends no wxEVT_TEXT. SetValue
    // would send one and so enable Apply on a mere refresh.
    Bind(wxEVT_TEXT, &CDomainNotification::OnEditChanged, this, IDC_ALERT_DAYS);
    Bind(wxEVT_TEXT, &CDomainNotification::OnEditChanged, this, IDC_ALERT_ADMIN_EMAIL);
    Bind(wxEVT_CHOICE, &CDomainNotification::OnTemplateChanged, this, IDC_ALERT_EMAIL_TEMPLATES);
    Bind(wxEVT_CHOICE, &CDomainNotification::OnTemplateChanged, this, IDC_ALERT_ACTION_TEMPLATES);
}

void CDomainNotification::ForwardMouseWheel(wxMouseEvent& event)
{
    // A client area higher than 555 pixels is not scrolled here.
    if (GetClientSize().y > 555)
        return;
    int nX = 0, nY = 0;
    GetViewStart(&nX, &nY);
    // The view position counts scroll units, not pixels. One event moves the page by one unit
    // however large its rotation is, so 120 and 240 have the same effect.
    if (event.GetWheelRotation() >= 0)
    {
        // A -1 tells Scroll to leave that direction alone. The test keeps the computed row from
        // becoming -1 at the top and taking on that meaning.
        if (nY > 0)
            Scroll(-1, nY - 1);
    }
    else
        Scroll(-1, nY + 1);
}

void CDomainNotification::EnableApply(bool bEnable)
{
    m_pApply->Enable(bEnable);
}

// Replaces whatever the controls show, so entries not yet applied are lost. The lists must be
// filled before the values are shown, because clearing a list drops its selection and ShowValues
// can select only names that are already there.
void CDomainNotification::RefreshPage()
{
    // With no folder name, or when the path is gone or is not a folder, the page stays as it is.
    if (PathInfo info; m_strDomainFolder.empty() || !StatPath(m_strDomainFolder, info) || info.m_kind != PathKind::Folder)
        return;
    const bool bMissing = ReadAlertSettingsFile(AlertSettingsFilePath(m_strDomainFolder)).IsMissing();
    ListEmailTemplates();
    ListActionTemplates();
    if (bMissing)
    {
        // Returning here leaves Apply enabled, as ShowDefaults set it, so the defaults can be
        // saved without changing anything first.
        ShowDefaults();
        return;
    }
    // A file that cannot be read leaves the values as they are.
    LoadAlertSettings();
    // After a failed load this writes the members' earlier values back to the controls.
    ShowValues();
    EnableApply(false);
}

// Fills the controls and m_units only. The other members may keep older values, since
// SaveAlertSettings takes them afresh from the controls. The e-mail template is not touched:
// ListEmailTemplates has already selected the first one.
void CDomainNotification::ShowDefaults()
{
    // The search ignores letter case. If the default template does not exist, FindString returns
    // wxNOT_FOUND, which leaves the list without a selection.
    m_pActionTemplates->SetSelection(m_pActionTemplates->FindString(DEFAULT_ACTION_TEMPLATE, false));
    m_pHour->SetStringSelection(ALERT_DEFAULT_HOUR);
    m_pMinute->SetStringSelection(ALERT_DEFAULT_MINUTE);
    m_units = UnitChoice();
    ShowSelectedOUs();
    m_pDays->ChangeValue(ALERT_DEFAULT_DAYS);
    m_pAdminEmail->ChangeValue(wxString());
    m_pExcluded->ChangeValue(ALERT_DEFAULT_EXCLUDED);
    EnableApply(true);
}

// Has to be called after each change of m_units that should be seen, as nothing else updates the
// field. The tool tip gives the whole text when it is longer than the field.
void CDomainNotification::ShowSelectedOUs()
{
    m_pUnits->ChangeValue(m_units.m_strText);
    m_pUnits->SetToolTip(m_units.m_strText);
}

void CDomainNotification::ShowValues()
{
    SelectByPrefix(m_pHour, m_strAlertHour);
    SelectByPrefix(m_pMinute, m_strAlertMinute);
    m_pDays->ChangeValue(m_strInactiveDays);
    // If no entry matches the stored name, the first template stays selected, as
    // ListEmailTemplates left it. The action list below then has no selection, because
    // ListActionTemplates makes none.
    SelectByPrefix(m_pEmailTemplates, m_strEmailTemplate);
    m_pAdminEmail->ChangeValue(m_strAdminEmail);
    m_pExcluded->ChangeValue(m_strExcludedAccounts);
    SelectByPrefix(m_pActionTemplates, m_strActionTemplate);
    ShowSelectedOUs();
}

// Changes all the members or none: an unsuccessful read returns before the first assignment, so
// the earlier values survive. The controls are not touched; showing the values is left to
// ShowValues.
bool CDomainNotification::LoadAlertSettings()
{
    const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(AlertSettingsFilePath(m_strDomainFolder));
    if (!read)
        return false;
    const AlertSettings& settings = read.m_value;
    m_strAlertHour = settings.m_strHour;
    m_strAlertMinute = settings.m_strMinute;
    m_strInactiveDays = settings.m_strInactiveDays;
    m_strAdminEmail = settings.m_strRecipients;
    m_strEmailTemplate = settings.m_strEmailTemplate;
    // The file and the page write the exclusions differently. The member and the field hold the
    // shown form, and ExclusionStoredText turns it back for the picker.
    m_strExcludedAccounts = ExclusionShownText(settings.m_strExcluded);
    m_strActionTemplate = settings.m_strActionTemplate;
    ReadUnitChoice(settings, m_units);
    return true;
}

void CDomainNotification::ListEmailTemplates()
{
    m_pEmailTemplates->Clear();
    for (const wxString& strName : ListAlertTemplateNames(m_strDomainFolder))
        m_pEmailTemplates->Append(strName);
    // An empty list has no entry 0. Otherwise the first name in sorted order becomes the choice
    // until ShowValues finds the stored one.
    if (m_pEmailTemplates->GetCount() > 0)
        m_pEmailTemplates->SetSelection(0);
    KeepTemplateNamesWhole();
}

void CDomainNotification::KeepTemplateNamesWhole()
{
    // A list no narrower than its longest name: a page narrower than that scrolls sideways rather
    // than cut the name the list shows.
    for (wxChoice* pChoice : {m_pEmailTemplates, m_pActionTemplates})
    {
        // wxWidgets caches the best size, so it is dropped before being asked for again. With a
        // least width of 150, a list needing 210 gets 210 and one needing 90 gets 150.
        pChoice->InvalidateBestSize();
        pChoice->SetMinSize(wxSize(std::max(kLeastFieldWidth, pChoice->GetBestSize().x), -1));
    }
    // Wider lists may leave the labels no room beside them: whether they wrap is decided anew.
    RewrapToPage();
}

void CDomainNotification::ListActionTemplates()
{
    m_pActionTemplates->Clear();
    // The names stay in the order they were listed in, while the control sorts its own copy, so an
    // index into one must not be used for the other.
    m_arrActionTemplates = ListActionTemplateNames(m_strDomainFolder);
    for (const wxString& strName : m_arrActionTemplates)
        m_pActionTemplates->Append(strName);
    KeepTemplateNamesWhole();
}

// Works in stages, and each may end the save: the entries are checked, the domain's e-mail
// settings are ensured, then the folder and the file are written. Nothing is written for the alert
// before the first two have succeeded, and Apply stays as it was after a failure, so the user can
// try again.
void CDomainNotification::SaveAlertSettings(wxCommandEvent&)
{
    AlertEntries entries;
    // Each entry goes both to the check and to the member behind its control, so the members
    // follow the page even when the check then refuses the entries.
    entries.m_strHour = m_strAlertHour = m_pHour->GetStringSelection();
    entries.m_strMinute = m_strAlertMinute = m_pMinute->GetStringSelection();
    entries.m_strInactiveDays = m_strInactiveDays = m_pDays->GetValue();
    entries.m_strAdminEmail = m_strAdminEmail = m_pAdminEmail->GetValue();
    entries.m_strEmailTemplate = m_strEmailTemplate = m_pEmailTemplates->GetStringSelection();
    entries.m_strExcludedShown = m_strExcludedAccounts = m_pExcluded->GetValue();
    entries.m_strActionTemplate = m_strActionTemplate = m_pActionTemplates->GetStringSelection();
    entries.m_units = m_units;

    const AlertSettingsCheck check = CheckAlertEntries(entries);
    // The check may hand back its own text for the addresses. It is taken over before the result
    // is tested, so it is kept even when another entry is refused.
    if (!check.m_strAdminEmail.empty())
        m_strAdminEmail = check.m_strAdminEmail;
    if (!check)
    {
        TqbMessageBox(check.m_strMessage, wxOK, this);
        Refresh();
        // After the message, focus goes to the control where the entry can be corrected.
        // Exclusions lead to the Select button, since their field is read-only.
        switch (check.m_focus)
        {
        case AlertFocus::DaysField:
            m_pDays->SetFocus();
            break;
        case AlertFocus::ExcludeButton:
            m_pSelectExcluded->SetFocus();
            break;
        case AlertFocus::AddressField:
            m_pAdminEmail->SetFocus();
            break;
        case AlertFocus::None:
            break;
        }
        return;
    }

    // Asked only once the entries have passed, so the user is not sent to the mail settings for an
    // alert that would be refused anyway.
    if (!EnsureEmailSettings(this, m_strDomainFolder))
    {
        SetFocus();
        return;
    }

    // The file is written only if its folder could be made. The one result variable therefore
    // holds the first failure, and its reason is what the message below shows.
    FileResult written = MakeDataFolder(DomainFolderPath(m_strDomainFolder, {kAlertSettingFolder}));
    if (written)
        written = WriteAlertSettingsFile(AlertSettingsFilePath(m_strDomainFolder), check.m_settings);
    if (!written)
    {
        TqbMessageBox(MSG_ALERT_FILE_NOT_WRITTEN + "\n" + ShownLine(written.m_strError), wxOK, this);
        Refresh();
        SetFocus();
        return;
    }
    // A scheduler that is not running does not undo the save; it only adds a sentence to the
    // message.
    TqbMessageBox(MSG_ALERT_CONFIGURED + (IsSchedulerRunning(GetProgramFolder()) ? wxString() : MSG_NO_SCHEDULER_RUNNING),
                  wxOK, this);
    m_units.m_names.clear();
    m_units.m_DNs.clear();
    // Reads back the file just written, so that the members hold what was stored rather than what
    // was typed. The controls are not rewritten here.
    LoadAlertSettings();
    EnableApply(false);
    SetFocus();
}

void CDomainNotification::OnSelectOUs(wxCommandEvent&)
{
    CEnumOUs picker(this);
    picker.SetDomain(m_strDomainFolder, m_strDomain);
    // The picker starts from the present choice, so this has to come before it runs. Only wxID_OK
    // copies its choice back into m_units.
    picker.SeedFrom(m_units);
    if (RunUnitPicker(picker) == wxID_OK)
        picker.ApplyTo(m_units);
    ShowSelectedOUs();
    EnableApply(true);
    Refresh();
    SetFocus();
}

void CDomainNotification::OnSelectExcludedAccounts(wxCommandEvent&)
{
    CSelUserforExclude picker(this);
    picker.SetDomain(m_strDomainFolder, m_strDomain);
    // The picker takes and returns the stored form, so the text is converted on the way in and
    // again on the way out. A cancelled picker changes neither the field nor Apply.
    picker.excludedAccountsText = ExclusionStoredText(m_pExcluded->GetValue());
    if (RunExclusionPicker(picker) != wxID_OK)
        return;
    m_pExcluded->ChangeValue(ExclusionShownText(picker.excludedAccountsText));
    // No text handler is bound to this field, so the change has to be reported here.
    EnableApply(true);
}

void CDomainNotification::OnTimeChanged(wxCommandEvent&)
{
    EnableApply(true);
}

void CDomainNotification::OnEditChanged(wxCommandEvent&)
{
    // Enabling is skipped when Apply is already on, which spares a call for each further character
    // typed.
    if (m_pApply && !m_pApply->IsEnabled())
        EnableApply(true);
}

void CDomainNotification::OnTemplateChanged(wxCommandEvent&)
{
    if (!m_pApply->IsEnabled())
        EnableApply(true);
    Refresh();
}

// Returns once the picker has closed. OnSelectOUs fills it before this call and reads it
// afterwards.
int CDomainNotification::RunUnitPicker(CEnumOUs& picker)
{
    return picker.ShowModal();
}

int CDomainNotification::RunExclusionPicker(CSelUserforExclude& picker)
{
    return picker.ShowModal();
}

// The dialog belongs to the caller and outlives this call, so its members can still be read once
// the result is known.
int CDomainNotification::RunTemplateDialog(CTemplateAdd_Modify& dialog)
{
    return dialog.ShowModal();
}

int CDomainNotification::RunActionDialog(CActionSetting& dialog)
{
    return dialog.ShowModal();
}
