// The alert page's template lists: adding, changing and removing the alert mail and action
// templates they offer.
#include "TorvikQuellbrook/settingspages/CDomainNotification.h"

#include <wx/button.h>
#include <wx/choice.h>

#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/settingspages/CActionSetting.h"
#include "TorvikQuellbrook/settingspages/CTemplateAdd_Modify.h"
#include "core/settings/AlertSettingsCheck.h"
#include "core/settings/AlertTemplateFile.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/TemplateNameCheck.h"
#include "platform/files/FileIo.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// Compared without regard to case, so a name that differs from a built-in one only in its capitals
// is still refused by both the modify and the remove handler.
bool IsBuiltInEmailTemplate(const wxString& strName)
{
    return strName.CmpNoCase(DEFAULT_EMAIL_TEMPLATE1) == 0 || strName.CmpNoCase(DEFAULT_EMAIL_TEMPLATE2) == 0;
}

// The same case-blind rule as for the mail templates, but with a single built-in name.
bool IsBuiltInActionTemplate(const wxString& strName)
{
    return strName.CmpNoCase(DEFAULT_ACTION_TEMPLATE) == 0;
}
}

// Only an OK from the dialog changes the page: the list is rebuilt first so that it can contain
// the new name, then that name is selected and Apply is enabled. Cancel leaves the list, the
// selection and Apply as they were.
void CDomainNotification::AddEmailTemplate(wxCommandEvent&)
{
    CTemplateAdd_Modify dialog(this, m_strDomainFolder);
    if (RunTemplateDialog(dialog) == wxID_OK)
    {
        ListEmailTemplates();
        // The false makes the search ignore case, so the entry is found even if the list shows the
        // name in other capitals than the dialog returned.
        m_pEmailTemplates->SetSelection(m_pEmailTemplates->FindString(dialog.m_strName, false));
        EnableApply(true);
    }
    Refresh();
    SetFocus();
}

// Refuses a built-in template before any file is looked up. Otherwise it resolves the listed name
// to a file, reads that file's column line and hands both to the dialog in modify mode.
void CDomainNotification::ModifyEmailTemplate(wxCommandEvent&)
{
    wxString strName = m_pEmailTemplates->GetStringSelection();
    strName.Trim(true).Trim(false);
    if (IsBuiltInEmailTemplate(strName))
    {
        TqbMessageBox(MSG_EMAIL_TEMPLATE_NOT_MODIFIABLE, wxOK, this);
        m_pEmailTemplates->SetFocus();
        return;
    }
    wxString strColumnLine;
    const wxString strFile = FindTemplateFile(AlertTemplateFolder(m_strDomainFolder), strName);
    // A template that cannot be read is edited from no columns.
    if (!strFile.empty())
        strColumnLine = ReadAlertTemplateFile(AlertTemplateFilePath(m_strDomainFolder, strFile)).m_value.m_strColumnLine;

    CTemplateAdd_Modify dialog(this, m_strDomainFolder);
    dialog.m_bModify = true;
    // The name of the file that was found takes precedence over the listed name, which serves only
    // when the lookup found none.
    dialog.m_strName = strFile.empty() ? strName : strFile;
    dialog.m_strColumnLine = strColumnLine;
    (void)RunTemplateDialog(dialog);
    EnableApply(true);
    Refresh();
    SetFocus();
}

// Only Free permits the removal. Unknown refuses just as InUse does, because deleting a template
// that the applied settings may name cannot be undone here.
bool CDomainNotification::MayRemoveTemplate(const wxString& strName, bool bActionTemplate, wxWindow* pList)
{
    switch (AlertTemplateUse(m_strDomainFolder, strName, bActionTemplate))
    {
    case TemplateUse::Free:
        return true;
    case TemplateUse::InUse:
        TqbMessageBox(bActionTemplate ? MSG_ACTION_TEMPLATE_IN_USE : MSG_EMAIL_TEMPLATE_IN_USE, wxOK, this);
        break;
    case TemplateUse::Unknown:
        TqbMessageBox(MSG_TEMPLATE_USE_UNKNOWN, wxOK, this);
        break;
    }
    // Reached by both refusals: the focus goes back to the list so that another template can be
    // chosen.
    pList->SetFocus();
    return false;
}

void CDomainNotification::RemoveEmailTemplate(wxCommandEvent&)
{
    RemoveTemplate(false);
}

