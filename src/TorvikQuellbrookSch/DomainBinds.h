#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "platform/process/KeyedThreads.h"
#include "platform/process/StopToken.h"

// The test binds of the domains a pass is about to work on, made side by side, each on a thread of
// its own. A server that takes the connection and never answers then holds up its own domain only:
// the pass waits for the others no longer than a small bound, and a bind still running when the
// pass stops waiting goes on; a later pass takes its outcome.
//
// Fairness: at most kMaxBindThreads binds hold a slot at once, and a bind holds its slot only until
// it ends or has had kBindWaitMilliseconds (then its server is known silent). The domains waiting
// for a slot are started as slots free, also between passes, so a hundred servers that refuse or
// never answer are all tried within moments of each other and none keeps its slot from the others.
// Slots go first to the domains whose last bind did not fail (not tried yet, or bound), in the
// order given, then to those whose last bind failed, the longest ago first. The outcomes and that
// order are kept for as long as the object lives, from pass to pass.
//
// Threads: Start, Take and the destructor are called from one thread at a time (the alert pass on
// the dialog thread, or one schedule worker). The dispatcher thread starts the binds waiting for a
// slot; a bind thread touches only its own copy of the account and hands its outcome over under
// the lock. Everything shared is under the lock of the bind threads' set. The stop is asked from
// the bind threads and the dispatcher, which starts no bind once it is asked.

/// How long a pass waits, from the start of its binds, for its domains' servers to answer; also how
/// long a bind keeps its slot.
constexpr int kBindWaitMilliseconds = 3000;
/// Binds holding a slot at once at most.
constexpr size_t kMaxBindThreads = 16;

enum class BindState
{
    Bound,
    Failed,
    Waiting ///< not answered yet, or not started: the domain waits for a later pass
};

struct BindOutcome
{
    BindState m_state = BindState::Waiting;
    wxString m_strError; ///< the bind's error text, when Failed
};

/// One domain's test bind: true when bound, else the error text in strError. stop is asked while
/// the bind waits for the server.
using DomainBindFunction =
    std::function<bool(const DomainAccount& account, const StopToken& stop, wxString& strError)>;

class CDomainBinds
{
public:
    CDomainBinds(DomainBindFunction bind, StopToken stop);
    /// Waits for the dispatcher and every bind thread; after a stop request they end within moments.
    ~CDomainBinds();
    CDomainBinds(const CDomainBinds&) = delete;
    CDomainBinds& operator=(const CDomainBinds&) = delete;

    /// Queues the bind of each domain given (its folder name and account), but not of one still
    /// binding or whose outcome is not taken yet, in the order of fairness above, and starts as
    /// many as slots are free. What an earlier Start queued and did not start is dropped, and so is
    /// an outcome of a domain not given.
    void Start(const std::vector<std::pair<wxString, DomainAccount>>& domains);

    /// The domain's outcome, waited for until deadline when the last Start queued or started its
    /// bind (one started earlier has had its time and is not waited for). Bound or Failed is taken:
    /// the next Start binds the domain again.
    [[nodiscard]] BindOutcome Take(const wxString& strDomain, std::chrono::steady_clock::time_point deadline);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Bind
    {
        BindOutcome m_outcome;
        unsigned m_nGeneration = 0; ///< the Start that queued it
        TimePoint m_started;
    };
    using Binds = CKeyedThreads<Bind>;
    struct Queued
    {
        wxString m_strDomain;
        DomainAccount m_account;
    };
    void RunBind(Bind& bind, const wxString& strDomain, DomainAccount& account);
    void Dispatch();
    /// Under the lock: starts queued binds while slots are free; when some wait, the time the next
    /// slot frees by its bind's wait.
    TimePoint FillSlots(Binds::Lock& lock);
    bool IsQueued(const wxString& strDomain) const;
    void DropQueue();

    DomainBindFunction m_bind;
    StopToken m_stop;
    /// By domain folder name; its waits wake when a bind ends, a Start queued, or the end is near.
    Binds m_binds;
    std::deque<Queued> m_queue;
    /// Domains whose last bind failed, with when it ended.
    std::map<wxString, TimePoint> m_failedAt;
    unsigned m_nGeneration = 0;
    bool m_bEnding = false;
    std::thread m_dispatcher;
};
