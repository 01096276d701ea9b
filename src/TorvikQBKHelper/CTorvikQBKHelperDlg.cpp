#include "TorvikQBKHelper/CTorvikQBKHelperDlg.h"

#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"

namespace
{
// A killed scheduler is started again this soon, never sooner, so that one that dies at once does
// not start in a loop.
constexpr int kRestartMs = 1000;
}

CTorvikQBKHelperDlg::CTorvikQBKHelperDlg() : m_timer(this, kTimerId), m_restart(this, kRestartTimerId)
{
    Bind(wxEVT_TIMER, &CTorvikQBKHelperDlg::OnTimer, this, kTimerId);
    Bind(wxEVT_TIMER, &CTorvikQBKHelperDlg::OnTimer, this, kRestartTimerId);
}

CTorvikQBKHelperDlg::~CTorvikQBKHelperDlg()
{
    m_timer.Stop();
    m_restart.Stop();
}

void CTorvikQBKHelperDlg::OnInitDialog()
{
    StartScheduler();
    m_timer.Start(kTimerMs, wxTIMER_CONTINUOUS);
}

void CTorvikQBKHelperDlg::OnTimer(wxTimerEvent&)
{
    if (m_nScheduler == 0)
        StartScheduler();
}

void CTorvikQBKHelperDlg::StartScheduler()
{
    // A start that fails (no program there, no right to run it) is tried again on the next tick.
    int nPid = 0;
    if (StartProcess(GetExeFolder() + SERVICE_SCHEDULER_NAME, m_bQuiet, &nPid) == 0)
        m_nScheduler = nPid;
}

void CTorvikQBKHelperDlg::OnChildrenEnded(const std::vector<EndedChild>& ended)
{
    for (const EndedChild& child : ended)
    {
        if (child.m_nPid != m_nScheduler || m_nScheduler == 0)
            continue;
        m_nScheduler = 0;
        const bool bSurplus = !child.m_bSignalled && child.m_nExitCode == kSurplusSchedulerExit;
        m_bQuiet = bSurplus;
        if (child.m_bSignalled)
            m_restart.StartOnce(kRestartMs);
    }
}
