#pragma once
#include <chrono>

// Every wait for a network peer has two ends: one for each reply (so long without a byte from the
// server) and one for each whole step of the conversation (a bind with its TLS handshake, one
// directory request, one SMTP command with its answer). A server that trickles its answer a byte
// at a time keeps the first from running out; the second ends it all the same. Both end at once
// when the program is being stopped.

struct NetworkWaits
{
    std::chrono::milliseconds m_ldapReply{15000};
    std::chrono::milliseconds m_ldapBind{60000};       ///< connect, StartTLS, TLS handshake, bind
    std::chrono::milliseconds m_ldapOperation{120000}; ///< one request (one page of a search)
    std::chrono::milliseconds m_smtpReply{30000};
    std::chrono::milliseconds m_smtpStep{120000}; ///< the greeting, one command, the data: each with its answer
};

/// The limits, read once per process: NetworkWaitsAt(TORVIKQB_NETWORK_WAIT_PERCENT).
const NetworkWaits& NetworkWaitLimits();

/// The values above, or for tests of the programs each of them shortened to the percent given (a
/// whole number from 1 to 100; anything else, or none, leaves them). Nothing makes a wait longer.
NetworkWaits NetworkWaitsAt(const char* pszPercent);

/// The program is being stopped: every network wait ends at its next look, a few tenths of a
/// second at most. Safe to call from a signal handler.
void RequestProgramStop();
bool ProgramStopRequested();

/// How long a stop waits for a mail server's answer to a message whose end was sent: the server
/// has the whole mail then, and only its answer says whether it took it. Within the 10 s a stop of
/// the scheduler is given.
constexpr std::chrono::milliseconds kStopWaitForDataAnswer(4000);

/// How often a wait looks for the stop.
constexpr std::chrono::milliseconds kStopLookInterval(100);
