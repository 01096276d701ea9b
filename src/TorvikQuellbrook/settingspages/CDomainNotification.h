#pragma once
#include <vector>

#include "core/settings/AlertSettingsCheck.h"
#include "TorvikQuellbrook/controls/CHostedPage.h"
#include "TorvikQuellbrook/settingspages/CSettingsPageWindow.h"

class CActionSetting;
class CEnumOUs;
class CSelUserforExclude;
class CTemplateAdd_Modify;
class wxButton;
class wxChoice;
class wxTextCtrl;

// Control ids of the alert configuration page.
constexpr int IDC_ALERT_DESCRIPTION = 1391;
constexpr int IDC_ALERT_UNITS = 1144;
constexpr int IDC_ALERT_SELECT_UNITS = 1136;
constexpr int IDC_ALERT_HOUR = 1006;
constexpr int IDC_ALERT_MINUTE = 1007;
constexpr int IDC_ALERT_DAYS = 1005;
constexpr int IDC_ALERT_EMAIL_TEMPLATES = 1011;
constexpr int IDC_ALERT_ADD_EMAIL_TEMPLATE = 1304;
constexpr int IDC_ALERT_REMOVE_EMAIL_TEMPLATE = 1305;
constexpr int IDC_ALERT_MODIFY_EMAIL_TEMPLATE = 1306;
constexpr int IDC_ALERT_ACTION_TEMPLATES = 1280;
constexpr int IDC_ALERT_ADD_ACTION_TEMPLATE = 1308;
constexpr int IDC_ALERT_REMOVE_ACTION_TEMPLATE = 1309;
constexpr int IDC_ALERT_MODIFY_ACTION_TEMPLATE = 1310;
constexpr int IDC_ALERT_EXCLUDED = 1316;
constexpr int IDC_ALERT_SELECT_EXCLUDED = 1314;
constexpr int IDC_ALERT_ADMIN_EMAIL = 1008;
constexpr int IDC_ALERT_ADDRESS_HINT = 1299;
constexpr int IDC_ALERT_APPLY = 1016;

inline const wxString MSG_EMAIL_TEMPLATE_NOT_MODIFIABLE = "Default email template cannot be modified.";
inline const wxString MSG_EMAIL_TEMPLATE_NOT_DELETABLE = "Default email template cannot be deleted.";
inline const wxString MSG_EMAIL_TEMPLATE_IN_USE =
    "You can not delete selected template because it is being used in applied settings. Please apply another "
    "template then delete this template.";
inline const wxString MSG_REMOVE_EMAIL_TEMPLATE = "Do you want to remove selected template?";
inline const wxString MSG_ACTION_TEMPLATE_NOT_MODIFIABLE = "Default action template cannot be modified.";
inline const wxString MSG_ACTION_TEMPLATE_NOT_DELETABLE = "Default action template cannot be deleted.";
inline const wxString MSG_ACTION_TEMPLATE_IN_USE =
    "You can not delete selected action template because it is being used in applied settings. Please apply "
    "another action template then delete this template.";
inline const wxString MSG_REMOVE_ACTION_TEMPLATE = "Do you want to remove selected action template ?";
/// A removal refused because the applied settings could not be read to tell whether they use it.
inline const wxString MSG_TEMPLATE_USE_UNKNOWN =
    "The applied alert settings could not be read, so the selected template may be in use. It was not deleted.";
inline const wxString MSG_TEMPLATE_NOT_REMOVED = "The selected template could not be deleted.";

/// "Alert Configuration": the time, inactivity period, units, alert mail and action templates,
/// exclusions and administrator addresses of a domain's alert. Apply checks them and writes the
/// domain's alert settings file; the template buttons add, change and remove templates, the
/// built-in ones and those the applied settings name excepted. Lower than its content, the page
/// scrolls up and down rather than squeeze Apply to nothing.
class CDomainNotification : public CSettingsPageWindow, public CHostedPage
{
public:
    /// strDomainFolder and strDomain: the domain this page belongs to.
    CDomainNotification(wxWindow* pParent, const wxString& strDomainFolder, const wxString& strDomain);
    CDomainNotification(const CDomainNotification&) = delete;
    CDomainNotification& operator=(const CDomainNotification&) = delete;

