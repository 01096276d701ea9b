/*
 * Counts inactive users and computers in workers and shows the results in two panels beside a
 * third for actions. Each count follows one path: a connection check, a one-shot timer, the
 * worker, then the stored counts and the panels. A first count covers both kinds in one worker,
 * while a panel's Refresh recounts its own kind in another. The workers' running state decides
 * when a timer must wait, when buttons come back and what the top-level window is told about being
 * busy.
 */
#include "TorvikQuellbrook/reportpages/CDashBoardReport.h"

#include <algorithm>

#include <wx/weakref.h>

#include "TorvikQuellbrook/reportpages/CAuditGraph2DBar.h"
#include "TorvikQuellbrook/reportpages/CBarChart.h"
#include "TorvikQuellbrook/reportpages/CGraph2DBar.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
// The ids tell the three timers apart in OnTimer; the delays below are in milliseconds.
constexpr int IDT_DASHBOARD_START = 100;
constexpr int IDT_RECOUNT_USERS = 101;
constexpr int IDT_RECOUNT_COMPUTERS = 102;
constexpr int kFirstCountDelay = 20;
constexpr int kStartRetry = 500;
constexpr int kRecountDelay = 300;
constexpr int kRecountRetry = 1000;
constexpr int kActionsDelay = 500;
}

