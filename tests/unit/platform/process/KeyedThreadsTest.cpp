// The keyed set of threads with runs held at a gate the test opens, so that each check sees a run
// going or ended as it means to.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process/KeyedThreads.h"
#include "support/Gate.h"

namespace
{
using Clock = std::chrono::steady_clock;

struct Found
{
    int m_nAnswer = 0;
};
}

// A run going is waited for no longer than the deadline and not started again; once it ended and
// was joined, its key starts anew.
TEST(KeyedThreads, AWaitEndsAtItsDeadlineWhileTheRunGoesAndTheKeyStartsAgainOnceItIsJoined)
{
    CKeyedThreads<> threads;
    Gate gate;
    std::atomic<int> nRuns{0};
    ASSERT_TRUE(threads.Start("CORP", [&] {
        gate.Pass();
        ++nRuns;
    }));
    EXPECT_FALSE(threads.Start("CORP", [&] { ++nRuns; }));
    EXPECT_TRUE(threads.IsGoing("CORP"));
    EXPECT_FALSE(threads.IsGoing("LAB"));

    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    EXPECT_FALSE(threads.WaitFor("CORP", deadline));
    EXPECT_GE(Clock::now(), deadline);
    EXPECT_FALSE(threads.WaitForAll(Clock::now() + std::chrono::milliseconds(20)));

    gate.Open();
    EXPECT_TRUE(threads.WaitFor("CORP", Clock::time_point::max()));
    EXPECT_FALSE(threads.IsGoing("CORP"));
    EXPECT_EQ(nRuns, 1);
    // No run held: nothing to wait for.
    EXPECT_TRUE(threads.WaitFor("CORP", Clock::now()));
    ASSERT_TRUE(threads.Start("CORP", [&] { ++nRuns; }));
    EXPECT_TRUE(threads.WaitForAll(Clock::now() + std::chrono::seconds(30)));
    EXPECT_TRUE(threads.WaitFor("CORP", Clock::now()));
    EXPECT_EQ(nRuns, 2);
}

// An ended run is held, and its key not started again, until it is joined; joining the ended
// leaves the one going and hands over what each run wrote.
TEST(KeyedThreads, JoiningTheEndedDropsThemWithWhatTheyWroteAndLeavesTheRunsGoing)
{
    CKeyedThreads<Found> threads;
    Gate gate;
    auto lock = threads.Hold();
    ASSERT_TRUE(threads.Start(lock, "CORP", Found{}, [](Found& found) { found.m_nAnswer = 42; }));
    ASSERT_TRUE(threads.Start(lock, "LAB", Found{}, [](Found& found) { found.m_nAnswer = 7; }));
    ASSERT_TRUE(threads.Start(lock, "SLOW", Found{}, [&](Found& found) {
        gate.Pass();
        found.m_nAnswer = 1;
    }));
    ASSERT_TRUE(threads.WaitUntil(lock, Clock::now() + std::chrono::seconds(30), [&] {
        return threads.Find(lock, "CORP")->m_bEnded && threads.Find(lock, "LAB")->m_bEnded;
    }));
    EXPECT_FALSE(threads.Start(lock, "CORP", Found{}, [](Found&) {}));

    const std::optional<Found> corp = threads.JoinEnded(lock, "CORP");
    ASSERT_TRUE(corp.has_value());
    EXPECT_EQ(corp->m_nAnswer, 42);
    EXPECT_EQ(threads.Find(lock, "CORP"), nullptr);
    EXPECT_FALSE(threads.JoinEnded(lock, "SLOW").has_value());
    EXPECT_FALSE(threads.JoinEnded(lock, "NONE").has_value());

    // Kept when asked to: the ended LAB stays with its answer.
    threads.JoinEnded(lock, [](const wxString& strKey) { return strKey == "LAB"; });
    ASSERT_NE(threads.Find(lock, "LAB"), nullptr);
    EXPECT_EQ(threads.Find(lock, "LAB")->m_data.m_nAnswer, 7);
    threads.JoinEnded(lock);
    EXPECT_EQ(threads.Find(lock, "LAB"), nullptr);
    ASSERT_NE(threads.Find(lock, "SLOW"), nullptr);
    EXPECT_FALSE(threads.Find(lock, "SLOW")->m_bEnded);
    EXPECT_EQ(threads.Held(lock).size(), 1u);

    gate.Open();
    ASSERT_TRUE(threads.WaitUntil(lock, Clock::time_point::max(), [&] { return threads.Find(lock, "SLOW")->m_bEnded; }));
    const std::optional<Found> slow = threads.JoinEnded(lock, "SLOW");
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->m_nAnswer, 1);
}

// The owner's own state, kept under the set's lock, is waited for like a run's end.
TEST(KeyedThreads, AWaitOnTheOwnersStateEndsWhenItIsNotified)
{
    CKeyedThreads<> threads;
    bool bQueued = false;
    std::thread owner([&] {
        {
            const auto lock = threads.Hold();
            bQueued = true;
        }
        threads.Notify();
    });
    auto lock = threads.Hold();
    EXPECT_TRUE(threads.WaitUntil(lock, Clock::now() + std::chrono::seconds(30), [&] { return bQueued; }));
    lock.unlock();
    owner.join();
}

// Stop ends every wait for a run at once, but not the wait for them all, which the end of the
// program takes its time for.
TEST(KeyedThreads, StopEndsTheWaitsForARunButNotTheWaitForAll)
{
    CKeyedThreads<> threads;
    Gate gate;
    ASSERT_TRUE(threads.Start("CORP", [&] { gate.Pass(); }));
    std::future<bool> waited = std::async(std::launch::async, [&] {
        return threads.WaitFor("CORP", Clock::time_point::max());
    });
    threads.Stop();
    EXPECT_FALSE(waited.get());
    EXPECT_TRUE(threads.IsGoing("CORP"));
    EXPECT_FALSE(threads.WaitForAll(Clock::now() + std::chrono::milliseconds(20)));
    gate.Open();
    EXPECT_TRUE(threads.WaitForAll(Clock::now() + std::chrono::seconds(30)));
}

// Destroyed with runs going and ended: it waits for the going ones, whose work still has what it
// was given, and joins them all.
TEST(KeyedThreads, DestructionWithRunsGoingWaitsForThemAndJoinsEveryOne)
{
    auto pThreads = std::make_unique<CKeyedThreads<>>();
    Gate gate;
    std::atomic<int> nEnded{0};
    for (const char* key : {"CORP", "LAB", "BRANCH"})
        ASSERT_TRUE(pThreads->Start(key, [&] {
            gate.Pass();
            // Long enough after the gate that a destructor that did not wait would be gone.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ++nEnded;
        }));
    ASSERT_TRUE(pThreads->Start("DONE", [&] { ++nEnded; }));
    ASSERT_TRUE(pThreads->WaitFor("DONE", Clock::now() + std::chrono::seconds(30)));
    ASSERT_TRUE(pThreads->Start("ENDED", [&] { ++nEnded; }));
    std::thread opener([&] { gate.Open(); });
    pThreads.reset();
    EXPECT_EQ(nEnded, 5);
    opener.join();
}
