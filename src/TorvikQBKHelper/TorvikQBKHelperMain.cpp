// Headless program: links wxBase only and needs no display.
#include <csignal>
#include <iostream>
#include <memory>

#include <wx/app.h>

#include "TorvikQBKHelper/CTorvikQBKHelperDlg.h"
#include "platform/service/InstanceLock.h"
#include "platform/process/ProcessRunner.h"
#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"
#include "platform/text/ShownText.h"

/// The launcher the service runs: one instance per machine, keeping the scheduler running until it
/// is asked to stop (SIGTERM or SIGINT) or killed.
class CTorvikQBKHelperApp : public wxAppConsole
{
public:
    bool OnInit() override
    {
        // Before the lock: a stop asked for as soon as the lock is seen still ends the launcher cleanly.
        SetSignalHandler(SIGTERM, &CTorvikQBKHelperApp::OnStopSignal);
        SetSignalHandler(SIGINT, &CTorvikQBKHelperApp::OnStopSignal);
        // Every start ends sooner or later, most at once; each end is collected as it comes.
        SetSignalHandler(SIGCHLD, &CTorvikQBKHelperApp::OnChildEnded);
        m_pLock = std::make_unique<CInstanceLock>(ServiceLockFolder(GetExeFolder()), LAUNCHER_LOCK_NAME);
        if (m_pLock->State() == InstanceLockState::HeldByAnother)
        {
            std::cerr << "TorvikQBKHelper: another launcher is running; this one exits." << std::endl;
            m_bSurplus = true;
            return true;
        }
        // A launcher without its lock still keeps the scheduler running, whose own lock keeps it to
        // one; ending here would leave none.
        if (m_pLock->State() != InstanceLockState::Taken)
        {
            const wxString strLine = "TorvikQBKHelper: runs without its single-instance lock: " + m_pLock->Error();
            if (!LogServiceErrorOnce(strLine, GetExeFolder()))
                std::cerr << ShownLine(strLine).utf8_string() << std::endl;
        }
        m_pDlg = std::make_unique<CTorvikQBKHelperDlg>();
        m_pDlg->OnInitDialog();
        return true;
    }

    int OnRun() override { return m_bSurplus ? 0 : wxAppConsole::OnRun(); }

    int OnExit() override
    {
        m_pDlg.reset();
        return 0;
    }

private:
    static void OnStopSignal(int) { wxTheApp->ExitMainLoop(); }
    static void OnChildEnded(int)
    {
        const std::vector<EndedChild> ended = ReapEndedChildren();
        auto* pApp = static_cast<CTorvikQBKHelperApp*>(wxTheApp);
        if (pApp && pApp->m_pDlg)
            pApp->m_pDlg->OnChildrenEnded(ended);
    }

    std::unique_ptr<CInstanceLock> m_pLock;
    bool m_bSurplus = false;
    std::unique_ptr<CTorvikQBKHelperDlg> m_pDlg;
};

wxIMPLEMENT_APP_CONSOLE(CTorvikQBKHelperApp);
