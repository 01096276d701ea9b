#include "platform/mail/ExternalProgram.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// What the program writes is kept for the caller's error text; more than this is not wanted.
constexpr size_t kMaxOutput = 64 * 1024;

std::string Native(const wxString& text)
{
    const wxScopedCharBuffer buf = text.fn_str();
    return buf.data() ? std::string(buf.data(), buf.length()) : std::string();
}

wxString SystemText(int nErrno)
{
    return wxString::FromUTF8(std::strerror(nErrno));
}
}

ExternalProgramRun RunExternalProgram(const wxString& strProgram, const std::vector<wxString>& args)
{
    ExternalProgramRun run;
    const std::string program = Native(strProgram);
    std::vector<std::string> argv{program};
    for (const wxString& arg : args)
        argv.push_back(std::string(arg.utf8_str()));
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    // Close-on-exec, so that a program another thread starts meanwhile does not keep the pipe open.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
    {
        run.m_strOutput = wxString::Format("Cannot run \"%s\": %s", strProgram, SystemText(errno));
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);

    pid_t pid = -1;
    const int nSpawn = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (nSpawn != 0)
    {
        ::close(fds[0]);
        run.m_strOutput = wxString::Format("Cannot run \"%s\": %s", strProgram, SystemText(nSpawn));
        return run;
    }

    std::string output;
    char buf[4096];
    for (;;)
    {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (output.size() < kMaxOutput)
            output.append(buf, std::min(static_cast<size_t>(n), kMaxOutput - output.size()));
    }
    ::close(fds[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            run.m_strOutput = wxString::Format("Cannot wait for \"%s\": %s", strProgram, SystemText(errno));
            return run;
        }
    }
    run.m_bStarted = true;
    run.m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.m_strOutput = wxString::FromUTF8(output.data(), output.size());
    run.m_strOutput.Trim(true).Trim(false);
    return run;
}
