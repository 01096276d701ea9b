#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/InstanceLock.h"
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

TEST(InstanceLock, LockOfARunningInstanceIsHeldByAnother)
{
    TempFolder temp;
    WriteLockFile(temp.Path(INSTANCE_LOCK_NAME.ToStdString()), ::getppid());
    CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
    EXPECT_EQ(InstanceLockState::HeldByAnother, lock.State());
}

TEST(InstanceLock, LockLeftByAnEndedInstanceIsTakenOver)
{
    TempFolder temp;
    const std::string lockFile = temp.Path(INSTANCE_LOCK_NAME.ToStdString());
    WriteLockFile(lockFile, EndedProcess());
    CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
    EXPECT_EQ(InstanceLockState::Taken, lock.State());
    EXPECT_EQ(std::to_string(::getpid()), ReadAllBytes(lockFile).c_str());
}

TEST(InstanceLock, LockOfAnotherAccountIsHeldByAnother)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "making a file of another account needs root";
    TempFolder temp;
    const std::string lockFile = temp.Path(INSTANCE_LOCK_NAME.ToStdString());
    WriteLockFile(lockFile, ::getppid());
    ASSERT_EQ(0, ::chown(lockFile.c_str(), 65534, 65534));
    CInstanceLock lock(wxString::FromUTF8(temp.Path("")));
    EXPECT_EQ(InstanceLockState::HeldByAnother, lock.State());
}

TEST(InstanceLock, LockThatCannotBeMadeDoesNotStopTheStart)
{
    TempFolder temp;
    CInstanceLock lock(wxString::FromUTF8(temp.Path("no such folder")));
    EXPECT_EQ(InstanceLockState::NotMade, lock.State());
}
