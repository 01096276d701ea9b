/*
 * Counts the accounts acted on in a domain's logs and draws them as bars. The timer and the button
 * both end in OnRefresh, which hands the folder and the time to m_worker; the outcome comes back
 * to ShowCounts, which fills the chart and enables the button again.
 */
#include "TorvikQuellbrook/reportpages/CAuditGraph2DBar.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>

#include "TorvikQuellbrook/reportpages/CBarChart.h"

CAuditGraph2DBar::CAuditGraph2DBar(wxWindow* pParent)
    : CChartPanel(pParent, IDC_AUDIT_REFRESH, "Software Activity Report", wxART_LIST_VIEW), m_refreshTimer(this),
      m_worker(this, false)
{
    CBarChart* pChart = GetChart();
    pChart->SetSeries(std::vector<wxString>(std::begin(ACTION_CHART_SERIES), std::end(ACTION_CHART_SERIES)));
    pChart->SetCategories(
        std::vector<wxString>(std::begin(ACTION_CHART_CATEGORIES), std::end(ACTION_CHART_CATEGORIES)));
    pChart->SetAxisNames(ACTION_CHART_VALUE_AXIS, ACTION_CHART_CATEGORY_AXIS);
    // Disabled until the first counts are shown, so the first reading has to come from
    // ScheduleRefresh or a direct call of OnRefresh.
    GetRefreshButton()->Disable();
    Bind(wxEVT_BUTTON, &CAuditGraph2DBar::OnRefresh, this, IDC_AUDIT_REFRESH);
    Bind(wxEVT_SIZE, &CAuditGraph2DBar::OnSize, this);
    Bind(wxEVT_TIMER, &CAuditGraph2DBar::OnTimer, this);
}

void CAuditGraph2DBar::ScheduleRefresh(int nMs)
{
    // Starting a wxTimer that is already running restarts it, so a later call replaces a refresh
    // still waiting.
    m_refreshTimer.StartOnce(nMs);
}

void CAuditGraph2DBar::OnTimer(wxTimerEvent&)
{
    // The handler is called directly, so the refresh runs even while the button is disabled.
    wxCommandEvent refresh(wxEVT_BUTTON, IDC_AUDIT_REFRESH);
    OnRefresh(refresh);
}

void CAuditGraph2DBar::OnRefresh(wxCommandEvent&)
{
    // A request made during a reading is dropped, not queued.
    if (m_worker.IsRunning())
        return;
    GetRefreshButton()->Disable();
    ShowBusy();
    // Taken here, on the window thread: the worker reads this domain's logs whatever tab is active then.
    const wxString strFolder = m_strDomainFolder;
    const CDateTime now = m_clock();
    m_worker.Start<ActionCounts>([strFolder, now](CWorkerRun& run) { return CountActionLogs(strFolder, now, run.Stop()); },
                                 [this](WorkerOutcome<ActionCounts>& outcome) {
                                     // Failed work also goes through ShowCounts, with default
                                     // counts, because the button is enabled again only there.
                                     ShowCounts(outcome.m_bCompleted ? outcome.m_result : ActionCounts{});
                                 },
                                 false);
}

void CAuditGraph2DBar::ShowCounts(const ActionCounts& counts)
{
    m_counts = counts;
    std::vector<std::vector<int>> values;
    // Each action becomes one series, its numbers following the order of the categories.
    for (const auto& action : counts)
        values.emplace_back(action.begin(), action.end());
    GetChart()->SetValues(values);
    ShowNoData(AllZero(counts));
    Refresh();
    GetRefreshButton()->Enable();
}

void CAuditGraph2DBar::OnSize(wxSizeEvent& event)
{
    PlaceShared(GetClientSize(), 26);
    event.Skip();
}
