#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildProcess.h"
#include "support/SteppedWallClock.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kLauncherLock = "{403667g55-0F50-43jhg-cf491-3849hjhj07E5654g5}";
const std::string kSchedulerLock = "{7CB3D5D4-4A23-4C91-8887-FA05A4813694}";
const std::string kSurplusScheduler = "TorvikQuellbrookSch: another scheduler is running; this one exits.";

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds bound)
{
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

/// A program folder with copies of the launcher and the scheduler, their locks in a folder of the
/// test. This process collects the schedulers the launchers leave behind, and every program still
/// running at the end is killed.
class LauncherProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
        fs::create_directories(m_root.Path("program"));
        fs::create_directories(m_root.Path("lock"));
        fs::copy_file(TQB_LAUNCHER_BINARY, Launcher());
        fs::copy_file(TQB_SCHEDULER_BINARY, m_root.Path("program/TorvikQuellbrookSch"));
    }

    void TearDown() override
    {
        // A failed test may leave schedulers that hold no lock: every child goes, of the launchers and
        // of this process, which the orphans of the launchers came to.
        for (pid_t pid : m_started)
        {
            for (const ProcessEntry& child : ChildrenOf(pid))
                kill(child.m_pid, SIGKILL);
            kill(pid, SIGKILL);
        }
        for (const ProcessEntry& child : ChildrenOf(getpid()))
            kill(child.m_pid, SIGKILL);
        while (waitpid(-1, nullptr, 0) > 0)
            ;
    }

    std::string Launcher() const { return m_root.Path("program/TorvikQBKHelper"); }

    /// The launcher's starts go through a script that counts them and then runs the scheduler itself.
    void CountSchedulerStarts()
    {
        fs::rename(m_root.Path("program/TorvikQuellbrookSch"), m_root.Path("program/TorvikQuellbrookSch.real"));
        WriteAllBytes(m_root.Path("program/TorvikQuellbrookSch"),
                      "#!/bin/sh\necho start >> '" + m_root.Path("starts") + "'\nexec '" +
                          m_root.Path("program/TorvikQuellbrookSch.real") + "'\n");
        fs::permissions(m_root.Path("program/TorvikQuellbrookSch"), fs::perms::owner_all);
    }
    long SchedulerStarts() const
    {
        const std::string text = ReadAllBytes(m_root.Path("starts"));
        return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }

    pid_t StartLauncher(const std::string& stderrName)
    {
        const pid_t pid = StartProgram(Launcher(), ServiceEnvironment(m_root.Path("lock")), m_root.Path(stderrName));
        if (pid > 0)
            m_started.push_back(pid);
        return pid;
    }

    /// The running process whose id the lock file holds, or 0.
    pid_t LockHolder(const std::string& lockName) const
    {
        const pid_t pid = static_cast<pid_t>(std::atol(ReadAllBytes(m_root.Path("lock/" + lockName)).c_str()));
        return pid > 0 && IsRunning(pid) ? pid : 0;
    }

    /// The scheduler holding its lock as a child of the launcher, or 0.
    pid_t SchedulerOf(pid_t launcher) const
    {
        const pid_t scheduler = LockHolder(kSchedulerLock);
        return scheduler > 0 && ReadProcessEntry(scheduler).m_parent == launcher ? scheduler : 0;
    }

    TempFolder m_root;
    std::vector<pid_t> m_started;
};
}

TEST_F(LauncherProcessTest, StartsTheSchedulerAtOnceAndBringsAKilledOneBackWithinTenSeconds)
{
    const auto start = Clock::now();
    const pid_t launcher = StartLauncher("launcher.err");
    ASSERT_GT(launcher, 0);

    pid_t first = 0;
    ASSERT_TRUE(WaitUntil([&] { return (first = SchedulerOf(launcher)) != 0; }, std::chrono::seconds(10)))
        << "no scheduler within ten seconds of the launcher's start";

    // Killed, at once and after a tick of the launcher; the wait's bound is the ten seconds a
    // restart may take.
    pid_t previous = first;
    for (int nKill = 0; nKill < 2; ++nKill)
    {
        SCOPED_TRACE(nKill);
        if (nKill == 1)
        {
            // Not a wait for anything the launcher does: a tick with its scheduler running starts
            // nothing there is to see, so the test lets one go by before the checks below.
            ASSERT_TRUE(WaitUntil([&] { return Clock::now() - start > std::chrono::seconds(12); },
                                  std::chrono::seconds(15)));
        }
        ASSERT_EQ(0, kill(previous, SIGKILL));
        pid_t next = 0;
        ASSERT_TRUE(WaitUntil([&] { return (next = SchedulerOf(launcher)) != 0 && next != previous; },
                              std::chrono::seconds(10)))
            << "the killed scheduler was not running again within ten seconds";
        previous = next;
    }

    // While its own scheduler runs the launcher starts no other: no surplus line, one child.
    const std::vector<ProcessEntry> children = ChildrenOf(launcher);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].m_pid, previous);
    EXPECT_EQ("", ReadAllBytes(m_root.Path("launcher.err")));

    // Stopping the launcher leaves the scheduler to the service's own stop.
    ASSERT_EQ(0, kill(launcher, SIGTERM));
    EXPECT_EQ(0, WaitForExit(launcher));
    EXPECT_TRUE(IsRunning(previous));
}

