#pragma once
#include "TorvikQuellbrook/reportpages/CReportPage.h"
#include "core/reports/PerformedActionsSearch.h"

class CGenericBCGPDateTimeCtrl;
class wxButton;
class wxChoice;
class wxStaticText;

// Control ids of the performed-actions page.
constexpr int IDC_ACTIONS_HEADER = IDC_REPORT_HEADER;
constexpr int IDC_ACTIONS_REPORT = 1352;
constexpr int IDC_ACTIONS_GENERATE = 1161;
constexpr int IDC_ACTIONS_TYPE_LABEL = 1374;
constexpr int IDC_ACTIONS_ACCOUNT_TYPE = IDC_REPORT_ACCOUNT_TYPE;
constexpr int IDC_ACTIONS_PERIOD = IDC_REPORT_PERIOD;
constexpr int IDC_ACTIONS_START_LABEL = 1221;
constexpr int IDC_ACTIONS_START = 1413;
constexpr int IDC_ACTIONS_END_LABEL = 1353;
constexpr int IDC_ACTIONS_END = 1414;
constexpr int IDC_ACTIONS_GENERATED_ON = IDC_REPORT_GENERATED_ON;
constexpr int IDC_ACTIONS_COUNT = IDC_REPORT_COUNT;
constexpr int IDC_ACTIONS_SCHEDULE = IDC_REPORT_SCHEDULE;

/// "Software Activity Report": what the scheduler did to inactive accounts of the tab's domain,
/// read back from its action logs for a report (all actions or one kind), an account type and a
/// period. Generate reads in a worker with the busy dialog; Save and E-mail write the grid's report;
/// Schedule opens the schedule wizard on the choices on screen. The choices of the last run stay
/// while the tab lives.
class CPerformActionReport : public CReportPage
{
public:
    /// facts: its reading of the logs' progress message, and the scheduled report of its first kind.
    CPerformActionReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts);

    wxWindow* GetFocusControl() override;
    wxButton* GetGenerateButton() const override { return m_pGenerate; }
    void RefreshPage() override;

    void OnGenerate(wxCommandEvent& event);
    void OnPeriodChanged(wxCommandEvent& event);
    void OnReportKindChanged(wxCommandEvent& event);
    void OnScheduleReport(wxCommandEvent& event) override;

    const ActionSearchResult& GetLastSearch() const { return m_lastSearch; }

protected:
    ReportHeader CurrentHeader(bool bForMail) const override;
    wxString MailSubject() const override;
    wxString MailFallbackSubject() const override;

private:
    void CreateControls();
    void SetReportColumns();
    void ShowCustomPeriod(bool bShow);
    void ShowAccountType(bool bShow);
    void ShowSearchOutcome(WorkerOutcome<ActionSearchResult>& outcome);

    const ReportPageFacts m_facts;
    ActionSearchResult m_lastSearch; ///< without its rows, which the grid holds

    wxChoice* m_pReport = nullptr;
    wxButton* m_pGenerate = nullptr;
    wxStaticText* m_pTypeLabel = nullptr;
    wxChoice* m_pAccountType = nullptr;
    wxChoice* m_pPeriod = nullptr;
    wxStaticText* m_pStartLabel = nullptr;
    CGenericBCGPDateTimeCtrl* m_pStart = nullptr;
    wxStaticText* m_pEndLabel = nullptr;
    CGenericBCGPDateTimeCtrl* m_pEnd = nullptr;
    wxStaticText* m_pGeneratedOn = nullptr;
    wxStaticText* m_pCount = nullptr;
};
