/*
 * A dialog that creates or changes a domain's action templates: four actions, each with a day
 * count and a notify flag, plus a target unit for the move. Two tables in the same order tie each
 * row of controls to its template members, so loops over 0 to 3 can fill, enable and read the
 * rows. Opening loads the template files and shows the selected one; OK gathers the entries,
 * checks them, writes the file and closes only if both steps succeed.
 */
#include "TorvikQuellbrook/settingspages/CActionSetting.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "TorvikQuellbrook/pickers/CSelOUs.h"
#include "core/settings/AccountType.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/TemplateNameCheck.h"
#include "TorvikQuellbrook/controls/DialogHeader.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/controls/ReadOnlyLook.h"
#include "platform/text/ShownText.h"

namespace
{
// Limits the characters in a days box, not its value: 9999999 is the largest number that fits.
constexpr int kDaysLimit = 7;
// Row index of the move action, the one row with a target unit. It must follow any reordering of
// the two tables below.
constexpr size_t kMove = 2;

// The control ids and the check box label of one action row.
struct ActionControls
{
    int m_nCheck, m_nDays, m_nNotify;
    const char* m_pszLabel;
};

// Row order is shared with kActionFields, the control arrays, the day members in OnInitDialog and
// the cases in FocusWindow; change them together.
const ActionControls kActionControls[4] = {
    {IDC_ACTION_SETRANDPASS, IDC_ACTION_SETRANDPASS_DAYS, IDC_ACTION_SETRANDPASS_NOTIFY, "Set Random Password After"},
    {IDC_ACTION_DISACC, IDC_ACTION_DISACC_DAYS, IDC_ACTION_DISACC_NOTIFY, "Disable Account After"},
    {IDC_ACTION_MOVEOUS, IDC_ACTION_MOVEOUS_DAYS, IDC_ACTION_MOVEOUS_NOTIFY, "Move to OU After"},
    {IDC_ACTION_DELACC, IDC_ACTION_DELACC_DAYS, IDC_ACTION_DELACC_NOTIFY, "Delete Account After"},
};

// A template's flag, days and notify lines, in the order of the controls.
struct ActionFields
{
    // Pointers to members let one loop reach a different string for each action: with i = 1,
    // t.*m_days is t.m_strDisAccDays.
    wxString ActionTemplate::*m_flag;
    const wxString& m_strYes;
    const wxString& m_strNo;
    wxString ActionTemplate::*m_days;
    wxString ActionTemplate::*m_notify;
};

// Must stay in the order of kActionControls, or a row would load and save another action's values.
const ActionFields kActionFields[4] = {
    {&ActionTemplate::m_strSetRandPass, SET_RAND_PASS_YES, SET_RAND_PASS_NO, &ActionTemplate::m_strSetRandPassDays,
     &ActionTemplate::m_strSetRandPassNotify},
    {&ActionTemplate::m_strDisAcc, DIS_ACC_YES, DIS_ACC_NO, &ActionTemplate::m_strDisAccDays,
     &ActionTemplate::m_strDisAccNotify},
    {&ActionTemplate::m_strMoveOUs, MOVE_OUS_YES, MOVE_OUS_NO, &ActionTemplate::m_strMoveOUsDays,
     &ActionTemplate::m_strMoveOUsNotify},
    {&ActionTemplate::m_strDelAcc, DEL_ACC_YES, DEL_ACC_NO, &ActionTemplate::m_strDelAccDays,
     &ActionTemplate::m_strDelAccNotify},
};

// The entry for a new template is recognised by its text, ignoring case, because the sorted list
// gives it no fixed index.
bool IsNewEntry(const wxString& strText)
{
    return strText.CmpNoCase(ACTION_TEMPLATE_NEW_ENTRY) == 0;
}
}

