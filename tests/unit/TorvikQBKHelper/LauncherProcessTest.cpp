#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "support/ChildProcess.h"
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

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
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

TEST_F(LauncherProcessTest, StartsTheSchedulerRestartsItAtTheNextTickAndLeavesNoZombie)
{
    const pid_t launcher = StartLauncher("launcher.err");
    ASSERT_GT(launcher, 0);
    // Every tick with a scheduler running starts one more that says so and ends: the lines count
    // the ticks, with no clock of the test's own.
    const auto Ticks = [&] { return Lines(ReadAllBytes(m_root.Path("launcher.err"))).size(); };

    pid_t first = 0;
    ASSERT_TRUE(WaitUntil([&] { return (first = SchedulerOf(launcher)) != 0; }, std::chrono::seconds(40)))
        << "no scheduler was started";
    // The first tick started it: none before had one running to refuse.
    EXPECT_EQ(Ticks(), 0u);

    ASSERT_TRUE(WaitUntil([&] { return Ticks() >= 1; }, std::chrono::seconds(40))) << "no second tick";
    ASSERT_EQ(0, kill(first, SIGKILL));
    const size_t nTicksAtKill = Ticks();
    pid_t second = 0;
    ASSERT_TRUE(WaitUntil([&] { return (second = SchedulerOf(launcher)) != 0 && second != first; },
                          std::chrono::seconds(40)))
        << "the killed scheduler was not started again";
    // Started again by the first tick after the kill, which so had none to refuse.
    EXPECT_EQ(Ticks(), nTicksAtKill);

    // The ticks from now on start schedulers that end at once; after several of them none is left.
    ASSERT_TRUE(WaitUntil([&] { return Ticks() >= nTicksAtKill + 3; }, std::chrono::seconds(90)))
        << ReadAllBytes(m_root.Path("launcher.err"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::vector<ProcessEntry> children = ChildrenOf(launcher);
            return children.size() == 1 && children[0].m_pid == second && children[0].m_cState != 'Z';
        },
        std::chrono::seconds(5)))
        << "children of the launcher besides the scheduler: " << ChildrenOf(launcher).size();
    EXPECT_EQ(second, LockHolder(kSchedulerLock));
    for (const std::string& line : Lines(ReadAllBytes(m_root.Path("launcher.err"))))
        EXPECT_EQ(kSurplusScheduler, line);

    // Stopping the launcher leaves the scheduler to the service's own stop.
    ASSERT_EQ(0, kill(launcher, SIGTERM));
    EXPECT_EQ(0, WaitForExit(launcher));
    EXPECT_TRUE(IsRunning(second));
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
    EXPECT_EQ("", ReadAllBytes(m_root.Path("third.err")));
}
