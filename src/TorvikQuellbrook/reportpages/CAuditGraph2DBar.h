#pragma once
#include <functional>

#include <wx/timer.h>

#include "TorvikQuellbrook/reportpages/CChartPanel.h"
#include "core/reports/DashboardCounts.h"
#include "TorvikQuellbrook/controls/CReportWorker.h"

constexpr int IDC_AUDIT_REFRESH = 1384;

/// The actions chart's series and categories, in order.
inline const wxString ACTION_CHART_SERIES[] = {"Set Password", "Disable", "Move", "Delete"};
inline const wxString ACTION_CHART_CATEGORIES[] = {"7", "15", "30"};
inline const wxString ACTION_CHART_VALUE_AXIS = "No of Accounts";
inline const wxString ACTION_CHART_CATEGORY_AXIS = "Last Days";

/// The dashboard's "Software Activity Report" panel: how many accounts the scheduler acted on in
/// the last 7, 15 and 30 days per action, read from the domain's action logs in a worker of its
/// own when Refresh is pressed or the owner schedules a refresh.
class CAuditGraph2DBar : public CChartPanel
{
public:
    explicit CAuditGraph2DBar(wxWindow* pParent);

    /// The domain folder whose logs are read, taken by the owner on the window thread.
    void SetDomainFolder(const wxString& strFolder) { m_strDomainFolder = strFolder; }
    /// Refreshes once after nMs.
    void ScheduleRefresh(int nMs);

    /// Reads the logs again unless a reading is going on.
    void OnRefresh(wxCommandEvent& event);

    bool IsWorking() const { return m_worker.IsRunning(); }
    const ActionCounts& GetCounts() const { return m_counts; }

    /// The time counted from; the clock by default.
    std::function<CDateTime()> m_clock = [] { return CDateTime::Now(); };

private:
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void ShowCounts(const ActionCounts& counts);

    wxString m_strDomainFolder;
    ActionCounts m_counts{};
    wxTimer m_refreshTimer;
    CReportWorker m_worker;
};
