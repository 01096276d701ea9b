#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <wx/string.h>

// A keyed set of threads: one run at most for each key, started unless one of the key is held, a
// wait for a run's end by a deadline on the monotonic clock, and the ended ones joined. A run is
// held from its start until its owner joins it, so the owner reads what the run wrote once it
// ended, and a key whose run ended but is not joined yet is not started again.
//
// Each run carries a Data of the owner's (when it started, what it found) beside its thread. An
// owner that keeps state of its own beside the runs keeps it under the set's lock too (Hold), so
// that one wait sees both; the calls taking a Lock are made with it held, the others take it.
//
// Threads: a run's thread touches its work and its Data; its end is handed over under the lock.
// The rest is called from any thread. The destructor makes every wait return and joins every run:
// a run ends when its work does, which the owner bounds (a stop its work asks, network time-outs).

/// The Data of runs that carry nothing beside their thread.
struct NoRunData
{
};

template <class Data = NoRunData>
class CKeyedThreads
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Lock = std::unique_lock<std::mutex>;
    struct Run
    {
        Data m_data;
        bool m_bEnded = false;
        std::thread m_thread;
    };
    /// By key; only the owner's calls remove one.
    using Runs = std::map<wxString, std::unique_ptr<Run>>;

    CKeyedThreads() = default;
    ~CKeyedThreads()
    {
        Stop();
        JoinAll();
    }
    CKeyedThreads(const CKeyedThreads&) = delete;
    CKeyedThreads& operator=(const CKeyedThreads&) = delete;

    /// The set's lock, for the calls below that take it and the owner's own state.
    [[nodiscard]] Lock Hold() { return Lock(m_lock); }

    /// Starts work on a thread of its own for the key; false when a run of the key is held, or no
    /// thread can be made (the work is not done then, and data is left as it was). The work must
    /// catch what it throws.
    [[nodiscard]] bool Start(Lock& lock, const wxString& strKey, Data&& data, std::function<void(Data&)> work)
    {
        (void)lock;
        if (m_runs.count(strKey) != 0)
            return false;
        auto pRun = std::make_unique<Run>();
        pRun->m_data = std::move(data);
        Run& run = *pRun;
        try
        {
            run.m_thread = std::thread([this, &run, work = std::move(work)] {
                work(run.m_data);
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    run.m_bEnded = true;
                }
                m_changed.notify_all();
            });
        }
        catch (const std::system_error&)
        {
            data = std::move(pRun->m_data);
            return false;
        }
        m_runs.emplace(strKey, std::move(pRun));
        return true;
    }
    [[nodiscard]] bool Start(const wxString& strKey, std::function<void()> work)
    {
        Lock lock = Hold();
        return Start(lock, strKey, Data(), [work = std::move(work)](Data&) { work(); });
    }

    /// The runs held, for the owner to read or mark under the lock.
    [[nodiscard]] Runs& Held(const Lock& lock)
    {
        (void)lock;
        return m_runs;
    }
    /// The key's run, or null when none is held.
    [[nodiscard]] Run* Find(const Lock& lock, const wxString& strKey)
    {
        (void)lock;
        const auto it = m_runs.find(strKey);
        return it == m_runs.end() ? nullptr : it->second.get();
    }
    /// Whether a run of the key started and has not ended.
    [[nodiscard]] bool IsGoing(const wxString& strKey) const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_runs.find(strKey);
        return it != m_runs.end() && !it->second->m_bEnded;
    }

    /// Drops the key's run when it has ended and joins its thread; its Data, or none when no run of
    /// the key is held or it is still going. The lock is let go while joining.
    std::optional<Data> JoinEnded(Lock& lock, const wxString& strKey)
    {
        const auto it = m_runs.find(strKey);
        if (it == m_runs.end() || !it->second->m_bEnded)
            return std::nullopt;
        std::unique_ptr<Run> pRun = std::move(it->second);
        m_runs.erase(it);
        lock.unlock();
        pRun->m_thread.join();
        lock.lock();
        return std::move(pRun->m_data);
    }
    /// Drops and joins every ended run that keep says to (all of them without keep); the lock is
    /// let go while joining.
    void JoinEnded(Lock& lock, const std::function<bool(const wxString&)>& keep = {})
    {
        std::vector<std::unique_ptr<Run>> ended;
        for (auto it = m_runs.begin(); it != m_runs.end();)
        {
            if (it->second->m_bEnded && !(keep && keep(it->first)))
            {
                ended.push_back(std::move(it->second));
                it = m_runs.erase(it);
            }
            else
                ++it;
        }
        if (ended.empty())
            return;
        lock.unlock();
        for (auto& pRun : ended)
            pRun->m_thread.join();
        lock.lock();
    }

    /// Waits until done() or deadline (TimePoint::max(): for as long as it takes); whether done()
    /// holds. done() is asked under the lock each time a run ends or Notify is called.
    template <class Done>
    bool WaitUntil(Lock& lock, TimePoint deadline, Done done)
    {
        if (deadline == TimePoint::max())
        {
            m_changed.wait(lock, done);
            return true;
        }
        return m_changed.wait_until(lock, deadline, done);
    }
    /// Waits until a run ends, Notify is called, or deadline; it may also return early.
    void WaitUntil(Lock& lock, TimePoint deadline)
    {
        if (deadline == TimePoint::max())
            m_changed.wait(lock);
        else
            (void)m_changed.wait_until(lock, deadline);
    }
    /// Wakes the waits: the owner's own state changed.
    void Notify() { m_changed.notify_all(); }

    /// Waits until deadline or Stop for the key's run to end; true when it has ended, or none is
    /// held. Nothing is joined.
    bool WaitForEnd(Lock& lock, const wxString& strKey, TimePoint deadline)
    {
        const auto ended = [&] {
            const Run* pRun = Find(lock, strKey);
            return pRun == nullptr || pRun->m_bEnded;
        };
        (void)WaitUntil(lock, deadline, [&] { return m_bStopped || ended(); });
        return ended();
    }
    /// Waits until deadline or Stop for the key's run; true when it has ended, or none is held. An
    /// ended run's thread is joined.
    bool WaitFor(const wxString& strKey, TimePoint deadline)
    {
        Lock lock = Hold();
        if (!WaitForEnd(lock, strKey, deadline))
            return false;
        (void)JoinEnded(lock, strKey);
        return true;
    }
    /// Waits until deadline or Stop for the key's run; its Data once it has ended, its thread
    /// joined, or none while it goes or when none is held.
    std::optional<Data> TakeEnded(const wxString& strKey, TimePoint deadline)
    {
        Lock lock = Hold();
        (void)WaitForEnd(lock, strKey, deadline);
        return JoinEnded(lock, strKey);
    }
    /// Waits until every run has ended, Stop or not, or until deadline; whether they all ended.
    [[nodiscard]] bool WaitForAll(TimePoint deadline)
    {
        Lock lock = Hold();
        return WaitUntil(lock, deadline, [&] {
            return std::all_of(m_runs.begin(), m_runs.end(), [](const auto& run) { return run.second->m_bEnded; });
        });
    }
    /// WaitFor returns at once from now on.
    void Stop()
    {
        {
            const Lock lock = Hold();
            m_bStopped = true;
        }
        Notify();
    }
    /// Waits for every run to end and joins it.
    void JoinAll()
    {
        Lock lock = Hold();
        Runs runs = std::move(m_runs);
        m_runs.clear();
        lock.unlock();
        for (auto& [strKey, pRun] : runs)
            pRun->m_thread.join();
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed; ///< a run ended, or the owner's Notify
    Runs m_runs;
    bool m_bStopped = false;
};
