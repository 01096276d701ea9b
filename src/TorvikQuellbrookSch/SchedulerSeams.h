#pragma once
#include <functional>

#include <wx/string.h>

#include "TorvikQuellbrookSch/AlertRunRequest.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"
#include "platform/datetime/DateTime.h"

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

/// The alert and action engine, run for one domain on the dialog thread.
class IAlertEngine
{
public:
    virtual ~IAlertEngine() = default;
    virtual AlertRunResult RunAlertAndActions(const AlertRunRequest& request) = 0;
};

/// What the schedule worker is handed: the time, the program folder, the run list and log it
/// records each run in, the notes it says once, and the scheduler's stop request. They are the
/// dialog's, which clears the list on a new day.
struct ScheduleRunContext
{
    const ISchedulerClock& m_clock;
    wxString m_strProgramFolder; ///< with a trailing "/"
    CScheduleRunList& m_runs;
    wxString m_strRunLogPath;
    CSchedulerNotes& m_notes;
    std::function<bool()> m_stopRequested = [] { return false; };
};

/// The schedule runner, run on the schedule worker.
class IScheduleRunner
{
public:
    virtual ~IScheduleRunner() = default;
    virtual void RunSchedules(const ScheduleRunContext& context) = 0;
};

/// The seams one scheduler works with; they outlive it.
struct SchedulerSeams
{
    ISchedulerClock& m_clock;
    ISchedulerTimers& m_timers;
    IWorkerStarter& m_workers;
    IAlertEngine& m_engine;
    IScheduleRunner& m_runner;
};