CDashBoardReport::CDashBoardReport(wxWindow* pParent, const DomainOfTab& domain)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      m_domain(domain), m_startTimer(this, IDT_DASHBOARD_START), m_usersTimer(this, IDT_RECOUNT_USERS),
      m_computersTimer(this, IDT_RECOUNT_COMPUTERS), m_allWorker(this, false), m_usersWorker(this, false),
      m_computersWorker(this, false), m_connectWorker(this, false)
{
    SetBackgroundColour(*wxWHITE);
    m_pUsers = new CGraph2DBar(this, "Inactive Users", true);
    m_pComputers = new CGraph2DBar(this, "Inactive Computers", false);
    m_pActions = new CAuditGraph2DBar(this);
    for (CGraph2DBar* pPanel : {m_pUsers, m_pComputers})
    {
        pPanel->SetDomain(m_domain);
        pPanel->m_onRefresh = [this](CGraph2DBar& panel) { OnPanelRefresh(panel); };
    }
    m_pActions->SetDomainFolder(m_domain.m_strFolder);
    // Calls through the page, so a clock set on it later is used by this panel too.
    m_pActions->m_clock = [this] { return m_clock(); };
    Bind(wxEVT_SIZE, &CDashBoardReport::OnSize, this);
    Bind(wxEVT_TIMER, &CDashBoardReport::OnTimer, this);
    // The page never scrolls; the wheel does nothing here.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

bool CDashBoardReport::IsCounting() const
{
    // The connection check is left out: it does not make the page report itself busy.
    return m_allWorker.IsRunning() || m_usersWorker.IsRunning() || m_computersWorker.IsRunning();
}

CReportWorker& CDashBoardReport::WorkerOf(DashboardKind kind)
{
    switch (kind)
    {
    case DashboardKind::Users:
        return m_usersWorker;
    case DashboardKind::Computers:
        return m_computersWorker;
    case DashboardKind::Both:
        break;
    }
    return m_allWorker;
}

// Everything is read from the folder the dashboard was made for; the name adds nothing.
void CDashBoardReport::SetDomain(const wxString&)
{
    // The actions panel refreshes on its own schedule and does not wait for the connection check
    // below.
    m_pActions->ScheduleRefresh(kActionsDelay);
    // Judged by the counts themselves: if all of them are 0, whether counted so or after a
    // failure, the next call counts again.
    const bool bCountedBefore = !AllZero(m_users) || !AllZero(m_computers);
    if (bCountedBefore)
    {
        // Counted before: shown again as they were until a panel asks for a recount.
        m_pUsers->GetChart()->Refresh();
        m_pComputers->GetChart()->Refresh();
    }
    // bCountedBefore is copied now, so the answer refers to the state at the call, not to counts
    // that come in during the check.
    CheckConnection([this, bCountedBefore](const DashboardConnection& connection) {
        if (connection.m_bConnected)
        {
            if (!bCountedBefore)
                m_startTimer.StartOnce(kFirstCountDelay);
            return;
        }
        for (CGraph2DBar* pPanel : {m_pUsers, m_pComputers})
            pPanel->ShowNoData(true);
        TqbMessageBox(connection.FailureText(), wxOK);
    });
}

void CDashBoardReport::OnPanelRefresh(CGraph2DBar& panel)
{
    // Leaves before the panel changes, so a click during a check cannot leave it busy with no
    // count to follow.
    if (IsCheckingConnection())
        return;
    // Busy from the click on: the test bind comes first.
    panel.EnableButtons(false);
    panel.ShowBusy();
    // Holding the panel by reference relies on the two count panels living as long as the page,
    // which creates them once in its constructor.
    CheckConnection([this, &panel](const DashboardConnection& connection) {
        if (!connection.m_bConnected)
        {
            panel.ShowNoData(true);
            panel.EnableButtons(true);
            TqbMessageBox(connection.FailureText(), wxOK);
            return;
        }
        // While one panel's recount runs the other waits: its results bring this panel back too.
        if (!m_usersWorker.IsRunning() && !m_computersWorker.IsRunning())
            (&panel == m_pUsers ? m_usersTimer : m_computersTimer).StartOnce(kRecountDelay);
    });
}

// The folder is copied so that the work does not read the page's members. onChecked is called only
// for a check that ran to its end and was not stopped.
void CDashBoardReport::CheckConnection(std::function<void(const DashboardConnection&)> onChecked)
{
    const wxString strFolder = m_domain.m_strFolder;
    m_connectWorker.Start<DashboardConnection>(
        [strFolder](CWorkerRun&) { return ConnectDashboardDomain(strFolder); },
        [onChecked = std::move(onChecked)](WorkerOutcome<DashboardConnection>& outcome) {
            if (outcome.m_bCompleted && !outcome.m_bStopped)
                onChecked(outcome.m_result);
        },
        false);
}

void CDashBoardReport::OnTimer(wxTimerEvent& event)
{
    switch (event.GetId())
    {
    case IDT_DASHBOARD_START:
        // A full count still running delays the next one: the timer tries again every 500 ms until
        // the worker is free.
        if (m_allWorker.IsRunning())
        {
            m_startTimer.StartOnce(kStartRetry);
            return;
        }
        for (CGraph2DBar* pPanel : {m_pUsers, m_pComputers})
        {
            pPanel->ShowBusy();
            pPanel->EnableButtons(false);
        }
        StartCount(DashboardKind::Both);
        break;
    case IDT_RECOUNT_USERS:
    case IDT_RECOUNT_COMPUTERS:
    {
        // Both recount timers share this branch. While a full count runs, the same timer is set
        // again for a second later, so a recount does not start beside it.
        const bool bUsers = event.GetId() == IDT_RECOUNT_USERS;
        if (m_allWorker.IsRunning())
            (bUsers ? m_usersTimer : m_computersTimer).StartOnce(kRecountRetry);
        else
            StartCount(bUsers ? DashboardKind::Users : DashboardKind::Computers);
        break;
    }
    }
}

void CDashBoardReport::StartCount(DashboardKind kind)
{
    // Units and time are read from the controls here and copied into the work, so the worker needs
    // no window and a later change of units does not affect a running count.
    DashboardCountInputs inputs;
    inputs.m_kind = kind;
    inputs.m_strDomainFolder = m_domain.m_strFolder;
    inputs.m_userUnits = m_pUsers->GetUnits();
    inputs.m_computerUnits = m_pComputers->GetUnits();
    inputs.m_now = m_clock();
    WorkerOf(kind).Start<DashboardCountResult>(
        [inputs](CWorkerRun& run) { return CountDashboard(inputs, run.Stop()); },
        [this, kind](WorkerOutcome<DashboardCountResult>& outcome) { OnCountDone(kind, outcome); }, false);
    // Comes after Start because the flag is taken from the workers' running state.
    UpdateBusyFlags();
}

void CDashBoardReport::OnCountDone(DashboardKind kind, WorkerOutcome<DashboardCountResult>& outcome)
{
    UpdateBusyFlags();
    const DashboardCountResult& result = outcome.m_result;
    // Both the run and its connection must have succeeded. Only a failed connection brings up a
    // message; a run that did not complete just sets the counts to 0.
    const bool bCounted = outcome.m_bCompleted && result.m_connection.m_bConnected;
    if (outcome.m_bCompleted && !result.m_connection.m_bConnected)
    {
        // The page may be destroyed while the box is open. The weak reference then reads null, and
        // no member may be touched any more.
        wxWeakRef<wxWindow> pSelf(this);
        TqbMessageBox(result.m_connection.FailureText(), wxOK | wxICON_ERROR, this);
        if (!pSelf)
            return;
    }
    // A failed count leaves its kind at 0, so that its panel says there is nothing to show.
    if (kind != DashboardKind::Computers)
        m_users = bCounted ? result.m_users : InactiveCounts{};
    // Both passes this test and the one above, so a full count sets both kinds, while a recount
    // leaves the other kind's numbers as they were.
    if (kind != DashboardKind::Users)
        m_computers = bCounted ? result.m_computers : InactiveCounts{};
    // The two lists are replaced whatever the kind, so the warning speaks of the latest count
    // only.
    m_unavailableDCs = bCounted ? result.m_unavailableDCs : std::vector<wxString>();
    m_missingUnits = bCounted ? result.m_missingUnits : std::vector<wxString>();
    ShowResults(kind);
}

void CDashBoardReport::ShowResults(DashboardKind kind)
{
    if (kind != DashboardKind::Computers)
        m_pUsers->ShowCounts(m_users[0], m_users[1], m_users[2]);
    if (kind != DashboardKind::Users)
        m_pComputers->ShowCounts(m_computers[0], m_computers[1], m_computers[2]);
    // Called for both panels even after a recount of one: this also takes a panel that was waiting
    // for the other's recount out of its busy look.
    m_pUsers->ShowNoData(AllZero(m_users));
    m_pComputers->ShowNoData(AllZero(m_computers));
    if (kind == DashboardKind::Both)
    {
        if (!m_allWorker.IsRunning())
            for (CGraph2DBar* pPanel : {m_pUsers, m_pComputers})
                pPanel->EnableButtons(true);
    }
    else
    {
        // Each panel's buttons depend on its own worker, so a panel whose recount is still running
        // stays locked when the other one finishes.
        if (!m_usersWorker.IsRunning())
            m_pUsers->EnableButtons(true);
        if (!m_computersWorker.IsRunning())
            m_pComputers->EnableButtons(true);
        m_pUsers->Refresh();
        m_pComputers->Refresh();
    }
    // Called after each count, also with empty lists, so that the receiver can replace an earlier
    // warning.
    if (m_onWarning)
        m_onWarning(DashboardWarningText(m_unavailableDCs, m_missingUnits));
}

void CDashBoardReport::UpdateBusyFlags()
{
    wxWindow* pTop = wxGetTopLevelParent(this);
    if (!pTop)
        return;
    wxCommandEvent event(EVT_DASHBOARD_BUSY, GetId());
    event.SetInt(IsCounting() ? 1 : 0);
    event.SetEventObject(this);
    // ProcessEvent runs the handlers at once, so the top-level window has the new state before the
    // caller goes on.
    pTop->GetEventHandler()->ProcessEvent(event);
}

void CDashBoardReport::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    const int cx = client.x, nHalf = client.y / 2;
    // Before the first real size the page is 0 wide: no size below 0 reaches the toolkit.
    const auto Place = [](wxWindow* pPanel, int x, int y, int w, int h) {
        pPanel->SetSize(x, y, std::max(0, w), std::max(0, h));
    };
    // At 1000 by 600 the users panel is 485 by 302, the computers panel starts at 303 with a
    // height of 297, and the actions panel takes 505 from x 493. At a height of 400 the split
    // moves down a little: 205 for users, and computers from 206 on.
    if (nHalf < 225)
    {
        Place(m_pUsers, 5, 0, cx / 2 - 15, nHalf + 5);
        Place(m_pComputers, 5, nHalf + 6, cx / 2 - 15, client.y - (nHalf + 6));
    }
    else
    {
        Place(m_pUsers, 5, 0, cx / 2 - 15, nHalf + 2);
        Place(m_pComputers, 5, nHalf + 3, cx / 2 - 15, 2 * nHalf - (nHalf + 3));
    }
    Place(m_pActions, cx / 2 - 7, 0, cx - 2 - (cx / 2 - 7), 2 * nHalf);
    // Lets the default size handling run as well.
    event.Skip();
}
