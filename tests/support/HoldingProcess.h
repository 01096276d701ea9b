#pragma once
#include <csignal>
#include <functional>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/// A process of the test's own that runs take and, when it succeeded, keeps what it took until the
/// end of the scope: an instance that is running.
class HoldingProcess
{
public:
    explicit HoldingProcess(const std::function<bool()>& take)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const char state = take() ? 'T' : 'N';
            (void)!::write(ready[1], &state, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char state = 0;
        m_bHolds = m_pid > 0 && ::read(ready[0], &state, 1) == 1 && state == 'T';
        ::close(ready[0]);
    }
    ~HoldingProcess()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Holds() const { return m_bHolds; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_bHolds = false;
};
