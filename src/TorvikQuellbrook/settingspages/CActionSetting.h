#pragma once
#include <vector>

#include <wx/dialog.h>

#include "core/settings/ActionTemplateCheck.h"
#include "TorvikQuellbrook/controls/DialogFit.h"

class CSelOUs;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Control ids of the action template dialog.
constexpr int IDC_ACTION_HEADING = 1394;
constexpr int IDC_ACTION_TEMPLATES = 1331;
constexpr int IDC_ACTION_NAME = 1333;
constexpr int IDC_ACTION_NAME_LABEL = 1332;
constexpr int IDC_ACTION_ACCOUNT_TYPE = 1280;
constexpr int IDC_ACTION_SETRANDPASS = 1282;
constexpr int IDC_ACTION_DISACC = 1283;
constexpr int IDC_ACTION_MOVEOUS = 1284;
constexpr int IDC_ACTION_DELACC = 1285;
constexpr int IDC_ACTION_SETRANDPASS_NOTIFY = 1286;
constexpr int IDC_ACTION_DISACC_NOTIFY = 1287;
constexpr int IDC_ACTION_MOVEOUS_NOTIFY = 1289;
constexpr int IDC_ACTION_DELACC_NOTIFY = 1290;
constexpr int IDC_ACTION_SETRANDPASS_DAYS = 1197;
constexpr int IDC_ACTION_DISACC_DAYS = 1199;
constexpr int IDC_ACTION_MOVEOUS_DAYS = 1200;
constexpr int IDC_ACTION_DELACC_DAYS = 1201;
constexpr int IDC_ACTION_TARGET_OU = 1288;
constexpr int IDC_ACTION_SELECT_OU = 1291;
constexpr int IDC_ACTION_SAVE = 1;
constexpr int IDC_ACTION_CANCEL = 2;

inline const wxString ACTION_DIALOG_CAPTION = "Action Settings";

/// "Action Settings": creates an action template of the domain or changes one, the built-in
/// template never among them. OK checks the entries and writes the template's file whole.
class CActionSetting : public FittedDialog<wxDialog>
{
public:
    /// strDomainFolder and strDomain: the domain whose templates these are.
    CActionSetting(wxWindow* pParent, const wxString& strDomainFolder, const wxString& strDomain);
    CActionSetting(const CActionSetting&) = delete;
    CActionSetting& operator=(const CActionSetting&) = delete;

    // The edits' texts; the days hold "50", "60", "75" and "120" until the dialog shows a template.
    wxString m_strMoveTargetOU;
    wxString m_strSetRandPassDays;
    wxString m_strDisAccDays;
    wxString m_strMoveOUsDays;
    wxString m_strDelAccDays;
    wxString m_strAccountType;

    /// Set with m_strSelectedTemplate before ShowModal to open on that template instead of "<New>".
    bool m_bSelectTemplate = false;
    /// After wxID_OK: the name the template was saved under.
    wxString m_strTemplateName;
    /// In: the template to open on; after wxID_OK: the template list's text when it was saved.
    wxString m_strSelectedTemplate;

    /// The domain's templates as the dialog loaded them.

protected:
    /// Runs the unit picker "Select OU" filled.
    virtual int RunUnitPicker(CSelOUs& picker);

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnSelchangeTemplate(wxCommandEvent& event);
    void OnActionCheck(wxCommandEvent& event);
    void OnSelectOU(wxCommandEvent& event);
    /// Shows the move target in its box and, whole, in the box's tooltip.
    void ShowTarget(const wxString& strDN);
    void SaveActionTemplate(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    void ShowSelectedTemplate();
    void ApplyEnablingRule();
    ActionTemplate ReadEntries() const;
    wxWindow* FocusWindow(ActionTemplateFocus focus) const;

    wxString m_strDomainFolder;
    wxString m_strDomain;
    std::vector<ListedActionTemplate> m_lstTemplates;

    wxChoice* m_pTemplates = nullptr;
    wxTextCtrl* m_pNameEdit = nullptr;
    wxStaticText* m_pNameLabel = nullptr;
    wxChoice* m_pAccountType = nullptr;
    /// In the order set random password, disable, move, delete.
    wxCheckBox* m_pActionChecks[4] = {};
    wxCheckBox* m_pNotifyChecks[4] = {};
    wxTextCtrl* m_pDaysEdits[4] = {};
    wxTextCtrl* m_pTargetEdit = nullptr;
    wxButton* m_pSelectOU = nullptr;
};
