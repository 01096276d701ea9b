#pragma once
#include <optional>
#include <vector>

#include "core/directory/UnitChoice.h"
#include "core/reports/AccountReportSearch.h"
#include "TorvikQuellbrook/reportpages/CReportPage.h"

class CEnumOUs;
class CLabel;
class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

inline const wxString MSG_ENTER_SCHEDULE_DAYS = "Plese enter the no. of days.";
inline const wxString MSG_SEARCH_CANCELLED = "The search was cancelled; the page shows the previous report.";

/// What makes one account report page: its texts, controls and columns, and its search.
struct AccountReportPageSpec
{
    wxString m_strReportName;
    wxString m_strHeading;
    int m_nGenerateId = 0;
    wxString m_strGenerateLabel = "Generate";
    std::vector<ReportColumn> m_columns;
    AccountTypeSpelling m_accountTypes = AccountTypeSpelling::Mixed;
    /// The period list; none for a report without a period.
    std::optional<PeriodList> m_periodList;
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
/// searching in a worker behind the busy dialog, the grid with Save and E-mail, and Schedule on
/// the reports that have one. Each report gives its spec and the header of its files; the filters
/// and the values of the last search stay while the tab lives.
class CAccountReportPage : public CReportPage
{
public:
    CAccountReportPage(wxWindow* pHost, const DomainOfTab& domain, AccountReportPageSpec spec);

    wxWindow* GetFocusControl() override;
    wxButton* GetGenerateButton() const override { return m_pGenerate; }
    void RefreshPage() override;

    void OnGenerate(wxCommandEvent& event);
    void OnSelectOUs(wxCommandEvent& event);
    void OnScheduleReport(wxCommandEvent& event) override;
    void OnPeriodChanged(wxCommandEvent& event);

    const AccountSearchResult& GetLastSearch() const { return m_lastSearch; }

protected:
    wxString MailSubject() const override { return m_spec.m_strReportName; }
    /// The unit picker, seeded with the page's choice: its modal result.
    virtual int RunUnitPicker(CEnumOUs& picker);

private:
    void CreateControls();
    void ShowSearchOutcome(WorkerOutcome<AccountSearchResult>& outcome);
    void ShowPeriod(int nIndex, const wxString& strDays);
    bool HasPeriod() const { return m_spec.m_periodList.has_value(); }
    // A page without a period list has no custom item either.
    int CustomPeriodIndex() const { return HasPeriod() ? ::CustomPeriodIndex(*m_spec.m_periodList) : -1; }

    const AccountReportPageSpec m_spec;
    AccountSearchResult m_lastSearch; ///< without its rows, which the grid holds
    /// What the page showed before the search going on, put back when it is cancelled.
    struct Shown
    {
        CReportTable m_rows;
        wxString m_strGeneratedOn, m_strCount, m_strWarning;
    };
    Shown m_before;
    /// The units chosen now (the picker's choice).
    UnitChoice m_units;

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
};
