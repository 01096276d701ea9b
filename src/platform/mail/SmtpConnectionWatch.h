#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include <vmime/vmime.hpp>

#include "platform/process/StopToken.h"

// What the tracer sees of one connection: whether the server has said anything yet (the time-out
// of every wait is the greeting's own until then), its last reply line, which vmime's logon
// failure leaves out, and the step in hand. vmime restarts its wait on every byte that comes, so
// each step (the greeting, each command with its answer, the data) has a limit of its own too,
// which a server that keeps sending without ending its answer cannot put off. Sent lines are not
// kept: they hold the logon.
struct ConnectionWatch
{
    std::atomic<bool> m_bGreeted{false};
    /// A wait ran out: what failed then failed for want of an answer.
    std::atomic<bool> m_bTimedOut{false};
    /// The step's own limit ran out.
    std::atomic<bool> m_bStepCut{false};
    std::chrono::seconds m_greetingTimeout{0};
    std::chrono::steady_clock::time_point m_silentUntil{};
    /// The caller's stop and the program's.
    StopToken m_stop;
    std::mutex m_mutex;
    std::string m_strLastReply;
    std::chrono::steady_clock::time_point m_stepEnd = std::chrono::steady_clock::time_point::max();
    const char* m_pszStep = "its greeting";
    /// When a stop was first seen while the server had yet to answer the data's end.
    std::chrono::steady_clock::time_point m_stopSeenAtDataEnd{};

    /// A new step, with the step limit from now.
    void BeginStep(const char* pszStep);
    bool InStep(const char* pszStep);
    bool StepRanOut();
    /// The program is being stopped or the caller cancelled the send, and the send is to end now:
    /// at once but while the server's answer to the data's end is awaited, for which a stop waits
    /// kStopWaitForDataAnswer.
    bool Cancelled();
    /// The program's or the caller's stop is asked, whether or not the send ends yet.
    bool StopAsked() const;
};

/// The time-outs of a transport watched by state: the step's limit, the silence limit, the
/// greeting's or the reply limit, and the program's or the caller's stop.
vmime::shared_ptr<vmime::net::timeoutHandlerFactory> WatchTimeouts(std::shared_ptr<ConnectionWatch> state);

/// The tracer of a transport watched by state: it marks the greeting, keeps the last reply line
/// and begins a step at each command sent.
vmime::shared_ptr<vmime::net::tracerFactory> WatchTraces(std::shared_ptr<ConnectionWatch> state);
