#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/service/InstanceLock.h"
#include "support/ChildProcess.h"
#include "support/HoldingProcess.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace
{
// A lock file as a running instance leaves it: its process id, readable by its owner only.
void WriteLockFile(const std::string& path, pid_t pid)
{
    WriteAllBytes(path, std::to_string(pid) + std::string(1, '\0'));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
}

pid_t EndedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

/// A process of the test's own that runs until the end of the scope: an instance that is running.
class RunningProcess
{
public:
    RunningProcess() : m_pid(::fork())
    {
        if (m_pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // not left behind by a test that crashed
            for (;;)
                ::pause();
        }
    }
    ~RunningProcess()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid;
};
}

TEST(InstanceLock, FirstInstanceTakesTheLockAndGivesItBackAtItsEnd)
{
    TempFolder temp;
    const std::string lockFile = temp.Path(INSTANCE_LOCK_NAME.ToStdString());
    {
        CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
        EXPECT_EQ(InstanceLockState::Taken, lock.State());
        EXPECT_EQ(std::to_string(::getpid()), ReadAllBytes(lockFile).c_str());
    }
    EXPECT_NE(0, ::access(lockFile.c_str(), F_OK));
}

TEST(InstanceLock, LockARunningInstanceHoldsIsHeldByAnother)
{
    TempFolder temp;
    // The lock stays with the process until it is killed.
    HoldingProcess running([&] { return (new CInstanceLock(wxString::FromUTF8(temp.Path(""))))->State() == InstanceLockState::Taken; });
    ASSERT_TRUE(running.Holds());
    CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
    EXPECT_EQ(InstanceLockState::HeldByAnother, lock.State());
}

TEST(InstanceLock, LockFileThatNoRunningProcessHoldsIsTakenOver)
{
    // Left by an instance that ended, or made by hand with the id of a process that runs: only a
    // lock actually held counts.
    RunningProcess running;
    ASSERT_GT(running.Pid(), 0);
    for (const pid_t pid : {EndedProcess(), running.Pid()})
    {
        SCOPED_TRACE(pid);
        TempFolder temp;
        const std::string lockFile = temp.Path(INSTANCE_LOCK_NAME.ToStdString());
        WriteLockFile(lockFile, pid);
        CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
        EXPECT_EQ(InstanceLockState::Taken, lock.State()) << lock.Error();
        EXPECT_EQ(std::to_string(::getpid()), ReadAllBytes(lockFile));
    }
}

