#pragma once
#include "TorvikQuellbrook/controls/CPropertyPageExGen.h"

class CRecurrenceDialog;
class CScheduledReportSheet;
class wxCheckBox;
class wxListCtrl;
class wxTextCtrl;

// Control ids of the recurrence page.
constexpr int IDC_SAM_NAME = 1075;
constexpr int IDC_SAM_DESCRIPTION = 1076;
constexpr int IDC_SAM_DAILY = 1077;
constexpr int IDC_SAM_WEEKLY = 1079;
constexpr int IDC_SAM_MONTHLY = 1078;
constexpr int IDC_SAM_LIST = 1080;
constexpr int IDC_SAM_MODIFY = 1220;
constexpr int IDC_SAM_REMOVE = 1149;
constexpr int IDC_SAM_CSV = 1083;
constexpr int IDC_SAM_PDF = 1081;
constexpr int IDC_SAM_HTML = 1084;

inline const wxString MSG_SELECT_SCHEDULE_TO_REMOVE = "Please select schedule you want to remove.";
inline const wxString MSG_SELECT_SCHEDULE_TO_MODIFY = "Please select schedule you want to modify.";
inline const wxString MSG_REMOVE_SCHEDULE = "Do you want to remove selected schedule?";

/// Page 2 of the schedule wizard, "Schedule Reports": the schedule's name and description, its
/// recurrences (added and edited in the daily, weekly and monthly dialogs) and its report formats.
/// The list is the only store of the recurrences while the page is open; Next checks the page and
/// stores one schedule entry per row, top down, in the sheet.
class CScheduleAdd_Modify : public CPropertyPageExGen
{
public:
    explicit CScheduleAdd_Modify(CScheduledReportSheet* pSheet);

    wxListCtrl* m_pList = nullptr;

private:
    void OnInitDialog();
    void OnPageChanged(wxWizardEvent& event);
    void OnPageChanging(wxWizardEvent& event);
    void AddDailySchedule(wxCommandEvent& event);
    void AddWeeklySchedule(wxCommandEvent& event);
    void AddMonthlySchedule(wxCommandEvent& event);
    void RemoveScheduleRow(wxCommandEvent& event);
    void ModifyScheduleRow(wxCommandEvent& event);

    /// The first selected row, or -1.
    long FirstSelectedRow() const;
    /// Puts a row at nRow (appended when -1) or sets it anew.
    void SetRow(long nRow, bool bInsert, const wxString& strType, const wxString& strSentence);
    /// The added-row sentence of a dialog's result.
    static wxString SentenceOf(const wxString& strType, const CRecurrenceDialog& dialog, const wxString& strDays,
                               const wxString& strMonths);

    CScheduledReportSheet* m_pSheet;
    bool m_bInitialised = false;
    wxTextCtrl* m_pName = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxCheckBox* m_pCSV = nullptr;
    wxCheckBox* m_pPDF = nullptr;
    wxCheckBox* m_pHTML = nullptr;
};
