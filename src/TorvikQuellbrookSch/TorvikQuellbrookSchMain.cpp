// Headless program: links wxBase only and needs no display.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

#include <malloc.h>

#include <wx/app.h>

#include "core/reports/MailDataFile.h"
#include "TorvikQuellbrookSch/CAlertActionEngine.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/ScheduleRunner.h"
#include "TorvikQuellbrookSch/SchedulerLock.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "platform/service/InstanceLock.h"
#include "platform/process/NetworkWaits.h"
#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"
#include "platform/text/ShownText.h"

namespace
{
// The event loop learns of a stop signal only between its events, and a pass can hold it for a
// while; the network waits of every thread learn of it at once from this handler, which then
// hands the signal on to the event loop's own.
struct sigaction g_eventLoopTerm{};
struct sigaction g_eventLoopInt{};

void OnStopSignalNow(int nSignal, siginfo_t* pInfo, void* pContext)
{
    RequestProgramStop();
    const struct sigaction& next = nSignal == SIGTERM ? g_eventLoopTerm : g_eventLoopInt;
    if (next.sa_flags & SA_SIGINFO)
    {
        if (next.sa_sigaction)
            next.sa_sigaction(nSignal, pInfo, pContext);
    }
    else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN && next.sa_handler)
        next.sa_handler(nSignal);
}

void EndNetworkWaitsOnStop()
{
    struct sigaction now{};
    now.sa_sigaction = &OnStopSignalNow;
    now.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&now.sa_mask);
    (void)sigaction(SIGTERM, &now, &g_eventLoopTerm);
    (void)sigaction(SIGINT, &now, &g_eventLoopInt);
}

/// How long a stop waits for the runs to end before the program ends without them; with the pass
/// the signal may find going, within the 10 s a stop is given.
constexpr std::chrono::seconds kStopWait(6);

/// The allocator's arenas the scheduler's threads share.
constexpr int kMallocArenas = 2;

/// For a test of the program, a shorter whole number of milliseconds (nLeast to nUsual) in the
/// variable; nUsual otherwise. Nothing comes later than usual.
int ShortenedMilliseconds(const char* pszVariable, int nLeast, int nUsual)
{
    const char* pszValue = std::getenv(pszVariable);
    if (!pszValue || !*pszValue)
        return nUsual;
    char* pszEnd = nullptr;
    errno = 0;
    const long nValue = std::strtol(pszValue, &pszEnd, 10);
    if (errno != 0 || *pszEnd != '\0' || nValue < nLeast || nValue > nUsual)
        return nUsual;
    return static_cast<int>(nValue);
}

/// The gap between passes: kSchedulerTimerGapMs, or at least 500 ms in TORVIKQB_PASS_GAP_MS.
int PassGapMilliseconds()
{
    return ShortenedMilliseconds("TORVIKQB_PASS_GAP_MS", 500, kSchedulerTimerGapMs);
}

/// How long a run goes before it is named: kLongRunMilliseconds, or at least 1 s in
/// TORVIKQB_LONG_RUN_MS.
int LongRunMilliseconds()
{
    return ShortenedMilliseconds("TORVIKQB_LONG_RUN_MS", 1000, kLongRunMilliseconds);
}
}

