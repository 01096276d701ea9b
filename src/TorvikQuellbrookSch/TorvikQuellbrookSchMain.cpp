// Headless program: links wxBase only and needs no display.
#include <csignal>
#include <iostream>
#include <memory>

#include <wx/app.h>

#include "TorvikQuellbrook/reports/MailDataFile.h"
#include "TorvikQuellbrookSch/CAlertActionEngine.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/ScheduleRunner.h"
#include "TorvikQuellbrookSch/SchedulerLock.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "platform/InstanceLock.h"
#include "platform/ProgramFolder.h"
#include "platform/service/SchedulerService.h"

/// The scheduler: one instance per machine, its timers on the console event loop until it is
/// asked to stop (SIGTERM or SIGINT) or killed.
class CTorvikQuellbrookSchApp : public wxAppConsole
{
public:
    bool OnInit() override
    {
        m_pLock = std::make_unique<CInstanceLock>(ServiceLockFolder(GetProgramFolder()), SCHEDULER_LOCK_NAME);
        // Without the lock another scheduler may act on the same accounts.
        if (m_pLock->State() != InstanceLockState::Taken)
        {
            m_bSurplus = true;
            if (m_pLock->State() == InstanceLockState::HeldByAnother)
            {
                std::cerr << "TorvikQuellbrookSch: another scheduler is running; this one exits." << std::endl;
                m_nExitCode = kSurplusSchedulerExit;
                return true;
            }
            // Not a surplus start: no scheduler runs until the lock's place is mended, so it is said
            // where the administrators look, once however often the launcher tries again.
            const wxString strLine = "TorvikQuellbrookSch: the single-instance lock cannot be taken, so no scheduler "
                                     "runs: " + m_pLock->Error();
            if (!LogServiceErrorOnce(strLine))
                std::cerr << strLine.utf8_string() << std::endl;
            m_nExitCode = 1;
            return true;
        }
        // A send killed before its sender read the data file leaves it behind.
        RemoveLeftOverMailDataFiles(GetProgramFolder());
        SetSignalHandler(SIGTERM, &CTorvikQuellbrookSchApp::OnStopSignal);
        SetSignalHandler(SIGINT, &CTorvikQuellbrookSchApp::OnStopSignal);
        m_pTimers = std::make_unique<CEventLoopTimers>([this](int nTimerId) { m_pDlg->OnTimer(nTimerId); });
        m_pDlg = std::make_unique<CTorvikQuellbrookSchDlg>(
            SchedulerSeams{m_clock, *m_pTimers, m_workers, m_engine, m_runner});
        m_pDlg->OnInitDialog();
        return true;
    }

    int OnRun() override { return m_bSurplus ? m_nExitCode : wxAppConsole::OnRun(); }

    int OnExit() override
    {
        m_pDlg.reset();
        m_pTimers.reset();
        return 0;
    }

private:
    static void OnStopSignal(int) { wxTheApp->ExitMainLoop(); }

    std::unique_ptr<CInstanceLock> m_pLock;
    bool m_bSurplus = false;
    int m_nExitCode = 0;
    CSystemClock m_clock;
    CThreadStarter m_workers;
    CAlertActionEngine m_engine{m_clock};
    CScheduleWork m_scheduleWork;
    CScheduleRunner m_runner{m_scheduleWork};
    std::unique_ptr<CEventLoopTimers> m_pTimers;
    std::unique_ptr<CTorvikQuellbrookSchDlg> m_pDlg;
};

wxIMPLEMENT_APP_CONSOLE(CTorvikQuellbrookSchApp);
