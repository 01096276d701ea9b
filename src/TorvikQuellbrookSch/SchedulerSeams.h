#pragma once
#include <functional>

#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "TorvikQuellbrookSch/AlertRunRequest.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"
#include "platform/datetime/DateTime.h"

/// The gap between one pass and the next.
constexpr int kSchedulerTimerGapMs = 30000;

// What the scheduler takes from outside, so that tests set the time, fire the timers and watch the
// work it hands on, without waiting.

/// Every time the scheduler reads: the local date and time now.
class ISchedulerClock
{
public:
    virtual ~ISchedulerClock() = default;
    virtual CDateTime Now() const = 0;
};

/// The two timers of the scheduler, each firing every nMilliseconds until stopped.
class ISchedulerTimers
{
public:
    virtual ~ISchedulerTimers() = default;
    virtual void Start(int nTimerId, int nMilliseconds) = 0;
    virtual void Stop(int nTimerId) = 0;
};

/// Starts the schedule worker.
class IWorkerStarter
{
public:
    virtual ~IWorkerStarter() = default;
    /// False when no thread could be started.
    virtual bool Start(std::function<void()> work) = 0;
    /// Waits until a worker it started has ended.
    virtual void Wait() = 0;
};

/// The alert and action engine, run for one domain on a thread of its own; runs of other domains
/// go on at the same time.
class IAlertEngine
{
public:
    virtual ~IAlertEngine() = default;
    virtual AlertRunResult RunAlertAndActions(const AlertRunRequest& request) = 0;
};

class CDomainBinds;
class CDomainRuns;

/// What the schedule worker is handed: the time, the program folder, the run list and log it
/// records each run in, the notes it says once, the scheduler's stop request, and the binds and
/// runs kept from pass to pass. They are the dialog's, which clears the list on a new day. Without
/// binds a pass binds on its own; without runs it builds every domain's reports itself.
struct ScheduleRunContext
{
    const ISchedulerClock& m_clock;
    wxString m_strProgramFolder; ///< with a trailing "/"
    CScheduleRunList& m_runs;
    wxString m_strRunLogPath;
    CSchedulerNotes& m_notes;
    std::function<bool()> m_stopRequested = [] { return false; };
    CDomainBinds* m_pBinds = nullptr;
    CDomainRuns* m_pRuns = nullptr;
};

/// The schedule runner, run on the schedule worker.
class IScheduleRunner
{
public:
    virtual ~IScheduleRunner() = default;
    virtual void RunSchedules(const ScheduleRunContext& context) = 0;
    /// A domain's test bind before its schedules run; called on a thread of its own for each domain.
    virtual bool TestDomainBind(const DomainAccount& account, const std::function<bool()>& stopRequested,
                                wxString& strError) = 0;
};

/// The seams one scheduler works with; they outlive it.
struct SchedulerSeams
{
    ISchedulerClock& m_clock;
    ISchedulerTimers& m_timers;
    IWorkerStarter& m_workers;
    IAlertEngine& m_engine;
    IScheduleRunner& m_runner;
    /// Between the passes; shorter only for tests of the program.
    int m_nTimerGapMs = kSchedulerTimerGapMs;
};