    /// Shows the settings file as stored, or the defaults when there is none.
    void RefreshPage();

    /// The unit selection: "All" or the chosen units' names joined with ";", with their units.
    const UnitChoice& GetUnits() const { return m_units; }

    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override { RefreshPage(); }
    /// One line up or down; nothing when the page is tall enough to show all of it.
    void ForwardMouseWheel(wxMouseEvent& event) override;

protected:
    // The dialogs the page opens, each filled by the page; their results.
    virtual int RunUnitPicker(CEnumOUs& picker);
    virtual int RunExclusionPicker(CSelUserforExclude& picker);
    virtual int RunTemplateDialog(CTemplateAdd_Modify& dialog);
    virtual int RunActionDialog(CActionSetting& dialog);

private:
    void SaveAlertSettings(wxCommandEvent& event);
    void OnSelectOUs(wxCommandEvent& event);
    void OnSelectExcludedAccounts(wxCommandEvent& event);
    void AddEmailTemplate(wxCommandEvent& event);
    void ModifyEmailTemplate(wxCommandEvent& event);
    void RemoveEmailTemplate(wxCommandEvent& event);
    void AddActionTemplate(wxCommandEvent& event);
    void ModifyActionTemplate(wxCommandEvent& event);
    void RemoveActionTemplate(wxCommandEvent& event);
    void OnTimeChanged(wxCommandEvent& event);
    void OnEditChanged(wxCommandEvent& event);
    void OnTemplateChanged(wxCommandEvent& event);
    /// Each template list at least as wide as its longest name.
    void KeepTemplateNamesWhole();

    void ListEmailTemplates();
    void ListActionTemplates();
    /// Reads the file into the values (not the controls); false when it could not be read.
    bool LoadAlertSettings();
    void ShowValues();
    void ShowDefaults();
    void ShowSelectedOUs();
    void AfterActionDialog(const CActionSetting& dialog);
    /// Removes the selected alert mail or action template unless it is built-in or may be in use.
    void RemoveTemplate(bool bActionTemplate);
    /// Whether the applied settings let the template go; a refusal has been shown.
    bool MayRemoveTemplate(const wxString& strName, bool bActionTemplate, wxWindow* pList);
    void EnableApply(bool bEnable);
    /// The description, the fields, their buttons and Apply; the labels and the template lists' icon
    /// buttons come with the layout, after them.
    void CreateFields();
    /// The labels, the rows of the fields and their buttons, and Apply, in one sizer.
    void LayOutFields();
    void BindHandlers();

    wxString m_strDomainFolder;
    wxString m_strDomain;

    // The values as the file holds them or the page last read them from its controls.
    wxString m_strEmailTemplate;
    wxString m_strAdminEmail;
    wxString m_strInactiveDays;
    wxString m_strAlertHour;
    wxString m_strAlertMinute;
    wxString m_strExcludedAccounts; ///< one per line, as the field shows them
    wxString m_strActionTemplate;
    /// The unit selection; its lists hold the chosen units exactly while its text is not "All".
    UnitChoice m_units;
    std::vector<wxString> m_arrActionTemplates;

    wxTextCtrl* m_pUnits = nullptr;
    wxChoice* m_pHour = nullptr;
    wxChoice* m_pMinute = nullptr;
    wxTextCtrl* m_pDays = nullptr;
    wxChoice* m_pEmailTemplates = nullptr;
    wxChoice* m_pActionTemplates = nullptr;
    wxTextCtrl* m_pExcluded = nullptr;
    wxButton* m_pSelectExcluded = nullptr;
    wxTextCtrl* m_pAdminEmail = nullptr;
    wxButton* m_pApply = nullptr;
};
