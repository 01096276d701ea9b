/*
 * Tests the lock that keeps a second instance from running: the states of CInstanceLock, the
 * choice of its folder and the IsSchedulerRunning probe. Forked children act as the other
 * instance, because what counts is a lock held by another process and not the file alone. The
 * tests steer the lock into temporary folders through the constructor's folder argument or the
 * environment. Cases that need files of another account run as root only.
 */
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/InstanceLock.h"
#include "support/ChildProcess.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace
{
// A lock file as a running instance leaves it: its process id, readable by its owner only.
void WriteLockFile(const std::string& path, pid_t pid)
{
    // The zero byte at the end makes the file longer than the id, which shows later that a
    // takeover replaces the whole content.
    WriteAllBytes(path, std::to_string(pid) + std::string(1, '\0'));
    // Sets the mode whatever the umask is. A failed ASSERT leaves only this helper, not the
    // calling test.
    ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
}

// Gives the id of a process that is gone: the child ends at once and is waited for. It leaves
// through _exit, so the exit handlers copied from the test program do not run in it.
pid_t EndedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

/// A process of the test's own holding the lock strName in strFolder until the end of the scope: an
/// instance that is running.
class LockHoldingProcess
{
public:
    // Returns only after the child has tried the lock. The child sends T or N through the pipe,
    // and the parent waits for that byte. The parent closes its own write end before reading, so a
    // child that dies early ends the read with nothing instead of blocking it, and Holds stays
    // false.
    LockHoldingProcess(const std::string& folder, const std::string& name)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Made in the child, so the child is the holder. The endless pause below keeps it in
            // scope until the process is killed.
            CInstanceLock lock(wxString::FromUTF8(folder), wxString::FromUTF8(name));
            const char state = lock.State() == InstanceLockState::Taken ? 'T' : 'N';
            (void)!::write(ready[1], &state, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char state = 0;
        m_bHolds = m_pid > 0 && ::read(ready[0], &state, 1) == 1 && state == 'T';
        ::close(ready[0]);
    }
    ~LockHoldingProcess()
    {
        // An id of -1 from a failed fork must not reach kill, which would then signal every
        // process this account may signal. The waitpid afterwards leaves no zombie behind.
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Holds() const { return m_bHolds; }

private:
    pid_t m_pid = -1;
    bool m_bHolds = false;
};

/// A process of the test's own that runs until the end of the scope: an instance that is running.
class RunningProcess
{
public:
    // The child never gets out of this constructor, so it cannot go on to run the rest of the test
    // as a second copy.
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
        // Guards against a failed fork, whose -1 would make kill signal far more than one process.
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
        // Going through c_str compares the content up to the first zero byte only.
        EXPECT_EQ(std::to_string(::getpid()), ReadAllBytes(lockFile).c_str());
    }
    // The destructor has removed the file, not just let go of the lock.
    EXPECT_NE(0, ::access(lockFile.c_str(), F_OK));
}

TEST(InstanceLock, LockARunningInstanceHoldsIsHeldByAnother)
{
    TempFolder temp;
    LockHoldingProcess running(temp.Path(""), INSTANCE_LOCK_NAME.ToStdString());
    // Without this the test could not tell a lock that works from a helper that never got it.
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
    // One id belongs to no process and one to a process that runs without holding the lock; the
    // outcome must be the same.
    for (const pid_t pid : {EndedProcess(), running.Pid()})
    {
        SCOPED_TRACE(pid);
        TempFolder temp;
        const std::string lockFile = temp.Path(INSTANCE_LOCK_NAME.ToStdString());
        WriteLockFile(lockFile, pid);
        CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
        EXPECT_EQ(InstanceLockState::Taken, lock.State()) << lock.Error();
        // The whole content is compared here, so the zero byte of the old file must be gone.
        EXPECT_EQ(std::to_string(::getpid()), ReadAllBytes(lockFile));
    }
}

// Each row plants something else at the lock's path and expects a refusal with its reason. The
// planted thing must still be there unchanged after the lock object is gone, so neither the
// constructor nor the destructor may write to it or remove it.
TEST(InstanceLock, WhatIsNotARegularFileOfThisAccountsAloneIsRefusedByNameAndLeftAsItIs)
{
    TempFolder temp;
    const std::string lockFile = temp.Path(INSTANCE_LOCK_NAME.ToStdString());
    // The target of both links. A lock that wrote through a link would overwrite its content.
    const std::string kept = temp.Path("kept");
    // Another owner, a second hard link and a FIFO share this message; a symbolic link and a
    // folder have their own.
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
             // Only root may give a file away, hence the row's last flag.
             ASSERT_EQ(0, ::chown(lockFile.c_str(), 65534, 65534));
         },
         notOwn, true},
        {"a link to a file of this account's", [&] { ASSERT_EQ(0, ::symlink(kept.c_str(), lockFile.c_str())); },
         "\"" + lockFile + "\" is refused: it is a symbolic link.", false},
        {"a hard link to a file of this account's", [&] { ASSERT_EQ(0, ::link(kept.c_str(), lockFile.c_str())); },
         notOwn, false},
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
        // Clears what the row before planted, be it a file, a link or a folder. For a symbolic
        // link this removes the link and not its target.
        std::filesystem::remove_all(lockFile);
        WriteAllBytes(kept, "kept");
        c.plant();
        struct stat before{};
        // lstat looks at the link itself, where stat would report the file it points to.
        ASSERT_EQ(0, ::lstat(lockFile.c_str(), &before));
        {
            CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
            EXPECT_EQ(InstanceLockState::Refused, lock.State());
            EXPECT_EQ(c.error, lock.Error().utf8_string());
        }
        struct stat after{};
        ASSERT_EQ(0, ::lstat(lockFile.c_str(), &after));
        // The same inode shows the entry was not deleted and made anew; the size shows nothing was
        // written to it.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_size, after.st_size);
        EXPECT_EQ("kept", ReadAllBytes(kept));
    }
}

