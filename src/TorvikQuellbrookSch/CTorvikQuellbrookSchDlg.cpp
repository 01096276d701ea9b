#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <sys/stat.h>

#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/DomainPass.h"
#include "TorvikQuellbrookSch/JournalIndex.h"
#include "TorvikQuellbrookSch/JournalSettle.h"
#include "platform/files/NativePath.h"
#include "platform/process/NetworkWaits.h"
#include "platform/files/ProgramFolder.h"
#include "platform/adsi/AdsSession.h"
#include "platform/files/FileIo.h"
#include "platform/text/SecretText.h"
#include "platform/files/ProgramLayout.h"

namespace
{
void MakeFolder(const wxString& strPath)
{
    // A failure shows later, when the logs in it cannot be opened.
    (void)MakeDataFolder(strPath);
}
}

CTorvikQuellbrookSchDlg::CTorvikQuellbrookSchDlg(const SchedulerSeams& seams) : m_seams(seams)
{
    m_strProgramFolder = GetProgramFolder();
    m_pScheduleBinds = std::make_unique<CDomainBinds>(
        [this](const DomainAccount& account, const StopToken& stop, wxString& strError) {
            return m_seams.m_runner.TestDomainBind(account, stop, strError);
        },
        Stop());
    m_pScheduleRuns = std::make_unique<CDomainRuns<>>("scheduled reports run", m_seams.m_nLongRunMs);
    m_pAlertPass = std::make_unique<CAlertPass>(AlertPassContext{
        m_seams, m_notes, Stop(), [this](const wxString& strFolderName) { return TakeFromSettle(strFolderName); }});
}

StopToken CTorvikQuellbrookSchDlg::Stop() const
{
    return StopToken(m_bStopRequested).AndProgram();
}

bool CTorvikQuellbrookSchDlg::Stopping() const
{
    return Stop().StopRequested();
}

CTorvikQuellbrookSchDlg::~CTorvikQuellbrookSchDlg()
{
    m_bStopRequested = true;
    m_seams.m_timers.Stop(kAlertTimerId);
    m_seams.m_timers.Stop(kScheduleTimerId);
    m_pScheduleRuns->Stop();
    m_settle.JoinAll();
    m_pAlertPass->EndBinds();
    // A run going is waited for and its day marked, as a pass on this thread would have.
    RunSayingFailure("ending the alert runs",
                     [this] { m_pAlertPass->EndRuns(std::chrono::steady_clock::time_point::max()); });
    // The worker uses this object to the end, its binds and runs too.
    (void)m_seams.m_workers.WaitUntil(std::chrono::steady_clock::time_point::max());
    m_pScheduleBinds.reset();
    m_pScheduleRuns.reset();
    m_pAlertPass.reset();
}

bool CTorvikQuellbrookSchDlg::EndBy(std::chrono::steady_clock::time_point deadline)
{
    m_bStopRequested = true;
    m_seams.m_timers.Stop(kAlertTimerId);
    m_seams.m_timers.Stop(kScheduleTimerId);
    m_pScheduleRuns->Stop();
    // The worker first: it starts no run once it is asked to stop.
    const bool bEnded = m_seams.m_workers.WaitUntil(deadline) && m_settle.WaitForAll(deadline) &&
                        m_pAlertPass->WaitForAll(deadline) && m_pScheduleRuns->WaitForAll(deadline);
    m_pAlertPass->EndRuns(std::chrono::steady_clock::now());
    if (bEnded)
        return true;
    m_pAlertPass->SayCutOff();
    m_pScheduleRuns->SayCutOff();
    return false;
}

void CTorvikQuellbrookSchDlg::OnInitDialog()
{
    m_strProgramFolder = GetProgramFolder();
    MakeFolder(ProgramFolderPath(m_strProgramFolder, {kTempDataFolder}));
    MakeFolder(ProgramFolderPath(m_strProgramFolder, {kTempDataFolder, kRunLogsFolder}));
    m_strScheduleRunLogPath = RunLogPath(m_strProgramFolder, kScheduleRunLogName);

    const CDateTime start = m_seams.m_clock.Now();
    m_pAlertPass->Start(m_strProgramFolder, RunLogPath(m_strProgramFolder, kAlertRunLogName), start);
    CDateTime logDay = start.DateOnly();
    PathInfo info;
    if (StatPath(m_strScheduleRunLogPath, info) && info.m_kind != PathKind::Missing)
        logDay = LoadedRunLogDay(LoadScheduleRunLog(m_strScheduleRunLogPath, start, m_listScheduleRuns));
    else
        (void)RewriteRunLog(m_strScheduleRunLogPath, RunLogDateText(start));
    // The list is the log's day's: a day before today ends at the first schedule pass and owes
    // what it did not run, as in a scheduler that ran on over the time it was down.
    m_timeScheduleListReset = logDay.GetDayNumber() == start.GetDayNumber() ? start : logDay;
    // On a thread of its own: what a member planted in one journal holds up neither the first
    // pass nor a stop request.
    auto settle = m_settle.Hold();
    if (m_settle.Find(settle, kSettleRun) == nullptr)
    {
        CDomainFolderListing listing = CDomainFolderListing::Take();
        SettleState state;
        state.m_left = listing.Names();
        // One that cannot start leaves each domain's journal to its own pass, which settles it first.
        (void)m_settle.Start(settle, kSettleRun, std::move(state),
                             [this, listing = std::move(listing)](SettleState& left) {
                                 SettleStoppedPasses(listing, left);
                             });
    }
    settle.unlock();
    m_seams.m_timers.Start(kAlertTimerId, std::min(kFirstPassDelayMs, m_seams.m_nTimerGapMs));
}

