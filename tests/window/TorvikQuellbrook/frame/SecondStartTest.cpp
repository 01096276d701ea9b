#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/service/InstanceLock.h"
#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/SystemctlStandIn.h"
#include "support/TempFolder.h"

extern char** environ;

namespace
{
// The built main program, run as a user would start it, with its boxes echoed to its standard
// error and everything it keeps pointed into folders of the test.
class SecondStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("DISPLAY");
        ASSERT_TRUE(m_temp.IsMade());
        for (const char* folder : {"home", "config", "units", "lock"})
            ASSERT_EQ(0, ::mkdir(m_temp.Path(folder).c_str(), 0700));
        m_env.Set("HOME", m_temp.Path("home"));
        m_env.Set("XDG_CONFIG_HOME", m_temp.Path("config"));
        m_env.Set(UNIT_FOLDER_VARIABLE, m_temp.Path("units"));
        m_env.Set(LOCK_FOLDER_VARIABLE, m_temp.Path("lock"));
        m_env.Set(MESSAGEBOX_ECHO_VARIABLE, "1");
        WriteAllBytes(m_temp.Path("units/TorvikQBKService.service"), "[Unit]\nDescription=TorvikQBKService\n");
        m_systemctl.SetUnit("loaded", "active");
    }

    // Runs before the members are destroyed, so the programs have ended by the time their folders
    // go.
    void TearDown() override
    {
        for (pid_t pid : m_running)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts the program; its standard error goes to the named file of the test.
    pid_t Start(const std::string& stderrName)
    {
        const std::string program = (GetExeFolder() + "TorvikQuellbrook").ToStdString();
        const std::string errPath = m_temp.Path(stderrName);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        // posix_spawn returns the error number itself, and pid holds a child only when that is 0.
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(0, rc) << program;
        if (rc == 0)
            m_running.push_back(pid);
        return rc == 0 ? pid : -1;
    }

    // Waits for the process to end; its exit status, or -1 when it did not end in time.
    int WaitForEnd(pid_t pid, long nMs)
    {
        // Asks without blocking every 20 ms, and at least once even when nMs is 0.
        wxStopWatch watch;
        do
        {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                // The pid is free for reuse once collected, so TearDown must no longer signal it.
                m_running.erase(std::remove(m_running.begin(), m_running.end(), pid), m_running.end());
                // Death by signal is told apart from a timeout: SIGKILL, signal 9, gives 137, not
                // -1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            wxMilliSleep(20);
        } while (watch.Time() < nMs);
        return -1;
    }

    // A child that has ended is also collected here, so a later WaitForEnd on it would only time
    // out.
    bool IsRunning(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

    // Waits until the program's frame exists: creating it asks systemd for the service's state.
    bool WaitForFrame(size_t nCalls, long nMs = 20000)
    {
        wxStopWatch watch;
        while (m_systemctl.Calls().size() < nCalls && watch.Time() < nMs)
            wxMilliSleep(50);
        return m_systemctl.Calls().size() >= nCalls;
    }

    // Keeps the lines that begin with the echo's prefix, so other output on standard error does
    // not count.
    static std::vector<std::string> BoxLines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            // A last line without a newline ends at the text's end; start then becomes size + 1
            // and the loop stops.
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.rfind("message box ", 0) == 0)
                lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    // Declared first and so destroyed last, after m_env, whose variables name its folders.
    TempFolder m_temp;
    ScopedEnvironment m_env;
    SystemctlStandIn m_systemctl;
    // Programs started and not yet collected by WaitForEnd; TearDown ends those left.
    std::vector<pid_t> m_running;
};
}

TEST_F(SecondStartTest, SecondStartShowsTheOneMessageAndEndsWithoutAWindow)
{
    const pid_t first = Start("first.err");
    ASSERT_GT(first, 0);
    // Without this wait the two starts would race for the lock, and either could be the one
    // refused.
    ASSERT_TRUE(WaitForFrame(1)) << ReadAllBytes(m_temp.Path("first.err"));

    const pid_t second = Start("second.err");
    ASSERT_GT(second, 0);
    const int nStatus = WaitForEnd(second, 20000);
    const std::string err = ReadAllBytes(m_temp.Path("second.err"));
    // A timeout needs its own check, as -1 would pass the comparison with 0 below.
    EXPECT_NE(-1, nStatus) << "the second start did not end";
    EXPECT_NE(0, nStatus);
    EXPECT_EQ(std::vector<std::string>{"message box [Torvik Quellbrook]: Another instance of Torvik Quellbrook is already running."},
              BoxLines(err))
        << err;
    // The second start never made a frame: it never asked for the service. The first asked twice,
    // before and after its own start of the service.
    EXPECT_EQ(2u, m_systemctl.Calls().size());

    // The refused start must leave the first one running and without a box of its own.
    EXPECT_TRUE(IsRunning(first));
    EXPECT_TRUE(BoxLines(ReadAllBytes(m_temp.Path("first.err"))).empty());
}

TEST_F(SecondStartTest, LockOfAnInstanceThatEndedDoesNotStopTheNextStart)
{
    const pid_t first = Start("first.err");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForFrame(1)) << ReadAllBytes(m_temp.Path("first.err"));
    ::kill(first, SIGKILL); // its lock file stays behind
    // Until it is collected, a killed child keeps its pid; the next start must meet a lock whose
    // holder is wholly gone.
    ASSERT_NE(-1, WaitForEnd(first, 5000));

    const pid_t next = Start("next.err");
    ASSERT_GT(next, 0);
    EXPECT_TRUE(WaitForFrame(2)) << ReadAllBytes(m_temp.Path("next.err"));
    EXPECT_TRUE(IsRunning(next));
    EXPECT_TRUE(BoxLines(ReadAllBytes(m_temp.Path("next.err"))).empty());
}

TEST_F(SecondStartTest, LockFileOfAnotherAccountCountsAsItsRunningInstance)
{
    TQB_REQUIRE_CONDITION(::geteuid() == 0, "making a file of another account needs root");
    const std::string lockFile = m_temp.Path("lock/{40368E55-0F50-4366-8C91-384907E510E5}");
    WriteAllBytes(lockFile, "1");
    ASSERT_EQ(0, ::chmod(lockFile.c_str(), 0600));
    ASSERT_EQ(0, ::chown(lockFile.c_str(), 65534, 65534));

    const pid_t start = Start("start.err");
    ASSERT_GT(start, 0);
    const int nStatus = WaitForEnd(start, 20000);
    const std::string err = ReadAllBytes(m_temp.Path("start.err"));
    EXPECT_NE(-1, nStatus) << "the start did not end";
    EXPECT_EQ(std::vector<std::string>{"message box [Torvik Quellbrook]: Another instance of Torvik Quellbrook is already running."},
              BoxLines(err))
        << err;
    // No call means the start was refused before it made a frame.
    EXPECT_TRUE(m_systemctl.Calls().empty());
    // The refused start must not overwrite or remove the other account's lock.
    EXPECT_EQ("1", ReadAllBytes(lockFile));
}
