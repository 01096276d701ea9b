// Each domain folder's run of a pass with work held at a gate the test opens: a run going is not
// started again, its waits end by their deadline or the stop, and what the error files are told of
// a run that goes on too long or is cut off.
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/DomainRuns.h"
#include "support/Gate.h"
#include "support/TempFolder.h"

namespace
{
using Clock = std::chrono::steady_clock;

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
}

TEST(DomainRuns, ARunGoingIsNotStartedAgainAndItsFolderStartsOnceItEnded)
{
    Gate gate;
    std::atomic<int> nRuns{0};
    CDomainRuns<> runs("scheduled reports run", 60000);
    ASSERT_TRUE(runs.Start("CORP", [&] {
        gate.Pass();
        ++nRuns;
    }));
    EXPECT_FALSE(runs.Start("CORP", [&] { ++nRuns; }));
    EXPECT_TRUE(runs.IsGoing("CORP"));
    // A copy of the folder is a run of its own.
    ASSERT_TRUE(runs.Start("CORP_1", [&] { ++nRuns; }));
    EXPECT_TRUE(runs.WaitFor("CORP_1", Clock::now() + std::chrono::seconds(30)));

    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    EXPECT_FALSE(runs.WaitFor("CORP", deadline));
    EXPECT_GE(Clock::now(), deadline);
    gate.Open();
    EXPECT_TRUE(runs.WaitFor("CORP", Clock::time_point::max()));
    EXPECT_FALSE(runs.IsGoing("CORP"));
    // Ended, it is held until the pass has taken it.
    EXPECT_TRUE(runs.IsHeld("CORP"));
    EXPECT_FALSE(runs.Start("CORP", [&] { ++nRuns; }));
    std::vector<wxString> taken;
    runs.TakeEnded(Clock::now(), [&](const wxString& strDomain, NoRunData&&) { taken.push_back(strDomain); });
    EXPECT_EQ(taken, (std::vector<wxString>{"CORP", "CORP_1"}));
    EXPECT_FALSE(runs.IsHeld("CORP"));
    ASSERT_TRUE(runs.Start("CORP", [&] { ++nRuns; }));
    EXPECT_TRUE(runs.WaitForAll(Clock::now() + std::chrono::seconds(30)));
    EXPECT_EQ(nRuns, 3);
    runs.GiveBackMemory();
}

// What a run found is the pass's once it ended, whatever other folders start meanwhile; one still
// going is waited for until the deadline and taken at a later call.
TEST(DomainRuns, WhatARunFoundIsHandedBackOnceItEndedAndNoOtherFoldersStartDropsIt)
{
    struct Found
    {
        int m_nGiven = 0;
        int m_nAnswer = 0;
    };
    const auto times7 = [](Found& found) { found.m_nAnswer = found.m_nGiven * 7; };
    Gate gate;
    CDomainRuns<Found> runs("alert and actions run", 60000);
    ASSERT_TRUE(runs.Start("CORP", Found{6, 0}, times7));
    ASSERT_TRUE(runs.Start("SLOW", Found{1, 0}, [&](Found& found) {
        gate.Pass();
        found.m_nAnswer = 1;
    }));
    ASSERT_TRUE(runs.WaitFor("CORP", Clock::now() + std::chrono::seconds(30)));
    ASSERT_TRUE(runs.Start("LAB", Found{2, 0}, times7));
    ASSERT_TRUE(runs.WaitFor("LAB", Clock::now() + std::chrono::seconds(30)));

    std::map<wxString, int> answers;
    const auto take = [&](const wxString& strDomain, Found&& found) { answers[strDomain] = found.m_nAnswer; };
    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    runs.TakeEnded(deadline, take);
    EXPECT_GE(Clock::now(), deadline);
    EXPECT_EQ(answers, (std::map<wxString, int>{{"CORP", 42}, {"LAB", 14}}));
    EXPECT_TRUE(runs.IsHeld("SLOW"));

    gate.Open();
    answers.clear();
    runs.TakeEnded(Clock::time_point::max(), take);
    EXPECT_EQ(answers, (std::map<wxString, int>{{"SLOW", 1}}));
    EXPECT_FALSE(runs.IsHeld("SLOW"));
}

// The stop ends the pass's waits at once; the program's end still waits for the runs, and the
// destructor for the one still going.
TEST(DomainRuns, TheStopEndsTheWaitsAndTheDestructorWaitsForTheRunGoing)
{
    Gate gate;
    std::atomic<bool> bEnded{false};
    auto pRuns = std::make_unique<CDomainRuns<>>("alert and actions run", 60000);
    ASSERT_TRUE(pRuns->Start("CORP", [&] {
        gate.Pass();
        bEnded = true;
    }));
    pRuns->Stop();
    EXPECT_FALSE(pRuns->WaitFor("CORP", Clock::time_point::max()));
    EXPECT_FALSE(pRuns->WaitForAll(Clock::now() + std::chrono::milliseconds(20)));
    std::thread opener([&] { gate.Open(); });
    pRuns.reset();
    EXPECT_TRUE(bEnded);
    opener.join();
}

// A run going past its bound is named once in its folder's error file, and one the program ends
// without as cut off; a run without a folder, or that ended, is named nowhere.
TEST(DomainRuns, ARunGoingTooLongIsNamedOnceAndOneStillGoingAtTheEndAsCutOff)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string errorFile = folder.Path("error.txt");
    Gate gate;
    CDomainRuns<> runs("alert and actions run", 1);
    ASSERT_TRUE(runs.Start("CORP", [&] { gate.Pass(); }, wxString::FromUTF8(folder.Path(""))));
    ASSERT_TRUE(runs.Start("NOWHERE", [&] { gate.Pass(); }));
    ASSERT_TRUE(runs.Start("QUICK", [] {}, wxString::FromUTF8(folder.Path(""))));
    ASSERT_TRUE(runs.WaitFor("QUICK", Clock::now() + std::chrono::seconds(30)));
    const auto started = Clock::now();
    while (Clock::now() - started < std::chrono::milliseconds(5))
        std::this_thread::yield();

    runs.SayLongRuns();
    runs.SayLongRuns();
    std::string text = ReadAllBytes(errorFile);
    EXPECT_EQ(Count(text, "The alert and actions run of \"CORP\" started at "), 1u) << text;
    EXPECT_EQ(Count(text, " has not ended after 0.001 seconds; it is not started again until it ends."), 1u) << text;
    EXPECT_EQ(Count(text, "QUICK"), 0u) << text;

    runs.SayCutOff();
    text = ReadAllBytes(errorFile);
    EXPECT_EQ(Count(text, " had not ended when the scheduler stopped, and was cut off; what it had not finished "
                          "is not counted as run."),
              1u)
        << text;
    EXPECT_EQ(Count(text, "NOWHERE"), 0u) << text;
    EXPECT_EQ(Count(text, "QUICK"), 0u) << text;
    gate.Open();
}
