/*
 * Keeps watch over one SMTP connection and decides when vmime must stop waiting. The tracer turns
 * sent and received lines into shared state: the step in hand, its deadline, the last reply and
 * whether the server has spoken. The time-out handler reads that state at each check and leaves
 * flags behind, from which SmtpMail.cpp words the failure. Handlers and tracers share one
 * ConnectionWatch, which must have its limits and stop set before the transport connects.
 */
#include "platform/mail/SmtpConnectionWatch.h"

#include <cstring>

#include <strings.h>

#include "platform/process/NetworkWaits.h"

// Apart from the send: vmime asks these on every wait and every line, and all they decide is when
// a wait or a step has gone on too long.

namespace
{
// Steps are told apart by address, not by text, so both names must stay single arrays that every
// use refers to. The text also ends up in the failure message.
const char kLogonStep[] = "the logon";
const char kDataEndStep[] = "the data";
}

// Keeps the pointer without copying the text, so pass only strings that live as long as the
// program.
void ConnectionWatch::BeginStep(const char* pszStep)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pszStep = pszStep;
    m_stepEnd = std::chrono::steady_clock::now() + NetworkWaitLimits().m_smtpStep;
}

bool ConnectionWatch::InStep(const char* pszStep)
{
    // The mutex is not recursive: callers must not hold it here, nor when calling the other
    // locking methods.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pszStep == pszStep;
}

bool ConnectionWatch::StepRanOut()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Until the first BeginStep the end is time_point::max(), so no step has run out.
    return std::chrono::steady_clock::now() >= m_stepEnd;
}

bool ConnectionWatch::Cancelled()
{
    if (!StopAsked())
        return false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pszStep != kDataEndStep)
        return true;
    // The server has the whole mail: only its answer says whether it took it.
    const auto now = std::chrono::steady_clock::now();
    // A zero time point means no stop seen yet. It is set once, so later calls measure from the
    // first sighting and cannot prolong the wait.
    if (m_stopSeenAtDataEnd == std::chrono::steady_clock::time_point())
        m_stopSeenAtDataEnd = now;
    return now - m_stopSeenAtDataEnd >= kStopWaitForDataAnswer;
}

bool ConnectionWatch::StopAsked() const
{
    return m_stop.StopRequested();
}

namespace
{

// The step a sent line begins, named by its command; null for a line that is none, which is
// the logon's answer to a challenge after AUTH (and holds its secrets, so nothing of it is kept).
const char* StepBegunBy(const std::string& strLine)
{
    static const char* const kCommands[] = {"EHLO", "HELO", "STARTTLS", "MAIL", "RCPT", "DATA", "QUIT", "RSET"};
    for (const char* pszCommand : kCommands)
    {
        const size_t n = std::strlen(pszCommand);
        // The name must end the line or be followed by a space or CR: "RCPT TO:" matches with n =
        // 4 because character 4 is a space, while "DATAX" begins no step.
        if (strLine.size() >= n && strncasecmp(strLine.c_str(), pszCommand, n) == 0 &&
            (strLine.size() == n || strLine[n] == ' ' || strLine[n] == '\r'))
            return pszCommand;
    }
    if (strncasecmp(strLine.c_str(), "AUTH", 4) == 0)
        return kLogonStep;
    if (strLine == ".")
        return kDataEndStep;
    return nullptr;
}

class WatchTimeoutHandler : public vmime::net::timeoutHandler
{
public:
    explicit WatchTimeoutHandler(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}

    bool isTimeOut() override
    {
        // Asked first, so that a stop is not recorded as a step cut or a time-out.
        if (m_state->Cancelled())
            return true;
        if (m_state->StepRanOut())
        {
            m_state->m_bStepCut = true;
            return true;
        }
        // Sets no flag: SendFailure compares the clock with the same instant again.
        if (!m_state->m_bGreeted && m_state->m_silentUntil != std::chrono::steady_clock::time_point() &&
            std::chrono::steady_clock::now() >= m_state->m_silentUntil)
            return true;
        // A greeting time-out of 5 gives 5000 ms until the first byte comes; with 0, or once
        // greeted, the reply limit holds.
        const bool bShort = !m_state->m_bGreeted && m_state->m_greetingTimeout.count() > 0;
        const auto limit = bShort ? std::chrono::duration_cast<std::chrono::milliseconds>(m_state->m_greetingTimeout)
                                  : NetworkWaitLimits().m_smtpReply;
        if (std::chrono::steady_clock::now() - m_start < limit)
            return false;
        m_state->m_bTimedOut = true;
        return true;
    }
    // Restarts only the wait for bytes; the step's end stays where BeginStep put it.
    void resetTimeOut() override { m_start = std::chrono::steady_clock::now(); }
    // False tells vmime to give the operation up instead of waiting again.
    bool handleTimeOut() override { return false; }

private:
    std::shared_ptr<ConnectionWatch> m_state;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

class WatchTimeoutFactory : public vmime::net::timeoutHandlerFactory
{
public:
    explicit WatchTimeoutFactory(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}
    vmime::shared_ptr<vmime::net::timeoutHandler> create() override
    {
        return vmime::make_shared<WatchTimeoutHandler>(m_state);
    }

private:
    std::shared_ptr<ConnectionWatch> m_state;
};

class WatchTracer : public vmime::net::tracer
{
public:
    explicit WatchTracer(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}
    void traceReceiveBytes(const size_t count, const vmime::string&) override
    {
        // Part of a line already counts as a greeting, which ends the greeting and silence limits.
        if (count > 0)
            m_state->m_bGreeted = true;
    }
    void traceReceive(const vmime::string& line) override
    {
        m_state->m_bGreeted = true;
        const std::lock_guard<std::mutex> lock(m_state->m_mutex);
        m_state->m_strLastReply = line;
    }
    void traceSend(const vmime::string& line) override
    {
        // What vmime traces besides commands (its own notes) begins no step, but in the logon.
        const char* pszStep = StepBegunBy(line);
        // During the logon an unrecognised line is taken as an answer to a challenge and restarts
        // the step limit, so each exchange gets its full time.
        if (pszStep || m_state->InStep(kLogonStep))
            m_state->BeginStep(pszStep ? pszStep : kLogonStep);
    }

private:
    std::shared_ptr<ConnectionWatch> m_state;
};

class WatchTracerFactory : public vmime::net::tracerFactory
{
public:
    explicit WatchTracerFactory(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}
    vmime::shared_ptr<vmime::net::tracer> create(vmime::shared_ptr<vmime::net::service>, const int) override
    {
        return vmime::make_shared<WatchTracer>(m_state);
    }

private:
    std::shared_ptr<ConnectionWatch> m_state;
};
}

vmime::shared_ptr<vmime::net::timeoutHandlerFactory> WatchTimeouts(std::shared_ptr<ConnectionWatch> state)
{
    return vmime::make_shared<WatchTimeoutFactory>(std::move(state));
}

vmime::shared_ptr<vmime::net::tracerFactory> WatchTraces(std::shared_ptr<ConnectionWatch> state)
{
    return vmime::make_shared<WatchTracerFactory>(std::move(state));
}
