#pragma once
#include <atomic>
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "platform/datetime/DateTime.h"

/// Timer 1 runs the alert pass, timer 2 starts the schedule worker; each arms the other when done.
constexpr int kAlertTimerId = 1;
constexpr int kScheduleTimerId = 2;
constexpr int kFirstPassDelayMs = 10000;
constexpr int kTimerGapMs = 30000;

/// The scheduler's timers, run lists and run logs. It has no window: the timers and the worker
/// come through the seams, and every time it reads comes from the clock. Each pass gets what it
/// needs in a request of its own.
class CTorvikQuellbrookSchDlg
{
public:
    explicit CTorvikQuellbrookSchDlg(const SchedulerSeams& seams);
    ~CTorvikQuellbrookSchDlg();
    CTorvikQuellbrookSchDlg(const CTorvikQuellbrookSchDlg&) = delete;
    CTorvikQuellbrookSchDlg& operator=(const CTorvikQuellbrookSchDlg&) = delete;

    /// Start-up: the tables, the run-log folder and both logs (loaded, or made with today's date),
    /// the reset times, what a stopped pass left unlogged settled, and timer 1 armed for the first
    /// pass.
    void OnInitDialog();

    /// A timer fired: id 1 the alert pass, id 2 the schedule start; any other id does nothing.
    void OnTimer(int nTimerId);

    const ISchedulerClock& Clock() const { return m_seams.m_clock; }
    bool IsScheduleRunning() const { return m_bScheduleRunning; }

    wxString m_strProgramFolder; ///< with a trailing "/"
    CDateTime m_timeScheduleListReset;
    CDateTime m_timeAlertListReset;
    CScheduleRunList m_listScheduleRuns;
    CAlertRunList m_listAlertRuns;
    wxString m_strAlertRunLogPath;
    wxString m_strScheduleRunLogPath;

private:
    void SettleStoppedPasses();
    void RunAlertPass();
    void RunAlertForDomain(const wxString& strFolderName, const wxString& strFolder);
    void StartScheduleWorker();
    void ScheduleThreadProc();

    SchedulerSeams m_seams;
    /// Set by timer 2 before the worker starts and cleared by the worker at its end, so timer 2
    /// never starts a second worker.
    std::atomic<bool> m_bScheduleRunning{false};
    /// What this scheduler said once in the error files, which no pass repeats.
    CSchedulerNotes m_notes;
};
