#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/SteadyTimers.h"

namespace
{
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

/// Plays the owner's event loop: what the timers post waits here until the test runs it.
class PostedWork
{
public:
    PostToOwner Post()
    {
        return [this](std::function<void()> work) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_work.push_back(std::move(work));
            }
            m_changed.notify_all();
        };
    }
    /// Waits until some work was posted (at most the bound); whether any was.
    bool WaitForWork(SteadyClock::duration bound)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, bound, [this] { return !m_work.empty(); });
    }
    /// Takes what was posted so far, to run it on this thread.
    std::deque<std::function<void()>> Take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::deque<std::function<void()>> work;
        work.swap(m_work);
        return work;
    }
    /// Runs what is posted, as it comes, until the condition holds or the bound has passed.
    bool RunUntil(const std::function<bool()>& condition, SteadyClock::duration bound)
    {
        const auto deadline = SteadyClock::now() + bound;
        while (!condition())
        {
            if (!WaitForWork(deadline - SteadyClock::now()))
                return condition();
            for (auto& work : Take())
                work();
        }
        return true;
    }
    size_t Waiting()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_work.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
};
}

TEST(SteadyTimers, ARepeatingTimerTicksOnTheOwnersThreadUntilStopped)
{
    PostedWork loop;
    std::vector<int> ticks;
    const auto owner = std::this_thread::get_id();
    bool bOnOwner = true;
    CSteadyTimers timers(
        [&](int nTimerId) {
            ticks.push_back(nTimerId);
            bOnOwner = bOnOwner && std::this_thread::get_id() == owner;
        },
        loop.Post());
    const auto start = SteadyClock::now();
    timers.Start(7, 40ms);
    ASSERT_TRUE(loop.RunUntil([&] { return ticks.size() >= 3; }, 10s));
    EXPECT_GE(SteadyClock::now() - start, 120ms);
    EXPECT_EQ(ticks, (std::vector<int>{7, 7, 7}));
    EXPECT_TRUE(bOnOwner);
    EXPECT_TRUE(timers.IsRunning(7));

    // A tick already on its way when the timer stops is not called.
    ASSERT_TRUE(loop.WaitForWork(10s));
    timers.Stop(7);
    EXPECT_FALSE(timers.IsRunning(7));
    for (auto& work : loop.Take())
        work();
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(SteadyTimers, ARestartDropsTheTickOfTheStartBeforeAndAOnceTimerTicksOnce)
{
    PostedWork loop;
    std::vector<int> ticks;
    CSteadyTimers timers([&](int nTimerId) { ticks.push_back(nTimerId); }, loop.Post());
    timers.Start(1, 10ms);
    ASSERT_TRUE(loop.WaitForWork(10s));
    // Started again with a long period: the tick of the first start is dropped.
    timers.Start(1, 1h);
    for (auto& work : loop.Take())
        work();
    EXPECT_TRUE(ticks.empty());

    timers.Start(2, 20ms, true);
    ASSERT_TRUE(loop.RunUntil([&] { return !ticks.empty(); }, 10s));
    EXPECT_EQ(ticks, (std::vector<int>{2}));
    EXPECT_FALSE(timers.IsRunning(2));
    EXPECT_TRUE(timers.IsRunning(1));
}

TEST(SteadyTimers, AnOwnerHeldUpGetsOneTickNotABurst)
{
    PostedWork loop;
    int nTicks = 0;
    CSteadyTimers timers([&](int) { ++nTicks; }, loop.Post());
    timers.Start(1, 5ms);
    ASSERT_TRUE(loop.WaitForWork(10s));
    // Forty periods go by while the owner is busy elsewhere; the timer keeps beating meanwhile.
    const auto busyUntil = SteadyClock::now() + 200ms;
    while (SteadyClock::now() < busyUntil)
        std::this_thread::yield();
    EXPECT_EQ(loop.Waiting(), 1u);
    for (auto& work : loop.Take())
        work();
    EXPECT_EQ(nTicks, 1);
    // Once called, the next tick comes again.
    ASSERT_TRUE(loop.RunUntil([&] { return nTicks == 2; }, 10s));
}

TEST(SteadyTimers, ATickPostedBeforeTheTimersWentIsNotCalled)
{
    PostedWork loop;
    int nTicks = 0;
    {
        CSteadyTimers timers([&](int) { ++nTicks; }, loop.Post());
        timers.Start(1, 5ms);
        ASSERT_TRUE(loop.WaitForWork(10s));
    }
    for (auto& work : loop.Take())
        work();
    EXPECT_EQ(nTicks, 0);
}
