#pragma once
#include <chrono>
#include <memory>

#include <sys/time.h>

#include "platform/process/NetworkWaits.h"

// The layer's inside: how long a connection waits for its server, and what ends a wait early.

struct ldap_conncb;

/// The wait for the server's next answer (NetworkWaits.h).
std::chrono::milliseconds LdapReplyLimit();
/// The same, as libldap takes a time-out.
timeval LdapOperationTimeout();
/// A wait goes in slices this long, so that a stop ends it soon.
constexpr int kStopSliceMilliseconds = static_cast<int>(kStopLookInterval.count());

/// What a wait of a connection asks between its slices.
class LdapWaitWatch
{
public:
    virtual ~LdapWaitWatch() = default;
    /// The caller's stop check, or the program's stop.
    virtual bool StopRequested() const = 0;
    /// True once the step in hand has run out.
    virtual bool StepRanOut() const = 0;
};

/// libldap's connect callbacks that put a layer under the TLS layer of each new connection: it
/// waits at most the reply limit for the socket before each read or write, in slices, and fails the
/// read or write when the watch says stop or the step has run out. The watch must outlive the handle.
std::unique_ptr<ldap_conncb> TimedIoCallbacks(const LdapWaitWatch* pWatch);
