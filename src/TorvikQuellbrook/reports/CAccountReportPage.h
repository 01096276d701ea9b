#pragma once
#include <memory>
#include <vector>

#include <wx/panel.h>

#include "TorvikQuellbrook/directory/UnitChoice.h"
#include "TorvikQuellbrook/reports/AccountReportSearch.h"
#include "TorvikQuellbrook/reports/ReportFiles.h"
#include "TorvikQuellbrook/shell/CHostedPage.h"
#include "TorvikQuellbrook/shell/CReportWorker.h"

class CBCGPReportCtrlEx1;
class CDovivMailManager;
class CEnumOUs;
class CLabel;
class CPrivateMessageEvent;
class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Control ids the account report pages share.
constexpr int IDC_REPORT_HEADER = 1139;
constexpr int IDC_REPORT_UNITS = 1140;
constexpr int IDC_REPORT_SELECT_OUS = 1141;
constexpr int IDC_REPORT_PERIOD = 1142;
constexpr int IDC_REPORT_DAYS = 1005;
constexpr int IDC_REPORT_DAYS_LABEL = 1221;
constexpr int IDC_REPORT_WARNING = 1226;
constexpr int IDC_REPORT_COUNT = 1232;
constexpr int IDC_REPORT_ACCOUNT_TYPE = 1280;
constexpr int IDC_REPORT_GENERATED_ON = 1385;
constexpr int IDC_REPORT_SAVE = 1408;
constexpr int IDC_REPORT_EMAIL = 1409;
constexpr int IDC_REPORT_SCHEDULE = 1174;

inline const wxString MSG_NOTHING_TO_SAVE = "There are no accounts to save.";
inline const wxString MSG_NOTHING_TO_EMAIL = "There are no accounts to email.";
inline const wxString MSG_REPORT_SAVED = "Report saved successfully.";
inline const wxString MSG_REPORT_SENT = "Report send successfully.";
inline const wxString MSG_ENTER_SCHEDULE_DAYS = "Plese enter the no. of days.";
inline const wxString MSG_REPORT_NOT_SAVED = "The report could not be saved:\n";

/// The account type list's items as most pages show them.
inline const std::vector<wxString> REPORT_ACCOUNT_TYPE_ITEMS = {"User/Computer", "User Only", "Computer Only"};

/// What makes one account report page: its texts, controls and columns, and its search.
struct AccountReportPageSpec
{
    wxString m_strReportName;
    wxString m_strHeading;
    int m_nGenerateId = 0;
    wxString m_strGenerateLabel = "Generate";
    std::vector<ReportColumn> m_columns;
    std::vector<wxString> m_accountTypeItems = REPORT_ACCOUNT_TYPE_ITEMS;
    /// The period list's items, the last being "Custom"; none for a report without a period.
    std::vector<wxString> m_periods;
    /// The index selected before the first search.
    int m_nDefaultPeriod = 1;
    /// Shown for a custom number of days above 99999.
    wxString m_strDaysTooMany;
    /// Pages that show the time of the search and warn about controllers that did not answer.
    bool m_bGeneratedOn = true;
    bool m_bWarning = true;
    wxString m_strCountCaption = "Total No. of Accounts :";
    /// The message the search worker sends with rows and count; 0: the rows come at the end.
    int m_nProgressMessage = 0;
    /// The schedule wizard's index of this report; negative: the page offers no Schedule button.
    int m_nScheduleReportIndex = -1;
    int m_nScheduleId = IDC_REPORT_SCHEDULE;
    int m_nSaveId = IDC_REPORT_SAVE;
    int m_nEmailId = IDC_REPORT_EMAIL;
    wxString m_strSaveLabel = "Save";
    wxString m_strEmailLabel = "E-mail";
    /// Runs on the search worker: plain data in and out, no window.
    AccountSearchResult (*m_search)(const AccountSearchInputs&, const AccountSearchHooks&) = nullptr;
};

/// An account report page: the filters (units, account type, and a period on some), Generate
/// searching in a worker behind the busy dialog, the grid, Save as CSV, HTML or PDF and E-mail of
/// the report. Each report gives its spec and the header of its files; the filters and the values
/// of the last search stay while the tab lives.
class CAccountReportPage : public wxPanel, public CHostedPage
{
public:
    CAccountReportPage(wxWindow* pHost, const DomainOfTab& domain, AccountReportPageSpec spec);
    CAccountReportPage(const CAccountReportPage&) = delete;
    CAccountReportPage& operator=(const CAccountReportPage&) = delete;

    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override { RefreshPage(); }
    wxWindow* GetFocusControl() override;

    /// Puts the filters of the last search back, or the defaults before the first.
    void RefreshPage();

    void OnGenerate(wxCommandEvent& event);
    void OnSelectOUs(wxCommandEvent& event);
    void OnSaveReport(wxCommandEvent& event);
    void OnEmailReport(wxCommandEvent& event);
    /// Opens the schedule wizard on this report with the filters on screen.
    void OnScheduleReport(wxCommandEvent& event);
    void OnPeriodChanged(wxCommandEvent& event);

    CBCGPReportCtrlEx1* GetGrid() const { return m_pGrid; }
    const AccountSearchResult& GetLastSearch() const { return m_lastSearch; }
    bool IsWorking() const { return m_worker.IsRunning(); }
    CReportWorker& GetWorker() { return m_worker; }
    const AccountReportPageSpec& GetSpec() const { return m_spec; }

protected:
    /// The header block of the report files for the grid as it is now.
    virtual ReportHeader CurrentHeader() const = 0;

    /// The save dialog: the chosen path and the filter's index; false when cancelled.
    virtual bool AskSavePath(wxString& strPath, int& nFilterIndex);
    /// The recipient dialog with the subject preset: subject, recipients and format; false when cancelled.
    virtual bool AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat);
    /// The unit picker, seeded with the page's choice: its modal result.
    virtual int RunUnitPicker(CEnumOUs& picker);

    const DomainOfTab& GetDomain() const { return m_domain; }
    int RowCount() const;

private:
    void CreateControls();
    void OnSize(wxSizeEvent& event);
    void OnProgress(CPrivateMessageEvent& event);
    void ShowSearchOutcome(WorkerOutcome<AccountSearchResult>& outcome);
    void ShowPeriod(int nIndex, const wxString& strDays);
    bool HasPeriod() const { return !m_spec.m_periods.empty(); }
    int CustomPeriodIndex() const { return static_cast<int>(m_spec.m_periods.size()) - 1; }
    /// The domain's mail server settings, asking for them when there are none; false, having said
    /// so, when none came.
    bool LoadMailSettings(CDovivMailManager& mail);
    void EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format);

    const AccountReportPageSpec m_spec;
    DomainOfTab m_domain;
    CReportWorker m_worker;
    AccountSearchResult m_lastSearch; ///< without its rows, which the grid holds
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
