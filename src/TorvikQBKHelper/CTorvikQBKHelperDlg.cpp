#include "TorvikQBKHelper/CTorvikQBKHelperDlg.h"

#include "platform/ProcessRunner.h"
#include "platform/ProgramFolder.h"
#include "platform/service/SchedulerService.h"

CTorvikQBKHelperDlg::CTorvikQBKHelperDlg() : m_timer(this, kTimerId)
{
    Bind(wxEVT_TIMER, &CTorvikQBKHelperDlg::OnTimer, this);
}

CTorvikQBKHelperDlg::~CTorvikQBKHelperDlg()
{
    m_timer.Stop();
}

void CTorvikQBKHelperDlg::OnInitDialog()
{
    m_timer.Start(kTimerMs, wxTIMER_CONTINUOUS);
}

void CTorvikQBKHelperDlg::OnTimer(wxTimerEvent&)
{
    // A start that fails (no program there, no right to run it) is tried again on the next tick.
    (void)StartProcess(GetExeFolder() + SERVICE_SCHEDULER_NAME);
}