// Builds and binds the controls but leaves loading to OnInitDialog, so a caller can still set the
// public members between construction and ShowModal.
CActionSetting::CActionSetting(wxWindow* pParent, const wxString& strDomainFolder, const wxString& strDomain)
    : FittedDialog(pParent, wxID_ANY, ACTION_DIALOG_CAPTION), m_strSetRandPassDays(ACTION_CONSTRUCTION_DAYS[0]),
      m_strDisAccDays(ACTION_CONSTRUCTION_DAYS[1]), m_strMoveOUsDays(ACTION_CONSTRUCTION_DAYS[2]),
      m_strDelAccDays(ACTION_CONSTRUCTION_DAYS[3]), m_strDomainFolder(strDomainFolder), m_strDomain(strDomain)
{
    auto* pHeading = new wxStaticText(
        this, IDC_ACTION_HEADING,
        "Create a new action template by selecting the actions to be performed on inactive accounts.");
    pHeading->SetBackgroundColour(*wxWHITE);
    pHeading->SetForegroundColour(*wxBLACK);
    pHeading->Wrap(460);

    // The list sorts itself, so its indexes do not match those of m_lstTemplates; templates are
    // looked up by name instead.
    m_pTemplates = new wxChoice(this, IDC_ACTION_TEMPLATES, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
    m_pNameLabel = new wxStaticText(this, IDC_ACTION_NAME_LABEL, "Action Template Name :");
    m_pNameEdit = new wxTextCtrl(this, IDC_ACTION_NAME);
    m_pAccountType = new wxChoice(this, IDC_ACTION_ACCOUNT_TYPE);
    for (const wxString& strType : AccountTypeItems(AccountTypeSpelling::Upper))
        m_pAccountType->Append(strType);

    auto* pHead = new wxFlexGridSizer(2, wxSize(8, 8));
    pHead->AddGrowableCol(1);
    pHead->Add(new wxStaticText(this, wxID_ANY, "Select Action Template :"), 0, wxALIGN_CENTER_VERTICAL);
    pHead->Add(m_pTemplates, 1, wxEXPAND);
    pHead->Add(m_pNameLabel, 0, wxALIGN_CENTER_VERTICAL);
    pHead->Add(m_pNameEdit, 1, wxEXPAND);
    pHead->Add(new wxStaticText(this, wxID_ANY, "Account Type :"), 0, wxALIGN_CENTER_VERTICAL);
    pHead->Add(m_pAccountType, 1, wxEXPAND);

    auto* pActions = new wxFlexGridSizer(4, wxSize(8, 8));
    pActions->AddGrowableCol(3);
    for (size_t i = 0; i < 4; ++i)
    {
        const ActionControls& ids = kActionControls[i];
        m_pActionChecks[i] = new wxCheckBox(this, ids.m_nCheck, ids.m_pszLabel);
        // The validator filters typed characters down to digits; it is given no variable to
        // transfer to, so the texts are moved by hand.
        m_pDaysEdits[i] = new wxTextCtrl(this, ids.m_nDays, wxString(), wxDefaultPosition, wxSize(80, -1), 0,
                                         wxTextValidator(wxFILTER_DIGITS));
        m_pNotifyChecks[i] = new wxCheckBox(this, ids.m_nNotify, "Notify Administrator");
        pActions->Add(m_pActionChecks[i], 0, wxALIGN_CENTER_VERTICAL);
        pActions->Add(m_pDaysEdits[i], 0, wxALIGN_CENTER_VERTICAL);
        pActions->Add(new wxStaticText(this, wxID_ANY, "Day(s)"), 0, wxALIGN_CENTER_VERTICAL);
        pActions->Add(m_pNotifyChecks[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    // The move target on a row of its own under the actions, across the dialog: a distinguished
    // name is read whole, not in a column as wide as a days box. A name wider still shows whole in
    // its tooltip.
    m_pTargetEdit = new wxTextCtrl(this, IDC_ACTION_TARGET_OU, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxTE_READONLY);
    // The target is changed through Select OU and not by typing, so the box is made to look
    // read-only as well.
    LookReadOnly(*m_pTargetEdit);
    m_pSelectOU = new wxButton(this, IDC_ACTION_SELECT_OU, "Select OU");
    auto* pTarget = new wxBoxSizer(wxHORIZONTAL);
    pTarget->Add(new wxStaticText(this, wxID_ANY, "OU Name :"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 24);
    pTarget->Add(m_pTargetEdit, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    pTarget->Add(m_pSelectOU, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->AddStretchSpacer();
    auto* pSave = new wxButton(this, IDC_ACTION_SAVE, "OK");
    pSave->SetDefault();
    pButtons->Add(pSave);
    pButtons->Add(new wxButton(this, IDC_ACTION_CANCEL, "Cancel"), 0, wxLEFT, 8);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(MakeDialogHeaderBand(pHeading), 0, wxEXPAND);
    pTop->Add(pHead, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(pActions, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(pTarget, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 12);
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 12);
    SetSizer(pTop);
    SetMinSize(wxSize(560, -1));
    Fit();

    // Escape and the close box act as a press of Cancel and so go through OnCancel.
    SetEscapeId(IDC_ACTION_CANCEL);
    // No button is treated as the standard OK, which would close the dialog by itself;
    // SaveActionTemplate decides when to close.
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_INIT_DIALOG, &CActionSetting::OnInitDialog, this);
    Bind(wxEVT_CHOICE, &CActionSetting::OnSelchangeTemplate, this, IDC_ACTION_TEMPLATES);
    // Only the action check boxes are bound, since a notify box does not change which controls are
    // enabled.
    for (const ActionControls& ids : kActionControls)
        Bind(wxEVT_CHECKBOX, &CActionSetting::OnActionCheck, this, ids.m_nCheck);
    Bind(wxEVT_BUTTON, &CActionSetting::OnSelectOU, this, IDC_ACTION_SELECT_OU);
    Bind(wxEVT_BUTTON, &CActionSetting::SaveActionTemplate, this, IDC_ACTION_SAVE);
    Bind(wxEVT_BUTTON, &CActionSetting::OnCancel, this, IDC_ACTION_CANCEL);
    Bind(wxEVT_PAINT, &CActionSetting::OnPaint, this);
}

void CActionSetting::OnInitDialog(wxInitDialogEvent&)
{
    // The members are shown first, and ShowSelectedTemplate at the end overwrites them. For the
    // new entry it replaces them all; for an existing template, the rows of actions that are not
    // chosen keep these values.
    ShowTarget(m_strMoveTargetOU);
    const wxString* days[4] = {&m_strSetRandPassDays, &m_strDisAccDays, &m_strMoveOUsDays, &m_strDelAccDays};
    for (size_t i = 0; i < 4; ++i)
    {
        m_pDaysEdits[i]->ChangeValue(*days[i]);
        m_pDaysEdits[i]->SetMaxLength(kDaysLimit);
    }
    m_pNameEdit->ChangeValue(m_strTemplateName);

    m_lstTemplates = LoadActionTemplateFiles(m_strDomainFolder);
    m_pTemplates->Clear();
    m_pTemplates->Append(ACTION_TEMPLATE_NEW_ENTRY);
    for (const ListedActionTemplate& listed : m_lstTemplates)
        m_pTemplates->Append(listed.m_strName);
    // The search ignores case. A name that is not in the list gives wxNOT_FOUND, which leaves
    // nothing selected.
    if (m_bSelectTemplate)
        m_pTemplates->SetSelection(m_pTemplates->FindString(m_strSelectedTemplate, false));
    else
    {
        m_pTemplates->SetStringSelection(ACTION_TEMPLATE_NEW_ENTRY);
        m_pAccountType->SetSelection(0);
    }
    // Setting the selection in code raises no choice event, so the fields have to be filled by an
    // explicit call.
    ShowSelectedTemplate();
}

void CActionSetting::OnSelchangeTemplate(wxCommandEvent&)
{
    ShowSelectedTemplate();
}

// Fills the fields from the selected list entry. The name box is shown only for the new entry,
// because an existing template keeps its name. A selection that matches no loaded template changes
// no values, but the enabling rule still runs.
void CActionSetting::ShowSelectedTemplate()
{
    const wxString strText = m_pTemplates->GetStringSelection();
    const bool bNew = IsNewEntry(strText);
    m_pNameEdit->Show(bNew);
    m_pNameLabel->Show(bNew);
    if (bNew)
    {
        // A new template starts from the first account type, no ticked action, the default days
        // and no target.
        m_pAccountType->SetSelection(0);
        for (size_t i = 0; i < 4; ++i)
        {
            m_pActionChecks[i]->SetValue(false);
            m_pNotifyChecks[i]->SetValue(false);
            m_pDaysEdits[i]->ChangeValue(ACTION_NEW_TEMPLATE_DAYS[i]);
        }
        ShowTarget(wxString());
    }
    for (const ListedActionTemplate& listed : m_lstTemplates)
    {
        // The built-in template is passed over even when its name is selected, so its values are
        // not shown for editing.
        if (listed.m_strName.CmpNoCase(strText) != 0 || listed.m_strName.CmpNoCase(DEFAULT_ACTION_TEMPLATE) == 0)
            continue;
        const ActionTemplate& t = listed.m_template;
        // A stored account type that is not among the choices leaves the box without a selection.
        m_pAccountType->SetSelection(m_pAccountType->FindString(t.m_strAccountType, false));
        for (size_t i = 0; i < 4; ++i)
        {
            const ActionFields& fields = kActionFields[i];
            // Anything other than the action's own yes text, compared without case, counts as not
            // chosen. A template that only disables accounts, after 30 days, thus ticks row 1 and
            // puts 30 there, while rows 0, 2 and 3 are just unticked.
            const bool bChosen = (t.*fields.m_flag).CmpNoCase(fields.m_strYes) == 0;
            m_pActionChecks[i]->SetValue(bChosen);
            if (!bChosen)
                continue; // its days, notify and unit keep what they showed
            m_pDaysEdits[i]->ChangeValue(t.*fields.m_days);
            // Only the exact text "1" ticks the box; ReadEntries writes "1" or "0" back.
            m_pNotifyChecks[i]->SetValue(t.*fields.m_notify == "1");
            if (i == kMove)
                ShowTarget(t.m_strMoveTargetOU);
        }
        break;
    }
    // Must come after the ticks are set, as it reads them from the check boxes.
    ApplyEnablingRule();
    // Showing or hiding the name row changes the space needed, so the sizers are run again.
    Layout();
}

// Lets a row's days and notify controls be used only while its action is ticked; the move row also
// governs the target box and its button. Disabling does not clear a value, so ticking the action
// again brings it back.
void CActionSetting::ApplyEnablingRule()
{
    for (size_t i = 0; i < 4; ++i)
    {
        const bool bOn = m_pActionChecks[i]->GetValue();
        m_pDaysEdits[i]->Enable(bOn);
        m_pNotifyChecks[i]->Enable(bOn);
        if (i == kMove)
        {
            m_pTargetEdit->Enable(bOn);
            m_pSelectOU->Enable(bOn);
        }
    }
}

void CActionSetting::OnActionCheck(wxCommandEvent&)
{
    ApplyEnablingRule();
}

void CActionSetting::OnSelectOU(wxCommandEvent&)
{
    CSelOUs picker(this);
    picker.SetDomain(m_strDomainFolder, m_strDomain);
    // The picker starts from the current target, and leaving it without OK keeps that target.
    picker.selectedOUDN = m_pTargetEdit->GetValue();
    if (RunUnitPicker(picker) == wxID_OK)
        ShowTarget(picker.selectedOUDN);
}

void CActionSetting::ShowTarget(const wxString& strDN)
{
    m_pTargetEdit->ChangeValue(strDN);
    // The tooltip is removed for an empty target so that the previous name does not linger on an
    // empty box.
    if (strDN.empty())
        m_pTargetEdit->UnsetToolTip();
    else
        m_pTargetEdit->SetToolTip(strDN);
}

// The only place the picker is run; being virtual, it lets a derived class supply the result
// without showing the dialog.
int CActionSetting::RunUnitPicker(CSelOUs& picker)
{
    return picker.ShowModal();
}

// Collects the controls into a template without checking them. Days, notify flags and target are
// read for unticked actions too, so their values reach the check and the file along with the no
// text.
ActionTemplate CActionSetting::ReadEntries() const
{
    ActionTemplate t;
    t.m_strAccountType = m_pAccountType->GetStringSelection();
    for (size_t i = 0; i < 4; ++i)
    {
        const ActionFields& fields = kActionFields[i];
        t.*fields.m_flag = m_pActionChecks[i]->GetValue() ? fields.m_strYes : fields.m_strNo;
        t.*fields.m_days = m_pDaysEdits[i]->GetValue();
        t.*fields.m_notify = m_pNotifyChecks[i]->GetValue() ? "1" : "0";
    }
    t.m_strMoveTargetOU = m_pTargetEdit->GetValue();
    return t;
}

// Turns the field named by a failed check into its control. The day cases follow the row order of
// the tables; Unchanged gives null, and the caller then leaves the focus where it is.
wxWindow* CActionSetting::FocusWindow(ActionTemplateFocus focus) const
{
    switch (focus)
    {
    case ActionTemplateFocus::SetRandPassDays:
        return m_pDaysEdits[0];
    case ActionTemplateFocus::DisAccDays:
        return m_pDaysEdits[1];
    case ActionTemplateFocus::MoveOUsDays:
        return m_pDaysEdits[2];
    case ActionTemplateFocus::SelectOU:
        return m_pSelectOU;
    case ActionTemplateFocus::DelAccDays:
        return m_pDaysEdits[3];
    case ActionTemplateFocus::Unchanged:
        break;
    }
    return nullptr;
}

void CActionSetting::SaveActionTemplate(wxCommandEvent&)
{
    const ActionTemplate entries = ReadEntries();
    // The public members are set before the check, so they hold the last entries tried even if
    // saving fails and the user then cancels. Callers should rely on them only after wxID_OK.
    m_strAccountType = entries.m_strAccountType;
    m_strSetRandPassDays = entries.m_strSetRandPassDays;
    m_strDisAccDays = entries.m_strDisAccDays;
    m_strMoveOUsDays = entries.m_strMoveOUsDays;
    m_strDelAccDays = entries.m_strDelAccDays;
    m_strMoveTargetOU = entries.m_strMoveTargetOU;
    m_strSelectedTemplate = m_pTemplates->GetStringSelection();
    const bool bNew = IsNewEntry(m_strSelectedTemplate);
    // An existing template is saved under its file's own name.
    m_strTemplateName = bNew ? CleanTemplateName(m_pNameEdit->GetValue()) : m_strSelectedTemplate;

    // The check is told whether the name is new and where the templates are kept, and it must pass
    // before anything is written.
    const ActionTemplateCheck check =
        CheckActionTemplate(m_strTemplateName, bNew, entries, ActionTemplateFolder(m_strDomainFolder));
    if (!check)
    {
        TqbMessageBox(check.m_strMessage, wxOK, this);
        if (wxWindow* pFocus = FocusWindow(check.m_focus))
            pFocus->SetFocus();
        return;
    }
    const FileResult written =
        WriteActionTemplateFile(ActionTemplateFilePath(m_strDomainFolder, m_strTemplateName), entries);
    // A failed write keeps the dialog open with its entries, so the user can try again or cancel.
    if (!written)
    {
        TqbMessageBox(MSG_ACTION_FILE_NOT_WRITTEN + "\n" + ShownLine(written.m_strError), wxOK, this);
        return;
    }
    EndModal(wxID_OK);
}

void CActionSetting::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void CActionSetting::OnPaint(wxPaintEvent&)
{
    PaintDialogHeader(*this);
}
