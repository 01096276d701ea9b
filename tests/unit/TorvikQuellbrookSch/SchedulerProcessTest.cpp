/*
 * Runs the built scheduler as real child processes and judges it from outside, by its exit code,
 * its standard error and the files it leaves. StartProgram or StartProgramAs launches a copy of
 * the binary inside a temporary program folder, so the TempData it writes lies beside that copy,
 * and ServiceEnvironment gives it its lock folder. Exit code 0 is expected after SIGTERM, 3 when
 * another scheduler already holds a lock, and 1 when the lock cannot be taken. Snapshots of paths
 * and write times, taken before and after a refused start, show whether it touched anything. One
 * further test starts no scheduler and reads the libraries the binaries link.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/service/InstanceLock.h"
#include "support/ChildProcess.h"
#include "support/HoldingProcess.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Polls until the file holds exactly these bytes and gives false after 60 seconds. The whole
// content is compared, so a file that exists but is still empty or half written does not end the
// wait.
bool WaitForFile(const std::string& path, const std::string& bytes)
{
    // The steady clock keeps the limit right even if the system time is set while the test runs.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline)
    {
        if (ReadAllBytes(path) == bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Gives the local date as the scheduler's logs are expected to carry it: the full English month
// name, a two-digit day and the year, with nothing between them. The fifth of December 2026 has
// tm_mon 11, tm_mday 5 and tm_year 126, and gives "December052026".
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    // A table of its own rather than strftime's %B, whose month names follow the process's locale.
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
    // The walk gives the entries below the folder, not the folder itself, so a change of the top
    // folder's own time is not seen.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.emplace_back(entry.path().string(), fs::last_write_time(entry.path()));
    // Directory iteration has no fixed order; without sorting, two snapshots of an untouched
    // folder could compare unequal.
    std::sort(entries.begin(), entries.end());
    return entries;
}
}

namespace
{
/// What one run of the two schedulers showed.
struct TwoStarts
{
    // The day read just before the first start. The expected log text is built from it, and the
    // test compares it with the day after the run to notice a midnight in between.
    std::string m_strDay;
    // True once the schedule log held its day line; the second scheduler is started only then.
    bool m_bLogs = false;
    std::string m_strAlertLog;
    bool m_bUntouched = false;
    // Stays -1 when no second scheduler was started, which cannot be mistaken for one of the exit
    // codes the test expects.
    int m_nSecondExit = -1;
    std::string m_strSecondErr;
    bool m_bFirstRanOn = false;
    int m_nFirstExit = -1;
    std::string m_strFirstErr;
};

// Starts one scheduler, waits for its log, starts a second with the same program and lock folder,
// then stops the first. It asserts nothing itself: a step that fails leaves the defaults in the
// result, and the caller's checks fail on those.
TwoStarts StartTwice(const std::string& folder)
{
    TwoStarts run;
    fs::create_directories(folder + "/program");
    fs::create_directories(folder + "/lock");
    const std::string program = folder + "/program/TorvikQuellbrookSch";
    // copy_file without options fails when the target exists, so each call needs a folder of its
    // own.
    fs::copy_file(TQB_SCHEDULER_BINARY, program);
    const std::vector<std::string> env = ServiceEnvironment(folder + "/lock");

    run.m_strDay = Today();
    const pid_t first = StartProgram(program, env, folder + "/first.err");
    if (first <= 0)
        return run;
    // The schedule log is the sign that the first scheduler is up. Starting the second before that
    // would leave open which of the two came first, and the snapshot would catch the first one's
    // start-up writes.
    run.m_bLogs = WaitForFile(folder + "/program/TempData/TQBK Backup/ZMRKSchlogfile", LeBytes(run.m_strDay + "\n"));
    if (run.m_bLogs)
    {
        run.m_strAlertLog = ReadAllBytes(folder + "/program/TempData/TQBK Backup/ZMRKAlertlogfile");
        // Taken after the logs are there and before the second start, so that a difference found
        // later falls within the second scheduler's run.
        const auto before = Snapshot(folder + "/program");
        const pid_t second = StartProgram(program, env, folder + "/second.err");
        if (second > 0)
            run.m_nSecondExit = WaitForExit(second);
        run.m_strSecondErr = ReadAllBytes(folder + "/second.err");
        // Compared after the second has been waited for, when it can write nothing more.
        run.m_bUntouched = Snapshot(folder + "/program") == before;
        // With WNOHANG, waitpid returns 0 while the child exists and has not ended; an ended child
        // would give its process id instead.
        run.m_bFirstRanOn = waitpid(first, nullptr, WNOHANG) == 0;
    }
    // A scheduler seen running is asked to stop, so its exit code shows whether it ends in order.
    // One that never wrote its log gets SIGKILL, since it may not answer a request.
    kill(first, run.m_bFirstRanOn ? SIGTERM : SIGKILL);
    run.m_nFirstExit = WaitForExit(first);
    run.m_strFirstErr = ReadAllBytes(folder + "/first.err");
    return run;
}
}

TEST(SchedulerProcess, SecondStartExitsAtOnceAndTouchesNothingWhileTheFirstRunsWithoutADisplay)
{
    TempFolder root;
    ASSERT_TRUE(root.IsMade());
    // The logs carry the day; a day that turned during a run may have changed them, so that run
    // is taken again (a second one cannot cross midnight too).
    TwoStarts run = StartTwice(root.Path("first-try"));
    // If midnight passed between StartTwice's reading of the day and this one, the logs may carry
    // another day than the one expected. A folder not used before keeps the first try's files out
    // of the second.
    if (run.m_strDay != Today())
        run = StartTwice(root.Path("second-try"));
    ASSERT_EQ(run.m_strDay, Today()) << "the day changed during both runs";

    ASSERT_TRUE(run.m_bLogs) << "the first scheduler wrote no schedule log of " << run.m_strDay;
    // Compared as hex so that a failure shows the differing bytes readably.
    EXPECT_EQ(Hex(run.m_strAlertLog), Hex(LeBytes(run.m_strDay + "\n")));
    // Its own exit code, which tells the launcher not to repeat the line.
    EXPECT_EQ(run.m_nSecondExit, 3);
    EXPECT_EQ(run.m_strSecondErr, "TorvikQuellbrookSch: another scheduler is running; this one exits.\n");
    EXPECT_TRUE(run.m_bUntouched);
    // The first was still running and stopped cleanly when asked.
    EXPECT_TRUE(run.m_bFirstRanOn);
    EXPECT_EQ(run.m_nFirstExit, 0);
    EXPECT_EQ(run.m_strFirstErr, "");
}

// The service programs have to start on a machine without a display, so neither may pull in a
// window library, directly or through another library: ldd lists both kinds.
TEST(ServicePrograms, LinkNoWindowLibrary)
{
    for (const char* program : {TQB_SCHEDULER_BINARY, TQB_LAUNCHER_BINARY})
    {
        SCOPED_TRACE(program);
        // The quotes keep a build path with spaces as one argument to the shell.
        FILE* pipe = popen((std::string("ldd '") + program + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buf[512];
        while (fgets(buf, sizeof buf, pipe))
            output += buf;
        // pclose gives the command's exit status; without this check a failed ldd with empty
        // output would reach the library checks.
        ASSERT_EQ(pclose(pipe), 0);
        // Finding the base library shows that the listing is a real one, so the absences checked
        // below mean something.
        EXPECT_NE(output.find("libwx_baseu"), std::string::npos) << output;
        for (const char* library : {"gtk", "gdk", "libX11", "wx_gtk"})
            EXPECT_EQ(output.find(library), std::string::npos) << library << " in\n" << output;
    }
}

// The program folder's TempData is where the lock goes without the service's runtime folder; a
// member of the group may put anything there.
TEST(SchedulerProcess, ALockPlaceTheSchedulerCannotUseEndsItWithAnErrorLoggedOnceByName)
{
    // The lock file's name has to match the scheduler's own, or the planted file would lie beside
    // the lock and be ignored.
    const std::string lockName = "{7CB3D5D4-4A23-4C91-8887-FA05A4813694}";
    const std::string cannot = "TorvikQuellbrookSch: the single-instance lock cannot be taken, so no scheduler runs: ";
    const struct
    {
        const char* name;
        // The ASSERTs inside a plant only leave that lambda, not the test. The lstat after the
        // call still stops the test if nothing was planted.
        std::function<void(const std::string& lock)> plant; ///< lock: the lock file's path
        std::function<std::string(const std::string& lock)> line;
        bool bNeedsRoot;
    } cases[] = {
        {"another account's file with a running process's id",
         [](const std::string& lock) {
             // The id is this test's own, so it belongs to a process that is running for the whole
             // case. The expected line still refuses the file for its owner, not because a
             // scheduler is said to run.
             WriteAllBytes(lock, std::to_string(::getpid()));
             ASSERT_EQ(0, ::chmod(lock.c_str(), 0600));
             // Giving a file to another account takes root, which is why this case alone sets
             // bNeedsRoot.
             ASSERT_EQ(0, ::chown(lock.c_str(), 65534, 65534));
         },
         [&](const std::string& lock) {
             return cannot + "\"" + lock + "\" is refused: it is not a regular file of this account's alone.\n";
         },
         true},
        {"a link to a file elsewhere",
         [](const std::string& lock) {
             WriteAllBytes(lock + ".target", "kept");
             ASSERT_EQ(0, ::symlink((lock + ".target").c_str(), lock.c_str()));
         },
         [&](const std::string& lock) { return cannot + "\"" + lock + "\" is refused: it is a symbolic link.\n"; },
         false},
        {"a second name of a file elsewhere",
         [](const std::string& lock) {
             WriteAllBytes(lock + ".target", "kept");
             // A hard link is a regular file of the right owner; only its link count, 2 here,
             // tells it from an ordinary lock file.
             ASSERT_EQ(0, ::link((lock + ".target").c_str(), lock.c_str()));
         },
         [&](const std::string& lock) { return cannot + "\"" + lock + "\" is refused: it has another name.\n"; },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.bNeedsRoot && ::geteuid() != 0)
        {
            // Without root the case is passed over, but it fails where the environment says such
            // cases must run.
            EXPECT_FALSE(PeersRequired()) << "this case needs root";
            continue;
        }
        TempFolder root;
        ASSERT_TRUE(root.IsMade());
        const std::string tempData = root.Path("program/TempData");
        fs::create_directories(tempData);
        const std::string program = root.Path("program/TorvikQuellbrookSch");
        fs::copy_file(TQB_SCHEDULER_BINARY, program);
        const std::string lock = tempData + "/" + lockName;
        c.plant(lock);
        struct stat before{};
        // lstat looks at the link itself; stat would follow the symbolic link and describe its
        // target.
        ASSERT_EQ(0, ::lstat(lock.c_str(), &before));

        // However often it is started, it ends with an error and the log says it once.
        for (int nStart = 0; nStart < 2; ++nStart)
        {
            SCOPED_TRACE(nStart);
            const pid_t pid = StartProgram(program, ServiceEnvironment(tempData), root.Path("err"));
            ASSERT_GT(pid, 0);
            const int nExit = WaitForExit(pid);
            // A negative value is no exit code, so the scheduler may still be running and must not
            // outlive the test.
            if (nExit < 0)
                kill(pid, SIGKILL);
            EXPECT_EQ(nExit, 1);
            EXPECT_EQ(ReadAllBytes(root.Path("err")), "");
            // The whole log is compared after both starts. On the second one the same single line
            // has to be there still, so a repeated line fails here.
            EXPECT_EQ(ReadAllBytes(tempData + "/serviceErrorLog.txt"), c.line(lock));
        }
        struct stat after{};
        ASSERT_EQ(0, ::lstat(lock.c_str(), &after));
        // The same inode and size mean that the planted entry was neither replaced nor rewritten
        // with an id.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_size, after.st_size);
        EXPECT_FALSE(fs::exists(tempData + "/TQBK Backup")) << "the scheduler went on";
    }
}

TEST(SchedulerProcess, ASchedulerThatCannotMakeItsLockExitsAndSaysWhyTouchingNothingElse)
{
    TempFolder root;
    ASSERT_TRUE(root.IsMade());
    fs::create_directories(root.Path("program"));
    const std::string program = root.Path("program/TorvikQuellbrookSch");
    fs::copy_file(TQB_SCHEDULER_BINARY, program);
    const std::string reason = "TorvikQuellbrookSch: the single-instance lock cannot be taken, so no scheduler runs: "
                               "Cannot open the folder \"" + root.Path("no-such-folder/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}") +
                               "\": No such file or directory";
    // A lock folder that is not there: no lock can be made in it. Where the log cannot be written
    // either (a file holds TempData's place), the reason goes to standard error.
    for (const bool bLogWritable : {true, false})
    {
        SCOPED_TRACE(bLogWritable);
        // Clears what the round before left, whether a folder or a file, so the log read below
        // comes from this start alone.
        fs::remove_all(root.Path("program/TempData"));
        if (!bLogWritable)
            WriteAllBytes(root.Path("program/TempData"), "x");
        const pid_t pid = StartProgram(program, ServiceEnvironment(root.Path("no-such-folder")), root.Path("err"));
        ASSERT_GT(pid, 0);
        const int nExit = WaitForExit(pid);
        if (nExit < 0)
            kill(pid, SIGKILL);
        EXPECT_EQ(nExit, 1);
        if (bLogWritable)
        {
            EXPECT_EQ(ReadAllBytes(root.Path("err")), "");
            EXPECT_EQ(ReadAllBytes(root.Path("program/TempData/serviceErrorLog.txt")), reason + "\n");
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(root.Path("program/TempData")))
                names.push_back(entry.path().filename().string());
            // The log is the only entry, so the scheduler ended before it made its other files.
            EXPECT_EQ(names, std::vector<std::string>{"serviceErrorLog.txt"});
        }
        else
        {
            EXPECT_EQ(ReadAllBytes(root.Path("err")), reason + "\n");
            EXPECT_EQ(ReadAllBytes(root.Path("program/TempData")), "x");
        }
    }
}

namespace
{
// The accounts of the tests below: the data group stands for the administrators' group, a member
// is an account in it.
constexpr uid_t kRoot = 0;
constexpr uid_t kMember = 65534;
constexpr gid_t kDataGroupId = 65534;

/// Every path under a folder with its last change, but for what the second scheduler may write:
/// the error log, and so TempData's own time.
std::vector<std::pair<std::string, fs::file_time_type>> SnapshotBesideTheLog(const std::string& program)
{
    auto entries = Snapshot(program);
    // Only these two exact paths are dropped. Creating or removing an entry directly in TempData
    // changes that folder's time, so it has to go with the log; other files below TempData stay in
    // the comparison.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) {
                                     return entry.first == program + "/TempData" ||
                                            entry.first == program + "/TempData/serviceErrorLog.txt";
                                 }),
                  entries.end());
    return entries;
}
}

// A time as the error log's lines give it.
const std::string kTimePattern = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}";

// Each scheduler has its own single-instance lock (another account, or another lock folder given by
// hand), yet only one of them may run passes over the program folder: whichever came first.
TEST(SchedulerProcess, OfTwoSchedulersOverOneProgramFolderWithTheirOwnLockFoldersTheSecondEndsWithItsLine)
{
    const struct
    {
        const char* name;
        uid_t first;
        uid_t second;
    } cases[] = {
        {"both root's", kRoot, kRoot},
        {"a member's beside root's", kRoot, kMember},
        {"root's beside a member's", kMember, kRoot},
    };
    TQB_REQUIRE_CONDITION(::geteuid() == 0, "running schedulers as a member needs root");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder root;
        ASSERT_TRUE(root.IsMade());
        // A member must be able to pass through the temporary folder to reach the binary and its
        // lock folder.
        ASSERT_EQ(0, ::chmod(root.Path("").c_str(), 0755));
        const std::string program = root.Path("program");
        fs::create_directories(program + "/TempData");
        ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
        // The data folder as installed: the group's, which a member may write.
        ASSERT_EQ(0, ::chown((program + "/TempData").c_str(), 0, kDataGroupId));
        // The leading 2 is the set-group-id bit: what is created inside takes the data group,
        // whichever account creates it.
        ASSERT_EQ(0, ::chmod((program + "/TempData").c_str(), 02770));
        fs::copy_file(TQB_SCHEDULER_BINARY, program + "/TorvikQuellbrookSch");
        for (const auto& [folder, owner] : {std::pair{"lock-first", c.first}, std::pair{"lock-second", c.second}})
        {
            ASSERT_EQ(0, ::mkdir(root.Path(folder).c_str(), 0700));
            // With mode 0700 each lock folder is open to its own scheduler's account, so the two
            // locks cannot collide and only the program folder is shared.
            ASSERT_EQ(0, ::chown(root.Path(folder).c_str(), owner, kDataGroupId));
        }

        const pid_t first = StartProgramAs(c.first, kDataGroupId, program + "/TorvikQuellbrookSch",
                                           ServiceEnvironment(root.Path("lock-first")), root.Path("first.err"));
        ASSERT_GT(first, 0);
        const KilledAtEnd firstKilled(first);
        // Running: its logs made, its status beside its lock.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        // Waits for the status and both logs together, so that the first scheduler's start-up
        // writes are over before the snapshot and are not blamed on the second.
        while (Clock::now() < deadline &&
               !(fs::exists(root.Path("lock-first/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}.status")) &&
                 fs::exists(program + "/TempData/TQBK Backup/ZMRKSchlogfile") &&
                 fs::exists(program + "/TempData/TQBK Backup/ZMRKAlertlogfile")))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto before = SnapshotBesideTheLog(program);

        const pid_t second = StartProgramAs(c.second, kDataGroupId, program + "/TorvikQuellbrookSch",
                                            ServiceEnvironment(root.Path("lock-second")), root.Path("second.err"));
        ASSERT_GT(second, 0);
        const KilledAtEnd secondKilled(second);
        const int nSecondExit = WaitForExit(second);
        // The line must name the first scheduler's process id. The times cannot be known
        // beforehand, so only their form is matched; the brackets and the final dot are escaped to
        // stand for themselves.
        const std::regex line("TorvikQuellbrookSch: another scheduler runs passes over \"" + program +
                              "/\" \\(process " + std::to_string(first) + ", running since " + kTimePattern +
                              "\\); refused at " + kTimePattern + ", this one exits\\.\n");
        EXPECT_EQ(nSecondExit, 3);
        EXPECT_TRUE(std::regex_match(ReadAllBytes(root.Path("second.err")), line)) << ReadAllBytes(root.Path("second.err"));
        // regex_match has to cover the whole text, so a second line in the log would fail too.
        EXPECT_TRUE(std::regex_match(ReadAllBytes(program + "/TempData/serviceErrorLog.txt"), line))
            << ReadAllBytes(program + "/TempData/serviceErrorLog.txt");
        EXPECT_TRUE(SnapshotBesideTheLog(program) == before) << "the second scheduler touched the program folder";
        // Its own lock given back, and no status that says it runs.
        EXPECT_TRUE(fs::is_empty(root.Path("lock-second")));

        const bool bFirstRanOn = waitpid(first, nullptr, WNOHANG) == 0;
        EXPECT_TRUE(bFirstRanOn);
        // SIGTERM can lead to the exit code 0 expected next only if the scheduler was still
        // running to receive it.
        kill(first, bFirstRanOn ? SIGTERM : SIGKILL);
        EXPECT_EQ(WaitForExit(first), 0);
        EXPECT_EQ(ReadAllBytes(root.Path("first.err")), "");
    }
}

namespace
{
/// Takes the pass lock of a program folder in a HoldingProcess.
bool TakePassLock(const std::string& program)
{
    // Kept until the process ends.
    const CPassLock* lock = new CPassLock(wxString::FromUTF8(program + "/"));
    // The result tells the holding process's parent, through Holds, whether the lock was really
    // obtained.
    return lock->State() == InstanceLockState::Taken;
}
}

// The launcher starts a refused scheduler again every ten seconds: one line for each holder of the
// pass lock, naming it, and a new line when another holds it.
TEST(SchedulerProcess, RefusedSchedulerWritesOneLineForEachHolderOfThePassLock)
{
    TempFolder root;
    ASSERT_TRUE(root.IsMade());
    const std::string program = root.Path("program");
    fs::create_directories(program + "/TempData");
    ASSERT_EQ(0, ::mkdir(root.Path("lock").c_str(), 0700));
    fs::copy_file(TQB_SCHEDULER_BINARY, program + "/TorvikQuellbrookSch");
    const std::string log = program + "/TempData/serviceErrorLog.txt";
    // Starts one scheduler and tells whether it was refused with exit code 3. The lock folder is
    // the same each time, so the refusal can only be told apart from others by the log line
    // checked afterwards.
    const auto refused = [&] {
        const pid_t scheduler = StartProgram(program + "/TorvikQuellbrookSch", ServiceEnvironment(root.Path("lock")),
                                             root.Path("sch.err"));
        const KilledAtEnd killed(scheduler);
        return scheduler > 0 && WaitForExit(scheduler) == 3;
    };
    // Builds the pattern for the one line expected for a given holder; the process id is what
    // makes the lines of two holders differ.
    const auto lineOf = [&](pid_t holder) {
        return "TorvikQuellbrookSch: another scheduler runs passes over \"" + program + "/\" \\(process " +
               std::to_string(holder) + ", running since " + kTimePattern + "\\); refused at " + kTimePattern +
               ", this one exits\\.\n";
    };

    std::string firstLine;
    {
        // The block ends this holder's life before the next one is made, so that the pass lock is
        // free to be taken again.
        HoldingProcess holder([&] { return TakePassLock(program); });
        ASSERT_TRUE(holder.Holds());
        ASSERT_TRUE(refused());
        ASSERT_TRUE(refused());
        ASSERT_TRUE(refused());
        // Read after three refusals, yet the match below allows a single line.
        firstLine = ReadAllBytes(log);
        EXPECT_TRUE(std::regex_match(firstLine, std::regex(lineOf(holder.Pid())))) << firstLine;
    }
    HoldingProcess next([&] { return TakePassLock(program); });
    ASSERT_TRUE(next.Holds());
    ASSERT_TRUE(refused());
    ASSERT_TRUE(refused());
    const std::string both = ReadAllBytes(log);
    // The first holder's line must stand unchanged at the start of the log: the new one is added,
    // not written over it.
    ASSERT_EQ(both.compare(0, firstLine.size(), firstLine), 0) << both;
    // What follows the first line must be exactly one line with the new holder's id, though two
    // more starts were refused.
    EXPECT_TRUE(std::regex_match(both.substr(firstLine.size()), std::regex(lineOf(next.Pid())))) << both;
}