// The tick and the restart follow the monotonic clock: after the wall clock was stepped back, a
// scheduler that ended is started again by the next tick, and a killed one a second later.
TEST_F(LauncherProcessTest, AWallClockSteppedBackHoldsUpNeitherTheTickNorTheRestart)
{
    ASSERT_FALSE(SteppedWallClock::Library().empty()) << "libfaketime is not installed (scripts/install-deps)";
    SteppedWallClock wall(m_root.Path("faketime"));
    std::vector<std::string> env = ServiceEnvironment(m_root.Path("lock"));
    wall.AddTo(env);
    const pid_t launcher = StartProgram(Launcher(), env, m_root.Path("launcher.err"));
    ASSERT_GT(launcher, 0);
    m_started.push_back(launcher);
    pid_t previous = 0;
    ASSERT_TRUE(WaitUntil([&] { return (previous = SchedulerOf(launcher)) != 0; }, std::chrono::seconds(10)));

    const struct
    {
        const char* name;
        long step;
        int signal;
        std::chrono::seconds bound; ///< a tick and the end, or the restart's second, with room
    } cases[] = {
        {"ended after a step back of five minutes", -300, SIGTERM, std::chrono::seconds(15)},
        {"killed after a step back of an hour", -3600, SIGKILL, std::chrono::seconds(5)},
        {"ended after a step back of a day", -86400, SIGTERM, std::chrono::seconds(15)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        wall.Step(c.step);
        ASSERT_EQ(0, kill(previous, c.signal));
        pid_t next = 0;
        ASSERT_TRUE(WaitUntil([&] { return (next = SchedulerOf(launcher)) != 0 && next != previous; }, c.bound))
            << "no scheduler again within " << c.bound.count() << " s";
        previous = next;
    }
    EXPECT_EQ("", ReadAllBytes(m_root.Path("launcher.err")));
}

TEST_F(LauncherProcessTest, AnotherSchedulerIsNamedOnceAndTakenOverWhenItEnds)
{
    // A scheduler that is not the launcher's holds the lock.
    const pid_t other = StartProgram(m_root.Path("program/TorvikQuellbrookSch"), ServiceEnvironment(m_root.Path("lock")),
                                     m_root.Path("other.err"));
    ASSERT_GT(other, 0);
    m_started.push_back(other);
    ASSERT_TRUE(WaitUntil([&] { return LockHolder(kSchedulerLock) == other; }, std::chrono::seconds(10)));

    CountSchedulerStarts();
    const auto starts = [&] { return SchedulerStarts(); };

    const pid_t launcher = StartLauncher("launcher.err");
    ASSERT_GT(launcher, 0);
    // The start at once and three ticks of starts, each ending at once on the lock.
    ASSERT_TRUE(WaitUntil([&] { return starts() >= 4; }, std::chrono::seconds(45)))
        << starts() << " starts within 45 seconds";
    EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(launcher).empty(); }, std::chrono::seconds(5)))
        << "a surplus scheduler stayed behind";
    EXPECT_EQ(kSurplusScheduler + "\n", ReadAllBytes(m_root.Path("launcher.err")));

    ASSERT_EQ(0, kill(other, SIGTERM));
    EXPECT_EQ(0, WaitForExit(other));
    // The next tick takes over: ten seconds at most, and a second for the start.
    pid_t own = 0;
    ASSERT_TRUE(WaitUntil([&] { return (own = SchedulerOf(launcher)) != 0; }, std::chrono::seconds(11)))
        << "the launcher did not start its own scheduler within a tick of the other's end";
    EXPECT_EQ(kSurplusScheduler + "\n", ReadAllBytes(m_root.Path("launcher.err")));
}

