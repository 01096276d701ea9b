#pragma once
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

extern char** environ;

// Real programs started as the service starts them, and what the process table says of them.

/// The environment of a program started by the service: no display, a German locale, and the
/// locks in the test's folder.
inline std::vector<std::string> ServiceEnvironment(const std::string& lockFolder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("LANG=", 0) == 0 || entry.rfind("LC_", 0) == 0 || entry.rfind("TORVIKQB_LOCK_DIR=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("LANG=de_DE.UTF-8");
    env.push_back("LC_ALL=de_DE.UTF-8");
    env.push_back("TORVIKQB_LOCK_DIR=" + lockFolder);
    return env;
}

/// Starts the program without arguments, its standard error into a new file; -1 when it could not.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& env,
                          const std::string& stderrPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// As StartProgram, as another account: uid with gid as its only group (root only). Standard error
/// is opened before the account changes, so the file is the test's.
inline pid_t StartProgramAs(uid_t uid, gid_t gid, const std::string& program, const std::vector<std::string>& env,
                            const std::string& stderrPath)
{
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err < 0 || ::dup2(err, 2) < 0 || ::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    return pid;
}

/// Waits up to a minute for a child of this process to end; its exit status (128 + the signal when
/// a signal ended it), or -1 when it did not end.
inline int WaitForExit(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

/// Kills a started program that is still running at the end of the scope, so that a failed
/// assertion leaves none behind.
class KilledAtEnd
{
public:
    explicit KilledAtEnd(pid_t pid) : m_pid(pid) {}
    ~KilledAtEnd()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    KilledAtEnd(const KilledAtEnd&) = delete;
    KilledAtEnd& operator=(const KilledAtEnd&) = delete;

private:
    pid_t m_pid;
};

/// A process as /proc/PID/stat shows it.
struct ProcessEntry
{
    pid_t m_pid = 0;
    pid_t m_parent = 0;
    char m_cState = '?'; ///< 'Z' for a zombie
};

/// The entry of one process; m_pid is 0 when there is no such process.
inline ProcessEntry ReadProcessEntry(pid_t pid)
{
    ProcessEntry entry;
    const std::string stat = ReadAllBytes("/proc/" + std::to_string(pid) + "/stat");
    // The command name in parentheses may hold blanks; the fields after it do not.
    const size_t nClose = stat.rfind(')');
    int parent = 0;
    char state = '?';
    if (nClose != std::string::npos && std::sscanf(stat.c_str() + nClose + 1, " %c %d", &state, &parent) == 2)
    {
        entry.m_pid = pid;
        entry.m_parent = parent;
        entry.m_cState = state;
    }
    return entry;
}

/// The child processes of a process, zombies included.
inline std::vector<ProcessEntry> ChildrenOf(pid_t parent)
{
    std::vector<ProcessEntry> children;
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator("/proc", ec))
    {
        const std::string name = dir.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const ProcessEntry entry = ReadProcessEntry(std::stoi(name));
        if (entry.m_pid != 0 && entry.m_parent == parent)
            children.push_back(entry);
    }
    return children;
}

/// True when the process exists and has not ended (a zombie has ended).
inline bool IsRunning(pid_t pid)
{
    const ProcessEntry entry = ReadProcessEntry(pid);
    return entry.m_pid != 0 && entry.m_cState != 'Z' && entry.m_cState != 'X';
}
