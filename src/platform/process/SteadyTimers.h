#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class wxEvtHandler;

// Timers that follow the monotonic clock. The event loop's own timers wait for a wall-clock time,
// so a clock stepped back held them for as long as the step (a day's step: no pass for a day);
// these count elapsed time, which no step of the wall clock moves. Reading the wall clock is left
// to what a tick does.

/// Hands a piece of work to the thread that owns the timers; called from the timers' own thread.
using PostToOwner = std::function<void(std::function<void()>)>;

/// Work handed to a wxWidgets handler runs on its event loop's thread, in the order handed.
PostToOwner PostTo(wxEvtHandler& handler);

/// Timers by id, each firing every period (or once) until stopped, measured on the monotonic
/// clock. A tick is handed to the owner through the post and called there; a tick that comes while
/// the last one has not been called yet is dropped, so an owner held up by long work gets one tick,
/// not a burst. No tick is called after its timer was stopped or started again, or after the
/// object is gone. Start and Stop belong to the owner's thread.
class CSteadyTimers
{
public:
    CSteadyTimers(std::function<void(int)> onTimer, PostToOwner post);
    ~CSteadyTimers();
    CSteadyTimers(const CSteadyTimers&) = delete;
    CSteadyTimers& operator=(const CSteadyTimers&) = delete;

    /// (Re)starts the timer: its first tick one period from now.
    void Start(int nTimerId, std::chrono::milliseconds period, bool bOnce = false);
    void Stop(int nTimerId);
    [[nodiscard]] bool IsRunning(int nTimerId) const;

private:
    struct Timer
    {
        std::chrono::steady_clock::time_point m_next;
        std::chrono::milliseconds m_period{0};
        bool m_bOnce = false;
        bool m_bHanded = false; ///< a tick is on its way to the owner
        unsigned long m_nStart = 0; ///< which start of the timer this is
    };
    /// What the timers' thread and the ticks on their way share; it outlives this object for them.
    struct Shared
    {
        std::mutex m_lock;
        std::condition_variable m_changed;
        std::map<int, Timer> m_timers;
        unsigned long m_nStarts = 0;
        bool m_bClosed = false;
        std::function<void(int)> m_onTimer;
    };

    void Run();
    /// On the owner's thread: the tick is called unless its timer changed meanwhile.
    static void Deliver(const std::shared_ptr<Shared>& pShared, int nTimerId, unsigned long nStart);

    std::shared_ptr<Shared> m_pShared;
    PostToOwner m_post;
    std::thread m_thread;
};