// A link planted at the scheduler's lock: every tick's start ends with an error, which is said
// once, and the first tick after the link is gone starts a scheduler that runs.
TEST_F(LauncherProcessTest, ALockPlaceTheSchedulerCannotUseIsLoggedOnceAndTriedAgainEachTick)
{
    const std::string lock = m_root.Path("lock/" + kSchedulerLock);
    WriteAllBytes(m_root.Path("elsewhere"), "kept");
    ASSERT_EQ(0, symlink(m_root.Path("elsewhere").c_str(), lock.c_str()));
    CountSchedulerStarts();
    const auto starts = [&] { return SchedulerStarts(); };

    const pid_t launcher = StartLauncher("launcher.err");
    ASSERT_GT(launcher, 0);
    ASSERT_TRUE(WaitUntil([&] { return starts() >= 3; }, std::chrono::seconds(35))) << starts() << " starts within 35 seconds";
    EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(launcher).empty(); }, std::chrono::seconds(5)))
        << "a scheduler went on without its lock";
    EXPECT_EQ("TorvikQuellbrookSch: the single-instance lock cannot be taken, so no scheduler runs: \"" + lock +
                  "\" is refused: it is a symbolic link.\n",
              ReadAllBytes(m_root.Path("program/TempData/serviceErrorLog.txt")));
    EXPECT_EQ("", ReadAllBytes(m_root.Path("launcher.err")));
    EXPECT_EQ("kept", ReadAllBytes(m_root.Path("elsewhere")));

    ASSERT_EQ(0, unlink(lock.c_str()));
    pid_t own = 0;
    ASSERT_TRUE(WaitUntil([&] { return (own = SchedulerOf(launcher)) != 0; }, std::chrono::seconds(11)))
        << "no scheduler of the launcher's within a tick of the lock's place being mended";
}

// Ending on a link planted at its own lock would leave no scheduler at all: the launcher says why
// and keeps one running, whose own lock keeps it to one.
TEST_F(LauncherProcessTest, ALauncherWhoseLockPlaceHoldsALinkSaysSoAndKeepsTheSchedulerRunning)
{
    const std::string lock = m_root.Path("lock/" + kLauncherLock);
    WriteAllBytes(m_root.Path("elsewhere"), "kept");
    ASSERT_EQ(0, symlink(m_root.Path("elsewhere").c_str(), lock.c_str()));

    const pid_t launcher = StartLauncher("launcher.err");
    ASSERT_GT(launcher, 0);
    ASSERT_TRUE(WaitUntil([&] { return SchedulerOf(launcher) != 0; }, std::chrono::seconds(10)))
        << "no scheduler of the launcher's: " << ReadAllBytes(m_root.Path("launcher.err"));
    EXPECT_TRUE(IsRunning(launcher));
    EXPECT_EQ("TorvikQBKHelper: runs without its single-instance lock: \"" + lock + "\" is refused: it is a symbolic link.\n",
              ReadAllBytes(m_root.Path("program/TempData/serviceErrorLog.txt")));
    EXPECT_EQ("", ReadAllBytes(m_root.Path("launcher.err")));
    EXPECT_EQ("kept", ReadAllBytes(m_root.Path("elsewhere")));
    ASSERT_EQ(0, kill(launcher, SIGTERM));
    EXPECT_EQ(0, WaitForExit(launcher));
}

TEST_F(LauncherProcessTest, SecondLauncherExitsAtOnceAndOneThatWasKilledLeavesNoLockBehind)
{
    const pid_t first = StartLauncher("first.err");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntil([&] { return LockHolder(kLauncherLock) == first; }, std::chrono::seconds(30)));

    const pid_t second = StartLauncher("second.err");
    ASSERT_GT(second, 0);
    EXPECT_EQ(0, WaitForExit(second));
    EXPECT_EQ("TorvikQBKHelper: another launcher is running; this one exits.\n", ReadAllBytes(m_root.Path("second.err")));
    EXPECT_TRUE(IsRunning(first));
    EXPECT_EQ(first, LockHolder(kLauncherLock));

    // As after a crash: the next launcher takes over the lock the killed one left.
    ASSERT_EQ(0, kill(first, SIGKILL));
    EXPECT_EQ(128 + SIGKILL, WaitForExit(first));
    const pid_t third = StartLauncher("third.err");
    ASSERT_GT(third, 0);
    EXPECT_TRUE(WaitUntil([&] { return LockHolder(kLauncherLock) == third; }, std::chrono::seconds(30)));
    EXPECT_EQ(0, kill(third, SIGTERM));
    EXPECT_EQ(0, WaitForExit(third));
    // The scheduler the killed launcher started may still hold its lock: then the third's own start
    // says so, once.
    const std::string third_err = ReadAllBytes(m_root.Path("third.err"));
    EXPECT_TRUE(third_err.empty() || third_err == kSurplusScheduler + "\n") << third_err;
}
