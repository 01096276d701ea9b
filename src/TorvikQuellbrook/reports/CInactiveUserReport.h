#pragma once
#include <wx/panel.h>

#include "TorvikQuellbrook/directory/UnitChoice.h"
#include "TorvikQuellbrook/reports/InactiveAccountsSearch.h"
#include "TorvikQuellbrook/shell/CHostedPage.h"
#include "TorvikQuellbrook/shell/CReportWorker.h"

class CBCGPReportCtrlEx1;
class CEnumOUs;
class CLabel;
class CPrivateMessageEvent;
class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Control ids of the inactive accounts page.
constexpr int IDC_INACTIVE_HEADER = 1139;
constexpr int IDC_INACTIVE_WARNING = 1226;
constexpr int IDC_INACTIVE_UNITS = 1140;
constexpr int IDC_INACTIVE_SELECT_OUS = 1141;
constexpr int IDC_INACTIVE_GENERATE = 1164;
constexpr int IDC_INACTIVE_ACCOUNT_TYPE = 1280;
constexpr int IDC_INACTIVE_PERIOD = 1142;
constexpr int IDC_INACTIVE_DAYS = 1005;
constexpr int IDC_INACTIVE_DAYS_LABEL = 1221;
constexpr int IDC_INACTIVE_GENERATED_ON = 1385;
constexpr int IDC_INACTIVE_COUNT = 1232;
constexpr int IDC_INACTIVE_SAVE = 1408;
constexpr int IDC_INACTIVE_EMAIL = 1409;
constexpr int IDC_INACTIVE_SCHEDULE = 1143;
// The grid takes an id of wxWidgets: 544448 is beyond the range of window ids here.

inline const wxString MSG_NOTHING_TO_SAVE = "There are no accounts to save.";
inline const wxString MSG_NOTHING_TO_EMAIL = "There are no accounts to email.";
inline const wxString MSG_REPORT_SAVED = "Report saved successfully.";
inline const wxString MSG_REPORT_SENT = "Report send successfully.";
inline const wxString MSG_ENTER_SCHEDULE_DAYS = "Plese enter the no. of days.";
inline const wxString MSG_REPORT_NOT_SAVED = "The report could not be saved:\n";

/// "Inactive Accounts": the accounts of the tab's domain, or of chosen units, that have not logged
/// on during a period and are at least that old. Generate searches in a worker with the busy
/// dialog; Save writes the grid as CSV, HTML or PDF; E-mail mails it; Schedule opens the schedule
/// wizard on this report. The filters and the values of
/// the last search stay while the tab lives.
class CInactiveUserReport : public wxPanel, public CHostedPage
{
public:
    CInactiveUserReport(wxWindow* pHost, const DomainOfTab& domain);
    CInactiveUserReport(const CInactiveUserReport&) = delete;
    CInactiveUserReport& operator=(const CInactiveUserReport&) = delete;

    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override { RefreshPage(); }
    wxWindow* GetFocusControl() override;

    /// Puts the filters of the last search back, or the defaults before the first.
    void RefreshPage();

    void OnSelectOUs(wxCommandEvent& event);
    void OnGenerate(wxCommandEvent& event);
    void OnSaveReport(wxCommandEvent& event);
    void OnEmailReport(wxCommandEvent& event);
    /// Opens the schedule wizard on this report with the filters on screen.
    void OnScheduleReport(wxCommandEvent& event);
    void OnPeriodChanged(wxCommandEvent& event);

    CBCGPReportCtrlEx1* GetGrid() const { return m_pGrid; }
    const InactiveSearchResult& GetLastSearch() const { return m_lastSearch; }
    bool IsWorking() const { return m_worker.IsRunning(); }
    CReportWorker& GetWorker() { return m_worker; }

protected:
    /// The unit picker, seeded with the page's choice: its modal result.
    virtual int RunUnitPicker(CEnumOUs& picker);
    /// The save dialog: the chosen path and the filter's index; false when cancelled.
    virtual bool AskSavePath(wxString& strPath, int& nFilterIndex);
    /// The recipient dialog with the subject preset: subject, recipients and format; false when cancelled.
    virtual bool AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat);

private:
    void CreateControls();
    void OnSize(wxSizeEvent& event);
    void OnInactiveProgress(CPrivateMessageEvent& event);
    void ShowSearchOutcome(WorkerOutcome<InactiveSearchResult>& outcome);
    void ShowPeriod(int nIndex, const wxString& strDays);
    ReportHeader CurrentHeader() const;
    void EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format);

    DomainOfTab m_domain;
    CReportWorker m_worker;
    InactiveSearchResult m_lastSearch; ///< without its rows, which the grid holds
    /// The units chosen now (the picker's choice).
    UnitChoice m_units;

    /// What the search worker hands over at a progress message; the handler runs while it waits.
    struct Progress
    {
        wxString m_strCount;
        std::vector<CReportRow> m_rows;
    };
    std::shared_ptr<Progress> m_pProgress = std::make_shared<Progress>();

    wxStaticText* m_pHeader = nullptr;
    CLabel* m_pWarning = nullptr;
    wxTextCtrl* m_pUnits = nullptr;
    wxButton* m_pSelectOUs = nullptr;
    wxButton* m_pGenerate = nullptr;
    wxChoice* m_pAccountType = nullptr;
    wxChoice* m_pPeriod = nullptr;
    wxTextCtrl* m_pDays = nullptr;
    wxStaticText* m_pDaysLabel = nullptr;
    wxStaticText* m_pGeneratedOn = nullptr;
    wxStaticText* m_pCount = nullptr;
    wxButton* m_pSave = nullptr;
    wxButton* m_pEmail = nullptr;
    wxButton* m_pSchedule = nullptr;
    CBCGPReportCtrlEx1* m_pGrid = nullptr;
};