/// The scheduler: one instance per machine, its timers on the console event loop until it is
/// asked to stop (SIGTERM or SIGINT) or killed.
class CTorvikQuellbrookSchApp : public wxAppConsole
{
public:
    bool OnInit() override
    {
        // Each thread that allocates gets an arena of its own, up to eight per core, and what a
        // run frees there stays with it: a hundred domains stalled at once held several times the
        // memory they used. The runs wait on the network, not on the allocator.
        (void)::mallopt(M_ARENA_MAX, kMallocArenas);
        const wxString strLockFolder = ServiceLockFolder(GetProgramFolder());
        m_pLock = std::make_unique<CInstanceLock>(strLockFolder, SCHEDULER_LOCK_NAME);
        // Without the lock another scheduler may act on the same accounts.
        if (m_pLock->State() == InstanceLockState::HeldByAnother)
        {
            std::cerr << "TorvikQuellbrookSch: another scheduler is running; this one exits." << std::endl;
            return EndSurplus(kSurplusSchedulerExit);
        }
        if (m_pLock->State() != InstanceLockState::Taken)
            return EndUnlocked("the single-instance lock", m_pLock->Error());
        // Another lock folder (another account's, or one given by hand) is another instance: this
        // lock keeps schedulers of every lock folder from running passes over one program folder.
        m_pPassLock = std::make_unique<CPassLock>(GetProgramFolder());
        if (m_pPassLock->State() == InstanceLockState::HeldByAnother)
        {
            // Said where the administrators look, once for each holder, as the launcher tries again.
            const RefusedSchedulerLine line = RefusedSchedulerLogLine(GetProgramFolder(), m_pPassLock->HolderPid(),
                                                                      m_pPassLock->HolderStart(), wxDateTime::Now());
            std::cerr << ShownLine(line.m_strLine).utf8_string() << std::endl;
            (void)LogServiceErrorOnceFor(line.m_strEpisode, line.m_strLine);
            return EndSurplus(kSurplusSchedulerExit);
        }
        if (m_pPassLock->State() != InstanceLockState::Taken)
            return EndUnlocked("the pass lock", m_pPassLock->Error());
        // The group reads it to learn that the scheduler runs; without it, it is told none runs.
        m_pStatus = std::make_unique<CSchedulerStatus>(strLockFolder, GetProgramFolder());
        if (!m_pStatus->Error().empty())
        {
            AppendServiceErrorLine("TorvikQuellbrookSch: the status the group reads cannot be written: " +
                                   m_pStatus->Error());
        }
        // A send killed before its sender read the data file leaves it behind.
        RemoveLeftOverMailDataFiles(GetProgramFolder());
        SetSignalHandler(SIGTERM, &CTorvikQuellbrookSchApp::OnStopSignal);
        SetSignalHandler(SIGINT, &CTorvikQuellbrookSchApp::OnStopSignal);
        EndNetworkWaitsOnStop();
        m_pTimers = std::make_unique<CEventLoopTimers>([this](int nTimerId) { m_pDlg->OnTimer(nTimerId); });
        m_pDlg = std::make_unique<CTorvikQuellbrookSchDlg>(
            SchedulerSeams{m_clock, *m_pTimers, m_workers, m_engine, m_runner, PassGapMilliseconds(),
                           LongRunMilliseconds()});
        m_pDlg->OnInitDialog();
        return true;
    }

    int OnRun() override { return m_bSurplus ? m_nExitCode : wxAppConsole::OnRun(); }

    int OnExit() override
    {
        if (m_pDlg && !m_pDlg->EndBy(std::chrono::steady_clock::now() + kStopWait))
            EndWithoutTheRuns();
        m_pDlg.reset();
        m_pTimers.reset();
        return 0;
    }

private:
    static void OnStopSignal(int) { wxTheApp->ExitMainLoop(); }

    /// A stop is obeyed within moments, whatever the peers or the files do: what still runs is cut
    /// off as a kill would cut it (the journal holds any change in flight for the next start),
    /// since the objects it uses cannot be destroyed under it. The locks go first, so that the next
    /// start is not refused meanwhile.
    [[noreturn]] void EndWithoutTheRuns()
    {
        std::cerr << "TorvikQuellbrookSch: runs still going " << kStopWait.count()
                  << " s after the stop request were cut off; their error files name them." << std::endl;
        m_pStatus.reset();
        m_pPassLock.reset();
        m_pLock.reset();
        std::_Exit(0);
    }

    bool EndSurplus(int nExitCode)
    {
        m_bSurplus = true;
        m_nExitCode = nExitCode;
        return true;
    }

    // Not a surplus start: no scheduler runs until the lock's place is mended, so it is said where
    // the administrators look, once however often the launcher tries again.
    bool EndUnlocked(const wxString& strLock, const wxString& strError)
    {
        AppendServiceErrorLine("TorvikQuellbrookSch: " + strLock + " cannot be taken, so no scheduler runs: " + strError);
        return EndSurplus(1);
    }

    std::unique_ptr<CInstanceLock> m_pLock;
    std::unique_ptr<CPassLock> m_pPassLock;
    std::unique_ptr<CSchedulerStatus> m_pStatus;
    bool m_bSurplus = false;
    int m_nExitCode = 0;
    CSystemClock m_clock;
    CWorkerThread m_workers;
    CAlertActionEngine m_engine{m_clock};
    CScheduleWork m_scheduleWork;
    CScheduleRunner m_runner{m_scheduleWork};
    std::unique_ptr<CEventLoopTimers> m_pTimers;
    std::unique_ptr<CTorvikQuellbrookSchDlg> m_pDlg;
};

wxIMPLEMENT_APP_CONSOLE(CTorvikQuellbrookSchApp);