TEST(InstanceLock, LockThatCannotBeMadeSaysWhy)
{
    TempFolder temp;
    // The missing folder is not created; the state is NotMade and the message names the path.
    CInstanceLock lock(wxString::FromUTF8(temp.Path("no such folder")));
    EXPECT_EQ(InstanceLockState::NotMade, lock.State());
    EXPECT_TRUE(lock.Error().Contains(temp.Path("no such folder"))) << lock.Error();
}

// The order is the tests' variable, then XDG_RUNTIME_DIR, then HOME, and the result ends in a
// slash in each case.
TEST(InstanceLock, LockIsInTheUsersOwnFolder)
{
    // A nullptr means the variable is unset, an empty text that it is set to nothing; for the
    // runtime folder both lead to HOME.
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
        // The variable is unset explicitly, because the environment the tests run in may already
        // hold it.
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

// The temporary folder is shared by all accounts, so a lock file there could belong to anyone.
// With a runtime folder set, the lock must be made there and the shared file must not matter.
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
        // The file is written by a shell running as nobody, so it belongs to that account from the
        // start, and mode 600 closes it to other ordinary accounts.
        ASSERT_EQ(0, std::system(("runuser -u nobody -- sh -c 'printf %s " + std::to_string(running.Pid()) + " > \"" +
                                  shared + "\" && chmod 600 \"" + shared + "\"'")
                                     .c_str()));
        struct stat st{};
        ASSERT_EQ(0, ::lstat(shared.c_str(), &st));
        // Confirms the owner; a file of root's own would prove nothing here.
        ASSERT_EQ(65534u, st.st_uid);
    }

    TempFolder runtime;
    // Declared outside the block, so the lock and the file in /tmp are gone before the state is
    // checked.
    InstanceLockState state;
    {
        ScopedEnvironment env;
        env.Unset(LOCK_FOLDER_VARIABLE);
        env.Set("XDG_RUNTIME_DIR", runtime.Path(""));
        // Without arguments the folder comes from the environment set just above.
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
    // The slash at the end is needed, as the program's file name is appended directly.
    const std::string program = temp.Path("program/");
    ASSERT_EQ(::mkdir(program.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(temp.Path("lock").c_str(), 0700), 0);
    ScopedEnvironment env;
    // The probe here and the scheduler started below get the same lock folder; otherwise they
    // would look at different files.
    env.Set(LOCK_FOLDER_VARIABLE, temp.Path("lock"));
    EXPECT_FALSE(IsSchedulerRunning(wxString::FromUTF8(program)));
    // Asking leaves nothing behind: a folder the main program may not write is asked the same way.
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path("lock")));

    // The scheduler runs from a copy inside the folder the probe is asked about.
    std::filesystem::copy_file(TQB_SCHEDULER_BINARY, program + "TorvikQuellbrookSch");
    const pid_t scheduler =
        StartProgram(program + "TorvikQuellbrookSch", ServiceEnvironment(temp.Path("lock")), temp.Path("sch.err"));
    ASSERT_GT(scheduler, 0);
    bool bRunning = false;
    // The lock is not yet held when StartProgram returns, so the probe is repeated up to 600 times
    // with 50 ms between, about 30 seconds in all, and stops at the first yes.
    for (int i = 0; i < 600 && !bRunning; ++i)
    {
        bRunning = IsSchedulerRunning(wxString::FromUTF8(program));
        if (!bRunning)
            ::usleep(50000);
    }
    EXPECT_TRUE(bRunning);
    ::kill(scheduler, SIGTERM);
    // Waits for the end before asking again, since a scheduler that is still shutting down may
    // hold its lock.
    EXPECT_GE(WaitForExit(scheduler), 0);
    // Its lock file may stay; nobody holds it any more.
    EXPECT_FALSE(IsSchedulerRunning(wxString::FromUTF8(program)));
}