TEST(InstanceLock, WhatIsNotARegularFileOfThisAccountsAloneIsRefusedByNameAndLeftAsItIs)
{
    TempFolder temp;
    const std::string lockFile = temp.Path(INSTANCE_LOCK_NAME.ToStdString());
    const std::string kept = temp.Path("kept");
    const std::string notOwn = "\"" + lockFile + "\" is refused: it is not a regular file of this account's alone.";
    RunningProcess running;
    ASSERT_GT(running.Pid(), 0);
    const struct
    {
        const char* name;
        std::function<void()> plant;
        std::string error;
        bool bNeedsRoot;
    } cases[] = {
        {"another account's file with a running process's id",
         [&] {
             WriteLockFile(lockFile, running.Pid());
             ASSERT_EQ(0, ::chown(lockFile.c_str(), 65534, 65534));
         },
         notOwn, true},
        {"a link to a file of this account's", [&] { ASSERT_EQ(0, ::symlink(kept.c_str(), lockFile.c_str())); },
         "\"" + lockFile + "\" is refused: it is a symbolic link.", false},
        {"a hard link to a file of this account's", [&] { ASSERT_EQ(0, ::link(kept.c_str(), lockFile.c_str())); },
         "\"" + lockFile + "\" is refused: it has another name.", false},
        {"a FIFO", [&] { ASSERT_EQ(0, ::mkfifo(lockFile.c_str(), 0600)); }, notOwn, false},
        {"a folder", [&] { ASSERT_EQ(0, ::mkdir(lockFile.c_str(), 0700)); },
         "\"" + lockFile + "\" is refused: it is not a regular file.", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A run with its peers is root's: a case that needs root is never passed over there unseen.
        if (c.bNeedsRoot && ::geteuid() != 0)
        {
            EXPECT_FALSE(PeersRequired()) << "this case needs root";
            continue;
        }
        std::filesystem::remove_all(lockFile);
        WriteAllBytes(kept, "kept");
        c.plant();
        struct stat before{};
        ASSERT_EQ(0, ::lstat(lockFile.c_str(), &before));
        {
            CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
            EXPECT_EQ(InstanceLockState::Refused, lock.State());
            EXPECT_EQ(c.error, lock.Error().utf8_string());
        }
        struct stat after{};
        ASSERT_EQ(0, ::lstat(lockFile.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_size, after.st_size);
        EXPECT_EQ("kept", ReadAllBytes(kept));
    }
}

TEST(InstanceLock, LockThatCannotBeMadeSaysWhy)
{
    TempFolder temp;
    CInstanceLock lock(wxString::FromUTF8(temp.Path("no such folder")));
    EXPECT_EQ(InstanceLockState::NotMade, lock.State());
    EXPECT_TRUE(lock.Error().Contains(temp.Path("no such folder"))) << lock.Error();
}

TEST(InstanceLock, LockIsInTheUsersOwnFolder)
{
    const struct
    {
        const char* name;
        const char* lockFolder;
        const char* runtime;
        const char* expected;
    } cases[] = {
        {"the tests' folder first", "/t/lock", "/run/user/7", "/t/lock/"},
        {"the runtime folder", nullptr, "/run/user/7", "/run/user/7/"},
        {"the home folder without a runtime folder", nullptr, nullptr, "/home/quell/"},
        {"an empty runtime folder counts as none", nullptr, "", "/home/quell/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedEnvironment env;
        env.Set("HOME", "/home/quell");
        if (c.lockFolder)
            env.Set(LOCK_FOLDER_VARIABLE, c.lockFolder);
        else
            env.Unset(LOCK_FOLDER_VARIABLE);
        if (c.runtime)
            env.Set("XDG_RUNTIME_DIR", c.runtime);
        else
            env.Unset("XDG_RUNTIME_DIR");
        EXPECT_EQ(wxString(c.expected), InstanceLockFolder());
    }
}

TEST(InstanceLock, LockAnotherAccountMadeInTheSharedTemporaryFolderDoesNotStopTheStart)
{
    TQB_REQUIRE_CONDITION(::getuid() == 0, "acting as another account needs root");
    const std::string shared = "/tmp/" + INSTANCE_LOCK_NAME.ToStdString();
    // A lock someone already holds there serves as well; otherwise the other account makes one,
    // held by a process that keeps running.
    const bool bMade = ::access(shared.c_str(), F_OK) != 0;
    RunningProcess running;
    ASSERT_GT(running.Pid(), 0);
    if (bMade)
    {
        ASSERT_EQ(0, std::system(("runuser -u nobody -- sh -c 'printf %s " + std::to_string(running.Pid()) + " > \"" +
                                  shared + "\" && chmod 600 \"" + shared + "\"'")
                                     .c_str()));
        struct stat st{};
        ASSERT_EQ(0, ::lstat(shared.c_str(), &st));
        ASSERT_EQ(65534u, st.st_uid);
    }

    TempFolder runtime;
    InstanceLockState state;
    {
        ScopedEnvironment env;
        env.Unset(LOCK_FOLDER_VARIABLE);
        env.Set("XDG_RUNTIME_DIR", runtime.Path(""));
        CInstanceLock lock;
        state = lock.State();
        EXPECT_EQ(0, ::access(runtime.Path(INSTANCE_LOCK_NAME.ToStdString()).c_str(), F_OK));
    }
    if (bMade)
        ::unlink(shared.c_str());
    EXPECT_EQ(InstanceLockState::Taken, state);
}

// The main program's probe, against the real scheduler holding its lock in another process.
TEST(SchedulerProbe, SaysRunningWhileTheSchedulerHoldsItsLockAndMakesNoFile)
{
    TempFolder temp;
    const std::string program = temp.Path("program/");
    ASSERT_EQ(::mkdir(program.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(temp.Path("lock").c_str(), 0700), 0);
    ScopedEnvironment env;
    env.Set(LOCK_FOLDER_VARIABLE, temp.Path("lock"));
    EXPECT_FALSE(IsSchedulerRunning(wxString::FromUTF8(program)));
    // Asking leaves nothing behind: a folder the main program may not write is asked the same way.
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path("lock")));

    std::filesystem::copy_file(TQB_SCHEDULER_BINARY, program + "TorvikQuellbrookSch");
    const pid_t scheduler =
        StartProgram(program + "TorvikQuellbrookSch", ServiceEnvironment(temp.Path("lock")), temp.Path("sch.err"));
    ASSERT_GT(scheduler, 0);
    bool bRunning = false;
    for (int i = 0; i < 600 && !bRunning; ++i)
    {
        bRunning = IsSchedulerRunning(wxString::FromUTF8(program));
        if (!bRunning)
            ::usleep(50000);
    }
    EXPECT_TRUE(bRunning);
    ::kill(scheduler, SIGTERM);
    EXPECT_GE(WaitForExit(scheduler), 0);
    // Its lock file may stay; nobody holds it any more.
    EXPECT_FALSE(IsSchedulerRunning(wxString::FromUTF8(program)));
}

namespace
{
// A member of the data group, another member, and the group; the test's folders are the group's.
constexpr uid_t kMember = 65534;
constexpr uid_t kOtherMember = 65533;
constexpr gid_t kGroup = 65534;

/// Runs what in a child process as an account (uid, kGroup its only group); what it returned, or -1.
int AsAccount(uid_t uid, const std::function<bool()>& what)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const gid_t group = kGroup;
        if (::setgroups(1, &group) != 0 || ::setgid(kGroup) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(what() ? 1 : 0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A folder of an owner with a mode, made whatever the umask.
void MakeFolder(const std::string& path, uid_t owner, mode_t mode)
{
    ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
    ASSERT_EQ(0, ::chown(path.c_str(), owner, kGroup));
    ASSERT_EQ(0, ::chmod(path.c_str(), mode));
}

/// As an account, writes a file (mode 0640) and takes a write lock on it, as a scheduler holds its
/// status; for a HoldingProcess, which keeps it.
bool WriteAndLock(uid_t uid, const std::string& path, const std::string& text)
{
    const gid_t group = kGroup;
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const int fd = ::setgroups(1, &group) == 0 && ::setgid(kGroup) == 0 && ::setuid(uid) == 0
                       ? ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0640)
                       : -1;
    return fd >= 0 && ::fchmod(fd, 0640) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           ::fcntl(fd, F_SETLK, &lock) == 0;
}
}

// The lock is the scheduler's alone (0600); a member learns from its status that it runs.
TEST(SchedulerProbe, AMemberIsToldTheTruthWhileTheSchedulerOfAnotherAccountRuns)
{
    TQB_REQUIRE_CONDITION(::geteuid() == 0, "asking as a member needs root");
    TempFolder temp;
    ASSERT_EQ(0, ::chmod(temp.Path("").c_str(), 0755));
    const std::string program = temp.Path("program/");
    MakeFolder(program, 0, 0755);
    // As the service's runtime folder: the group may read it, only its owner may add a name.
    MakeFolder(temp.Path("lock"), 0, 02750);
    ScopedEnvironment env;
    env.Set(LOCK_FOLDER_VARIABLE, temp.Path("lock"));
    const auto memberSees = [&] { return AsAccount(kMember, [&] { return IsSchedulerRunning(wxString::FromUTF8(program)); }); };
    EXPECT_EQ(0, memberSees());

    std::filesystem::copy_file(TQB_SCHEDULER_BINARY, program + "TorvikQuellbrookSch");
    const pid_t scheduler =
        StartProgram(program + "TorvikQuellbrookSch", ServiceEnvironment(temp.Path("lock")), temp.Path("sch.err"));
    ASSERT_GT(scheduler, 0);
    const KilledAtEnd killed(scheduler);
    int nSeen = 0;
    for (int i = 0; i < 600 && nSeen != 1; ++i)
    {
        nSeen = memberSees();
        if (nSeen != 1)
            ::usleep(50000);
    }
    EXPECT_EQ(1, nSeen);
    // The group may read it, not write it.
    struct stat st{};
    ASSERT_EQ(0, ::lstat(temp.Path("lock/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}.status").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    ::kill(scheduler, SIGTERM);
    EXPECT_EQ(0, WaitForExit(scheduler));
    EXPECT_EQ(0, memberSees());
    EXPECT_EQ("", ReadAllBytes(temp.Path("sch.err")));
}

// Whatever a member can make, or a scheduler leave behind, no other account is told a scheduler runs.
TEST(SchedulerProbe, AStatusOnlyTheServiceCouldHaveWrittenIsBelievedAndNoOther)
{
    TQB_REQUIRE_CONDITION(::geteuid() == 0, "acting as members needs root");
    TempFolder temp;
    ASSERT_EQ(0, ::chmod(temp.Path("").c_str(), 0755));
    const std::string program = temp.Path("program/");
    ASSERT_EQ(0, ::mkdir(program.c_str(), 0755));
    const std::string status = "/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}.status";
    const std::string lock = "/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}";
    const std::string ofProgram = "4242\n" + program + "\n";
    RunningProcess running;
    ASSERT_GT(running.Pid(), 0);
    const struct
    {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        std::string file;  ///< below the folder
        uid_t holder;      ///< who writes the file and holds its lock
        bool bHeld;        ///< else the file stays without a lock, as a killed scheduler leaves it
        std::string text;
        bool bBelieved;
    } cases[] = {
        {"the service's, held, naming this program folder", 0, 02750, status, 0, true, ofProgram, true},
        {"left by a scheduler that ended, naming a running process", 0, 02750, status, 0, false,
         std::to_string(running.Pid()) + "\n" + program + "\n", false},
        {"the service's, held, naming another program folder", 0, 02750, status, 0, true, "4242\n/elsewhere/\n",
         false},
        {"another member's, held, in a folder the group may write", 0, 02770, status, kOtherMember, true, ofProgram,
         false},
        {"another member's, held, in its own closed folder", kOtherMember, 02750, status, kOtherMember, true,
         ofProgram, false},
        {"another member's lock, held, in a folder the group may write", 0, 02770, lock, kOtherMember, true, "4242",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = temp.Path(std::string("case-") + std::to_string(&c - cases));
        MakeFolder(folder, c.folderOwner, c.folderMode);
        std::unique_ptr<HoldingProcess> holder;
        if (c.bHeld)
        {
            holder = std::make_unique<HoldingProcess>([&] { return WriteAndLock(c.holder, folder + c.file, c.text); });
            ASSERT_TRUE(holder->Holds());
        }
        else
        {
            WriteAllBytes(folder + c.file, c.text);
            ASSERT_EQ(0, ::chmod((folder + c.file).c_str(), 0640));
        }
        ScopedEnvironment env;
        env.Set(LOCK_FOLDER_VARIABLE, folder);
        EXPECT_EQ(c.bBelieved ? 1 : 0,
                  AsAccount(kMember, [&] { return IsSchedulerRunning(wxString::FromUTF8(program)); }));
    }
}

// Root can open every lock; one lock folder may serve the schedulers of several program folders,
// so a held lock counts only with a status naming the program folder asked about, except in that
// program folder's own "TempData/", which serves it alone.
TEST(SchedulerProbe, ALockIsBelievedOnlyWithAStatusNamingTheProgramFolderAskedAbout)
{
    TQB_REQUIRE_CONDITION(::geteuid() == 0, "holding a root-owned lock in a closed folder needs root");
    TempFolder temp;
    const std::string program = temp.Path("program/");
    ASSERT_EQ(0, ::mkdir(program.c_str(), 0700));
    const std::string lockName = "/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}";
    const std::string statusName = lockName + ".status";
    const struct
    {
        const char* name;
        bool bInTempData; ///< else a shared lock folder (closed, as the service's runtime folder)
        const char* status; ///< held beside the held lock; null: none
        bool bBelieved;
    } cases[] = {
        {"lock and a status of another program folder", false, "4242\n/elsewhere/\n", false},
        {"lock without a status", false, nullptr, false},
        {"lock and a status of this program folder", false, "4242\n<program>\n", true},
        {"lock in the program folder's own TempData", true, nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder =
            c.bInTempData ? program + "TempData" : temp.Path(std::string("shared-") + std::to_string(&c - cases));
        std::filesystem::remove_all(folder);
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
        std::string status = c.status ? c.status : "";
        if (const size_t at = status.find("<program>"); at != std::string::npos)
            status.replace(at, 9, program);
        HoldingProcess holder([&] {
            CInstanceLock* lock = new CInstanceLock(wxString::FromUTF8(folder), SCHEDULER_LOCK_NAME);
            return lock->State() == InstanceLockState::Taken && (!c.status || WriteAndLock(0, folder + statusName, status));
        });
        ASSERT_TRUE(holder.Holds());
        ScopedEnvironment env;
        if (c.bInTempData)
            env.Unset(LOCK_FOLDER_VARIABLE);
        else
            env.Set(LOCK_FOLDER_VARIABLE, folder);
        EXPECT_EQ(c.bBelieved, IsSchedulerRunning(wxString::FromUTF8(program)));
    }
}
