#pragma once
#include <vector>

#include <wx/event.h>

#include "platform/process/ProcessRunner.h"
#include "platform/process/SteadyTimers.h"

/// The name of the lock that keeps the launcher to one instance on the machine; it is kept in the
/// folder ServiceLockFolder gives. Not a well-formed GUID, and used as it is.
inline const wxString LAUNCHER_LOCK_NAME = "{403667g55-0F50-43jhg-cf491-3849hjhj07E5654g5}";

/// The launcher's hidden state: it starts the scheduler at once and keeps one of its own running.
/// A scheduler of its own that was killed is started again a second later; one that ended by itself is
/// started again on the next ten-second tick. While another scheduler holds the lock, each tick's
/// start ends at once, and only the first of those says so.
class CTorvikQBKHelperDlg : public wxEvtHandler
{
public:
    static constexpr int kTimerId = 1;
    static constexpr int kTimerMs = 10000;
    static constexpr int kRestartTimerId = 2;

    CTorvikQBKHelperDlg();
    ~CTorvikQBKHelperDlg() override;
    CTorvikQBKHelperDlg(const CTorvikQBKHelperDlg&) = delete;
    CTorvikQBKHelperDlg& operator=(const CTorvikQBKHelperDlg&) = delete;

    /// Starts the scheduler and the timer.
    void OnInitDialog();

    /// Takes the children that ended (from ReapEndedChildren).
    void OnChildrenEnded(const std::vector<EndedChild>& ended);

private:
    void OnTimer(int nTimerId);
    void StartScheduler();

    int m_nScheduler = 0; ///< the running scheduler this launcher started, or 0
    bool m_bQuiet = false; ///< the last start ended as surplus: the next ones say nothing
    /// The tick and a killed scheduler's start a second later, on the monotonic clock: a step of
    /// the wall clock holds neither. Ended before the handler they post to.
    CSteadyTimers m_timers;
};
