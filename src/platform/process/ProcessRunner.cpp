#include "platform/process/ProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "platform/files/NativePath.h"
#include "platform/process/NetworkWaits.h"

extern char** environ;

namespace
{
// What a program writes is kept for the caller's messages; more than this is not wanted.
constexpr size_t kMaxOutput = 64 * 1024;

bool IsProgram(const wxString& strPath, int& nErrno)
{
    struct stat st{};
    const std::string path = NativePath(strPath);
    if (::stat(path.c_str(), &st) != 0)
    {
        nErrno = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
    {
        nErrno = EACCES;
        return false;
    }
    return true;
}

// Only absolute folders: the service installer runs with administrator rights, and a relative
// entry would let the working folder decide what runs.
wxString FindOnPath(const wxString& strName, int& nErrno)
{
    nErrno = ENOENT;
    if (strName.Contains("/"))
        return IsProgram(strName, nErrno) ? strName : wxString();
    wxString strPath;
    wxGetEnv("PATH", &strPath);
    wxStringTokenizer folders(strPath, ":", wxTOKEN_RET_EMPTY_ALL);
    while (folders.HasMoreTokens())
    {
        const wxString strFolder = folders.GetNextToken();
        if (!strFolder.StartsWith("/"))
            continue;
        const wxString strCandidate = strFolder + "/" + strName;
        int nCandidateErrno = 0;
        if (IsProgram(strCandidate, nCandidateErrno))
            return strCandidate;
        if (nCandidateErrno == EACCES)
            nErrno = EACCES;
    }
    return wxString();
}

// The program found as asked and the arguments in UTF-8; empty (nErrno says why) when it is not
// there. argv is not empty.
std::vector<std::string> NativeArgs(const std::vector<wxString>& argv, ProgramLookup lookup, int& nErrno)
{
    const wxString strProgram = lookup == ProgramLookup::SearchPath ? FindOnPath(argv[0], nErrno) : argv[0];
    if (strProgram.empty())
        return {};
    std::vector<std::string> args{NativePath(strProgram)};
    for (size_t i = 1; i < argv.size(); ++i)
        args.push_back(argv[i].utf8_string());
    return args;
}

void Keep(std::string& kept, const char* data, ssize_t n)
{
    if (kept.size() < kMaxOutput)
        kept.append(data, std::min(static_cast<size_t>(n), kMaxOutput - kept.size()));
}

/// The argument vector posix_spawn takes, ending in a null, pointing into args.
std::vector<char*> Pointers(std::vector<std::string>& args)
{
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return pointers;
}

/// How long a child asked to stop has before it is killed: a mail sender among them may be waiting
/// for the server's answer to a message it sent whole.
constexpr std::chrono::milliseconds kChildStopGrace = kStopWaitForDataAnswer + std::chrono::milliseconds(1000);

/// Whether the child has ended, left for waitpid to reap.
bool HasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

/// Whether the id is a child of this program not yet reaped, running or ended: until it is reaped
/// no other process can have its id.
bool IsUnreapedChild(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

/// While this program is being stopped: the child asked to stop, killed when it has not ended
/// after the grace. True once it has ended: what it left running may hold the pipes open, and is
/// not waited for.
bool StopChild(pid_t pid, std::chrono::steady_clock::time_point& stopSent, bool& bKillSent)
{
    const auto now = std::chrono::steady_clock::now();
    if (stopSent == std::chrono::steady_clock::time_point())
    {
        ::kill(pid, SIGTERM);
        stopSent = now;
    }
    else if (!bKillSent && now - stopSent >= kChildStopGrace)
    {
        ::kill(pid, SIGKILL);
        bKillSent = true;
    }
    return HasEnded(pid);
}

// Reads both pipes to their end at once, so a program that fills one while the other is waited
// on cannot block. When this program is being stopped the child is asked to stop too, and killed
// when it does not, so that it holds up nobody's stop.
void ReadToEnd(pid_t pid, int fdOut, int fdErr, std::string& out, std::string& err)
{
    std::chrono::steady_clock::time_point stopSent;
    bool bKillSent = false;
    pollfd fds[2] = {{fdOut, POLLIN, 0}, {fdErr, POLLIN, 0}};
    std::string* kept[2] = {&out, &err};
    char buf[4096];
    int nOpen = fdErr < 0 ? 1 : 2;
    if (fdErr < 0)
        fds[1].fd = -1;
    while (nOpen > 0)
    {
        const int nReady = ::poll(fds, 2, static_cast<int>(kStopLookInterval.count()));
        if (nReady < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ProgramStopRequested() && StopChild(pid, stopSent, bKillSent))
            return;
        if (nReady == 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                fds[i].fd = -1;
                --nOpen;
                continue;
            }
            Keep(*kept[i], buf, n);
        }
    }
}
}

ProcessRun RunProcess(const std::vector<wxString>& argv, ProgramLookup lookup, ProcessOutput output)
{
    ProcessRun run;
    if (argv.empty())
    {
        run.m_nErrno = EINVAL;
        return run;
    }
    std::vector<std::string> args = NativeArgs(argv, lookup, run.m_nErrno);
    if (args.empty())
        return run;
    std::vector<char*> pointers = Pointers(args);

    // Close-on-exec, so that a program another thread starts meanwhile does not keep a pipe open.
    const bool bSeparate = output == ProcessOutput::Separate;
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || (bSeparate && ::pipe2(errPipe, O_CLOEXEC) != 0))
    {
        run.m_nErrno = errno;
        for (int fd : {outPipe[0], outPipe[1]})
            if (fd >= 0)
                ::close(fd);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, bSeparate ? errPipe[1] : outPipe[1], 2);

