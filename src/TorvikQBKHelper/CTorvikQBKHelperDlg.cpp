#include "TorvikQBKHelper/CTorvikQBKHelperDlg.h"

#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"

namespace
{
// A killed scheduler is started again this soon, never sooner, so that one that dies at once does
// not start in a loop.
constexpr int kRestartMs = 1000;
}

CTorvikQBKHelperDlg::CTorvikQBKHelperDlg() : m_timers([this](int nTimerId) { OnTimer(nTimerId); }, PostTo(*this))
{
}

CTorvikQBKHelperDlg::~CTorvikQBKHelperDlg()
{
    m_timers.Stop(kTimerId);
    m_timers.Stop(kRestartTimerId);
}

void CTorvikQBKHelperDlg::OnInitDialog()
{
    StartScheduler();
    m_timers.Start(kTimerId, std::chrono::milliseconds(kTimerMs));
}

void CTorvikQBKHelperDlg::OnTimer(int)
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
            m_timers.Start(kRestartTimerId, std::chrono::milliseconds(kRestartMs), true);
    }
}
