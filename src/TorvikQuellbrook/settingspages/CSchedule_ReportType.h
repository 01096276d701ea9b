#pragma once
#include <vector>

#include "TorvikQuellbrook/controls/CPropertyPageExGen.h"

class CScheduledReportSheet;
struct ReportSelection;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticBoxSizer;
class wxTextCtrl;

// Control ids of the report selection page.
constexpr int IDC_SRT_FAMILY = 1375;
constexpr int IDC_SRT_OU_LABEL = 1226;
constexpr int IDC_SRT_OU_TEXT = 1140;
constexpr int IDC_SRT_SELECT_OUS = 1141;
constexpr int IDC_SRT_ACTION_PERIOD_LABEL = 1377;
constexpr int IDC_SRT_ACTION_PERIOD = 1376;
constexpr int IDC_SRT_ACTION_DAYS = 1378;
constexpr int IDC_SRT_ACTION_DAYS_LABEL = 1379;
constexpr int IDC_SRT_INACTIVE = 1072;
constexpr int IDC_SRT_INACTIVE_TYPE = 1324;
constexpr int IDC_SRT_INACTIVE_PERIOD = 1074;
constexpr int IDC_SRT_INACTIVE_DAYS = 1225;
constexpr int IDC_SRT_INACTIVE_DAYS_LABEL = 1228;
constexpr int IDC_SRT_REAL_LAST_LOGON = 1071;
constexpr int IDC_SRT_REAL_LAST_LOGON_TYPE = 1323;
constexpr int IDC_SRT_REAL_LAST_LOGON_PERIOD = 1075;
constexpr int IDC_SRT_REAL_LAST_LOGON_DAYS = 1224;
constexpr int IDC_SRT_REAL_LAST_LOGON_DAYS_LABEL = 1227;
constexpr int IDC_SRT_NEVER_LOGGED_ON = 1070;
constexpr int IDC_SRT_NEVER_LOGGED_ON_TYPE = 1280;
constexpr int IDC_SRT_ALL_ACTION = 1357;
constexpr int IDC_SRT_ALL_ACTION_TYPE = 1362;
constexpr int IDC_SRT_SET_PASSWORD = 1358;
constexpr int IDC_SRT_DISABLED = 1359;
constexpr int IDC_SRT_DISABLED_TYPE = 1364;
constexpr int IDC_SRT_MOVED = 1360;
constexpr int IDC_SRT_MOVED_TYPE = 1365;
constexpr int IDC_SRT_DELETED = 1361;
constexpr int IDC_SRT_DELETED_TYPE = 1366;
constexpr int IDC_SRT_DONT_SEND_BLANK = 1339;

/// Page 1 of the schedule wizard: the report family, its reports with their period and account
/// type, the units (account reports) and the blank-report choice. Shows the report the sheet
/// presets, or the stored schedule when modifying; Next checks the choice and stores it in the
/// sheet. Every report's controls, ids, stored value and read value come from one table.
class CSchedule_ReportType : public CPropertyPageExGen
{
public:
    explicit CSchedule_ReportType(CScheduledReportSheet* pSheet);

private:
    struct ReportLine;
    /// The page's reports in the order of its rows: the one place that says what each report has.
    static const ReportLine REPORT_LINES[];
    /// One report's controls, made from its line; a control the report has not is null.
    struct ReportControls
    {
        const ReportLine* pLine = nullptr;
        wxCheckBox* pCheck = nullptr;
        wxChoice* pType = nullptr;
        wxChoice* pPeriod = nullptr;
        wxTextCtrl* pDays = nullptr;
        wxWindow* pDaysLabel = nullptr;
    };

    /// The fields in rows, the report and filter boxes under them.
    void LayOutRows(wxWindow* pFamilyLabel, wxStaticBoxSizer* pReportBox, wxStaticBoxSizer* pFilterBox);
    /// A least size that holds either family with its day fields shown, so that showing them later
    /// cuts nothing.
    void KeepRoomForBothFamilies();
    void BindHandlers();
    void OnInitDialog();
    /// A new schedule's choices: the account family, no report, each list at its first choice.
    void FillNew();
    /// The stored schedule's reports of the family and their periods and types.
    void FillStored(bool bAction);
    /// The sheet's preset report ticked with its period and type, no other report of the family to
    /// be added.
    void FillPreset(bool bAction);
    void ReadSelection(ReportSelection& selection) const;

    void OnPageChanged(wxWizardEvent& event);
    void OnPageChanging(wxWizardEvent& event);
    void OnReportTypeChange(wxCommandEvent& event);
    void OnPeriodChange(wxCommandEvent& event);
    void OnSelectOUs(wxCommandEvent& event);
    /// Whether the family list shows the action reports.
    bool IsActionFamilyShown() const;
    void ShowFamily();
    /// Shows the controls of one family and hides the other's, the day fields left as they are.
    void ShowFamilyControls(bool bAccount);
    /// Shows or hides the day fields of the reports that have a period of their own.
    void ShowOwnDays(bool bShow);
    /// Enables the type and period of each of the family's reports while it is ticked, and shows the
    /// day fields of a custom period the page shows.
    void UpdateReportControls(bool bAction);

    CScheduledReportSheet* m_pSheet;
    bool m_bInitialised = false;

    wxChoice* m_pFamily = nullptr;
    wxWindow* m_pOULabel = nullptr;
    wxTextCtrl* m_pOUText = nullptr;
    wxButton* m_pSelectOUs = nullptr;
    wxWindow* m_pActionPeriodLabel = nullptr;
    wxChoice* m_pActionPeriod = nullptr;
    wxTextCtrl* m_pActionDays = nullptr;
    wxWindow* m_pActionDaysLabel = nullptr;
    /// In the order of the page's rows.
    std::vector<ReportControls> m_reports;
    wxCheckBox* m_pDontSendBlank = nullptr;
};