    pid_t pid = -1;
    const int nSpawn = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    if (bSeparate)
        ::close(errPipe[1]);
    if (nSpawn != 0)
    {
        ::close(outPipe[0]);
        if (bSeparate)
            ::close(errPipe[0]);
        run.m_nErrno = nSpawn;
        return run;
    }

    std::string out, err;
    ReadToEnd(pid, outPipe[0], bSeparate ? errPipe[0] : -1, out, err);
    ::close(outPipe[0]);
    if (bSeparate)
        ::close(errPipe[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            run.m_nErrno = errno;
            return run;
        }
    }
    run.m_bStarted = true;
    run.m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.m_strOutput = wxString::FromUTF8(out.data(), out.size());
    run.m_strError = wxString::FromUTF8(err.data(), err.size());
    run.m_strError.Trim(true).Trim(false);
    return run;
}

namespace
{
// Starts args[0] with its standard input empty and the other descriptors closed; stdout and
// stderr are this program's unless dropped.
int Spawn(std::vector<std::string>& args, bool bQuietOutput, bool bQuietErrors, int* pPid)
{
    std::vector<char*> pointers = Pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (bQuietOutput)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (bQuietErrors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int nSpawn = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn == 0 && pPid)
        *pPid = static_cast<int>(pid);
    return nSpawn;
}
}

int StartProcess(const wxString& strProgram, bool bQuietErrors, int* pPid)
{
    std::vector<std::string> args{NativePath(strProgram)};
    return Spawn(args, false, bQuietErrors, pPid);
}

int StartQuietProcess(const std::vector<wxString>& argv, ProgramLookup lookup, int* pPid)
{
    if (argv.empty())
        return EINVAL;
    int nErrno = 0;
    std::vector<std::string> args = NativeArgs(argv, lookup, nErrno);
    return args.empty() ? nErrno : Spawn(args, true, true, pPid);
}

bool ReapIfEnded(int nPid)
{
    const pid_t pid = static_cast<pid_t>(nPid);
    if (!HasEnded(pid))
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}

void EndChild(int nPid)
{
    const pid_t pid = static_cast<pid_t>(nPid);
    if (!IsUnreapedChild(pid))
        return;
    auto stopSent = std::chrono::steady_clock::time_point();
    bool bKillSent = false;
    while (!StopChild(pid, stopSent, bKillSent))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

std::vector<EndedChild> ReapEndedChildren()
{
    std::vector<EndedChild> ended;
    for (;;)
    {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid > 0)
        {
            ended.push_back({static_cast<int>(pid), WIFSIGNALED(status), WIFEXITED(status) ? WEXITSTATUS(status) : 0});
            continue;
        }
        if (pid < 0 && errno == EINTR)
            continue;
        return ended;
    }
}
