#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/ChildProcess.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool WaitForFile(const std::string& path, const std::string& bytes)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline)
    {
        if (ReadAllBytes(path) == bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%s%02d%04d", months[local.tm_mon], local.tm_mday, local.tm_year + 1900);
    return text;
}

/// Every path under a folder with its last change, to see that nothing was touched.
std::vector<std::pair<std::string, fs::file_time_type>> Snapshot(const std::string& folder)
{
    std::vector<std::pair<std::string, fs::file_time_type>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.emplace_back(entry.path().string(), fs::last_write_time(entry.path()));
    std::sort(entries.begin(), entries.end());
    return entries;
}
}

TEST(SchedulerProcess, SecondStartExitsAtOnceAndTouchesNothingWhileTheFirstRunsWithoutADisplay)
{
    TempFolder root;
    ASSERT_TRUE(root.IsMade());
    fs::create_directories(root.Path("program"));
    fs::create_directories(root.Path("lock"));
    const std::string program = root.Path("program/TorvikQuellbrookSch");
    fs::copy_file(TQB_SCHEDULER_BINARY, program);
    const std::vector<std::string> env = ServiceEnvironment(root.Path("lock"));

    const std::string day = Today();
    const pid_t first = StartProgram(program, env, root.Path("first.err"));
    ASSERT_GT(first, 0);
    const bool bLogs = WaitForFile(root.Path("program/TempData/TQBK Backup/ZMRKSchlogfile"), LeBytes(day + "\n"));
    if (!bLogs || day != Today()) // a start at midnight may write yesterday's date
    {
        kill(first, SIGKILL);
        WaitForExit(first);
        ASSERT_TRUE(bLogs) << "the first scheduler wrote no schedule log of " << day;
        GTEST_SKIP() << "the day changed during the test";
    }
    EXPECT_EQ(Hex(ReadAllBytes(root.Path("program/TempData/TQBK Backup/ZMRKAlertlogfile"))), Hex(LeBytes(day + "\n")));

    const auto before = Snapshot(root.Path("program"));
    const pid_t second = StartProgram(program, env, root.Path("second.err"));
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitForExit(second), 0);
    EXPECT_EQ(ReadAllBytes(root.Path("second.err")),
              "TorvikQuellbrookSch: another scheduler is running; this one exits.\n");
    EXPECT_EQ(Snapshot(root.Path("program")), before);

    // The first is still running and stops cleanly when asked.
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
    kill(first, SIGTERM);
    EXPECT_EQ(WaitForExit(first), 0);
    EXPECT_EQ(ReadAllBytes(root.Path("first.err")), "");
}

TEST(ServicePrograms, LinkNoWindowLibrary)
{
    for (const char* program : {TQB_SCHEDULER_BINARY, TQB_LAUNCHER_BINARY})
    {
        SCOPED_TRACE(program);
        FILE* pipe = popen((std::string("ldd '") + program + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buf[512];
        while (fgets(buf, sizeof buf, pipe))
            output += buf;
        ASSERT_EQ(pclose(pipe), 0);
        EXPECT_NE(output.find("libwx_baseu"), std::string::npos) << output;
        for (const char* library : {"gtk", "gdk", "libX11", "wx_gtk"})
            EXPECT_EQ(output.find(library), std::string::npos) << library << " in\n" << output;
    }
}
