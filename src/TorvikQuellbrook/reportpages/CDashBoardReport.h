#pragma once
#include <functional>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

#include "core/reports/DashboardCounts.h"
#include "TorvikQuellbrook/controls/CHostedPage.h"
#include "TorvikQuellbrook/controls/CReportWorker.h"

class CAuditGraph2DBar;
class CGraph2DBar;

/// The dashboard's content: the "Inactive Users" and "Inactive Computers" panels on the left and
/// the actions panel on the right. The test bind before a count and the inactive counts run in
/// workers (one for both kinds, one for each panel's recount), each with its own inputs and results; while any runs, Remove Domain
/// is disabled and activating a tab neither recolours nor loads it.
class CDashBoardReport : public wxPanel
{
public:
    CDashBoardReport(wxWindow* pParent, const DomainOfTab& domain);
    CDashBoardReport(const CDashBoardReport&) = delete;
    CDashBoardReport& operator=(const CDashBoardReport&) = delete;

    /// The page host hands the domain on each time it shows the dashboard for it: the actions
    /// chart is read again, and the inactive accounts are counted while no count is above 0.
    void SetDomain(const wxString& strDomain);

    bool IsCounting() const;
    /// The test bind before a count runs.
    bool IsCheckingConnection() const { return m_connectWorker.IsRunning(); }
    const InactiveCounts& GetUserCounts() const { return m_users; }

    CGraph2DBar* GetUsersPanel() const { return m_pUsers; }
    CGraph2DBar* GetComputersPanel() const { return m_pComputers; }
    CAuditGraph2DBar* GetActionsPanel() const { return m_pActions; }

    /// Receives the warning line after every count (empty when every controller answered).
    std::function<void(const wxString&)> m_onWarning;
    /// The time counted from; the clock by default.
    std::function<CDateTime()> m_clock = [] { return CDateTime::Now(); };

private:
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnPanelRefresh(CGraph2DBar& panel);
    void StartCount(DashboardKind kind);
    void OnCountDone(DashboardKind kind, WorkerOutcome<DashboardCountResult>& outcome);
    void ShowResults(DashboardKind kind);
    /// Mirrors whether a count runs into the main frame's and the domain tabs' busy flags.
    void UpdateBusyFlags();
    CReportWorker& WorkerOf(DashboardKind kind);
    /// Test-binds the domain in a worker and hands the outcome to onChecked on the window thread;
    /// nothing when a check runs already or the page goes first.
    void CheckConnection(std::function<void(const DashboardConnection&)> onChecked);

    DomainOfTab m_domain;
    InactiveCounts m_users{};
    InactiveCounts m_computers{};
    std::vector<wxString> m_unavailableDCs;
    std::vector<wxString> m_missingUnits;

    CGraph2DBar* m_pUsers = nullptr;
    CGraph2DBar* m_pComputers = nullptr;
    CAuditGraph2DBar* m_pActions = nullptr;

    wxTimer m_startTimer;
    wxTimer m_usersTimer;
    wxTimer m_computersTimer;
    CReportWorker m_allWorker;
    CReportWorker m_usersWorker;
    CReportWorker m_computersWorker;
    /// The test bind before a count.
    CReportWorker m_connectWorker;
};