// Shared by both remove buttons; the flag picks the list, the messages, the folder and the list to
// rebuild. The checks run in a fixed order: built-in name, use by the applied settings, then the
// question. The user is therefore asked only about a template that may really go.
void CDomainNotification::RemoveTemplate(bool bActionTemplate)
{
    wxChoice* pList = bActionTemplate ? m_pActionTemplates : m_pEmailTemplates;
    const wxString strName = pList->GetStringSelection();
    if (bActionTemplate ? IsBuiltInActionTemplate(strName) : IsBuiltInEmailTemplate(strName))
    {
        TqbMessageBox(bActionTemplate ? MSG_ACTION_TEMPLATE_NOT_DELETABLE : MSG_EMAIL_TEMPLATE_NOT_DELETABLE, wxOK,
                      this);
        pList->SetFocus();
        return;
    }
    if (!MayRemoveTemplate(strName, bActionTemplate, pList))
        return;
    const wxString& strQuestion = bActionTemplate ? MSG_REMOVE_ACTION_TEMPLATE : MSG_REMOVE_EMAIL_TEMPLATE;
    if (TqbMessageBox(strQuestion, wxYES_NO | wxICON_QUESTION, this) == wxID_YES)
    {
        const wxString strFolder =
            bActionTemplate ? ActionTemplateFolder(m_strDomainFolder) : AlertTemplateFolder(m_strDomainFolder);
        // An empty result means that no file matches the name; nothing is deleted then, but the
        // list is still rebuilt below.
        const wxString strFile = FindTemplateFile(strFolder, strName);
        // Listed names are file names of that folder, so the path stays inside it.
        if (!strFile.empty() && !RemoveFile(FolderPiecesPath(strFolder, {strFile})))
            TqbMessageBox(MSG_TEMPLATE_NOT_REMOVED, wxOK, this);
        if (bActionTemplate)
        {
            // As the mail templates do: the list never stays without a choice.
            ListActionTemplates();
            if (m_pActionTemplates->GetCount() > 0)
                m_pActionTemplates->SetSelection(0);
        }
        else
            ListEmailTemplates();
    }
    EnableApply(true);
    m_pApply->SetFocus();
}

// Called only after the action dialog was closed with OK. If the dialog's selected template is an
// existing one, that entry is selected again. If it is the new-entry text, the name typed in the
// dialog is added to the list and selected.
void CDomainNotification::AfterActionDialog(const CActionSetting& dialog)
{
    if (dialog.m_strSelectedTemplate.CmpNoCase(ACTION_TEMPLATE_NEW_ENTRY) != 0)
        m_pActionTemplates->SetSelection(m_pActionTemplates->FindString(dialog.m_strSelectedTemplate, false));
    else
    {
        // The array is extended first because the control is refilled from it; the two then hold
        // the same names in the same order.
        m_arrActionTemplates.push_back(dialog.m_strTemplateName);
        m_pActionTemplates->Clear();
        for (const wxString& strName : m_arrActionTemplates)
            m_pActionTemplates->Append(strName);
        m_pActionTemplates->SetSelection(m_pActionTemplates->FindString(dialog.m_strTemplateName, false));
        // The new name may be longer than those the list was sized for.
        KeepTemplateNamesWhole();
    }
    EnableApply(true);
}

void CDomainNotification::AddActionTemplate(wxCommandEvent&)
{
    CActionSetting dialog(this, m_strDomainFolder, m_strDomain);
    // False here and true in ModifyActionTemplate, which also names the template to start with;
    // this is how the one dialog class serves both buttons.
    dialog.m_bSelectTemplate = false;
    if (RunActionDialog(dialog) == wxID_OK)
        AfterActionDialog(dialog);
    Refresh();
    SetFocus();
}

// The built-in template is turned away before the dialog is created. For others, the result goes
// through AfterActionDialog, so a dialog that ends on the new-entry text adds a template from here
// too.
void CDomainNotification::ModifyActionTemplate(wxCommandEvent&)
{
    const wxString strName = m_pActionTemplates->GetStringSelection();
    if (IsBuiltInActionTemplate(strName))
    {
        TqbMessageBox(MSG_ACTION_TEMPLATE_NOT_MODIFIABLE, wxOK, this);
        m_pActionTemplates->SetFocus();
        return;
    }
    CActionSetting dialog(this, m_strDomainFolder, m_strDomain);
    dialog.m_strSelectedTemplate = strName;
    dialog.m_bSelectTemplate = true;
    if (RunActionDialog(dialog) == wxID_OK)
        AfterActionDialog(dialog);
    Refresh();
    SetFocus();
}

void CDomainNotification::RemoveActionTemplate(wxCommandEvent&)
{
    RemoveTemplate(true);
}