void CTorvikQuellbrookSchDlg::SettleStoppedPasses(const CDomainFolderListing& listing, SettleState& state)
{
    // Changes a killed pass left unlogged are logged now, not only when the domain's alert is next
    // due; a domain without such changes is not bound. What the passes say of the folders they
    // leave out they say themselves.
    for (const wxString& strFolderName : listing.Names())
    {
        if (Stopping())
            return;
        {
            const auto lock = m_settle.Hold();
            const auto it = std::find(state.m_left.begin(), state.m_left.end(), strFolderName);
            // A pass took it: the engine settles it first thing.
            if (it == state.m_left.end())
                continue;
            state.m_left.erase(it);
            state.m_strSettling = strFolderName;
        }
        RunSayingFailure("settling a journal", [&] { SettleDomain(listing, strFolderName); });
        {
            const auto lock = m_settle.Hold();
            state.m_strSettling.clear();
        }
        m_settle.Notify();
    }
}

void CTorvikQuellbrookSchDlg::SettleDomain(const CDomainFolderListing& listing, const wxString& strFolderName)
{
    // Only a folder that holds a domain's connection has a journal worth reading.
    const DomainFolderRef folder{strFolderName, listing.Resolve(strFolderName)};
    const wxString& strFolder = folder.m_strPath;
    SettingsRead<ConnectionSettings> connection = ReadConnectionFile(strFolder);
    if (!connection)
        return;
    DomainAccount& logon = connection.m_value.m_account;
    const wxString strJournal = ActionJournalPath(m_strProgramFolder, strFolderName);
    const StopToken stop = Stop();
    if (!HasOpenJournalRecords(strJournal, stop))
    {
        WipeSecret(logon.m_strPassword);
        return;
    }
    AdsSession session(logon.m_strServer, logon.m_strUser, logon.m_strPassword, stop);
    WipeSecret(logon.m_strPassword);
    (void)ReconcileActionJournal(
        strJournal, folder, session, Clock(),
        [&](const wxString& strNote) { AppendDomainErrorLine(strFolder, strNote); }, stop);
}

bool CTorvikQuellbrookSchDlg::SettlesNow(const CKeyedThreads<SettleState>::Lock& lock, const wxString& strFolderName)
{
    const auto* pRun = m_settle.Find(lock, kSettleRun);
    return pRun != nullptr && !pRun->m_data.m_strSettling.empty() &&
           pRun->m_data.m_strSettling.CmpNoCase(strFolderName) == 0;
}

bool CTorvikQuellbrookSchDlg::TakeFromSettle(const wxString& strFolderName)
{
    auto lock = m_settle.Hold();
    // A journal that settles at once costs the pass nothing; one that takes long, this domain
    // only: the pass goes on without it and a later pass tries again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBindWaitMilliseconds);
    if (!m_settle.WaitUntil(lock, deadline, [&] { return !SettlesNow(lock, strFolderName); }))
        return false;
    if (auto* pRun = m_settle.Find(lock, kSettleRun))
    {
        std::vector<wxString>& left = pRun->m_data.m_left;
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](const wxString& strName) { return strName.CmpNoCase(strFolderName) == 0; }),
                   left.end());
    }
    return true;
}

void CTorvikQuellbrookSchDlg::OnTimer(int nTimerId)
{
    if (nTimerId != kAlertTimerId && nTimerId != kScheduleTimerId)
        return;
    m_seams.m_timers.Stop(nTimerId);
    // Whatever a pass meets, the other timer is armed, or the scheduler would stop for good.
    RunSayingFailure(wxString::Format("timer %d pass", nTimerId), [&] {
        if (nTimerId == kAlertTimerId)
            m_pAlertPass->Run();
        else
            StartScheduleWorker();
    });
    m_seams.m_timers.Start(nTimerId == kAlertTimerId ? kScheduleTimerId : kAlertTimerId, m_seams.m_nTimerGapMs);
}

void CTorvikQuellbrookSchDlg::StartScheduleWorker()
{
    const CDateTime now = m_seams.m_clock.Now();
    // Only a later day ends the list's: a clock stepped back runs nothing of that day again.
    if (now.GetDayNumber() > m_timeScheduleListReset.GetDayNumber())
    {
        // What the day that ended did not run is owed to it; a day before it is gone for good.
        m_pendingDayEnd =
            std::make_unique<ScheduleDayEnd>(ScheduleDayEnd::Of(m_timeScheduleListReset, m_listScheduleRuns.Rows()));
        m_listScheduleRuns.Clear();
        m_timeScheduleListReset = now;
        (void)RewriteRunLog(m_strScheduleRunLogPath, RunLogDateText(now));
    }
    // One worker at a time: timer 2 starts none while the last one goes.
    if (m_seams.m_workers.IsGoing())
        return;
    // No worker runs: the one started now is the only one to use it.
    if (m_pendingDayEnd)
        m_pWorkerDayEnd = std::move(m_pendingDayEnd);
    (void)m_seams.m_workers.Start([this] { ScheduleThreadProc(); });
}

void CTorvikQuellbrookSchDlg::ScheduleThreadProc()
{
    RunSayingFailure("the schedule worker", [this] {
        m_seams.m_runner.RunSchedules({m_seams.m_clock, m_strProgramFolder, m_listScheduleRuns,
                                       m_strScheduleRunLogPath, m_notes, Stop(),
                                       m_pScheduleBinds.get(), m_pScheduleRuns.get(), m_pWorkerDayEnd.get()});
    });
}
