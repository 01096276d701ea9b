#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrook/directory/DomainAccount.h"

// The test binds of the domains a pass is about to work on, made side by side, each on a thread of
// its own. A server that takes the connection and never answers then holds up its own domain only:
// the pass waits for the others no longer than a small bound, and a bind still running when the
// pass stops waiting goes on; a later pass takes its outcome.
//
// Threads: Start, Take and the destructor are called from one thread at a time (the alert pass on
// the dialog thread, or one schedule worker). A bind thread touches only its own copy of the
// account and hands its outcome over under the lock. The stop check is asked from the bind threads.

/// How long a pass waits, from the start of its binds, for its domains' servers to answer.
constexpr int kBindWaitMilliseconds = 3000;
/// Binds running at once at most; a domain beyond them is bound by a later pass.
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

/// One domain's test bind: true when bound, else the error text in strError. stopRequested is
/// asked while the bind waits for the server.
using DomainBindFunction = std::function<bool(const DomainAccount& account,
                                              const std::function<bool()>& stopRequested, wxString& strError)>;

class CDomainBinds
{
public:
    CDomainBinds(DomainBindFunction bind, std::function<bool()> stopRequested);
    /// Waits for every bind thread; after a stop request they end within moments.
    ~CDomainBinds();
    CDomainBinds(const CDomainBinds&) = delete;
    CDomainBinds& operator=(const CDomainBinds&) = delete;

    /// Starts the bind of each domain given (its folder name and account), but not of one still
    /// binding. Domains whose last bind failed start after the others, so that silent servers do
    /// not take every place. An outcome of a domain not given, left from an earlier pass, is dropped.
    void Start(const std::vector<std::pair<wxString, DomainAccount>>& domains);

    /// The domain's outcome, waited for until deadline when its bind was started by the last Start
    /// (one started earlier has had its time and is not waited for). Bound or Failed is taken: the
    /// next Start binds the domain again.
    [[nodiscard]] BindOutcome Take(const wxString& strDomain, std::chrono::steady_clock::time_point deadline);

private:
    struct Bind
    {
        std::thread m_thread;
        bool m_bDone = false;
        BindOutcome m_outcome;
        unsigned m_nGeneration = 0; ///< the Start that began it
    };
    void RunBind(Bind& bind, DomainAccount account);
    size_t Running() const;

    DomainBindFunction m_bind;
    std::function<bool()> m_stopRequested;
    std::mutex m_lock;
    std::condition_variable m_done;
    std::map<wxString, std::unique_ptr<Bind>> m_binds; ///< by domain folder name; only the caller adds or removes
    std::set<wxString> m_failedLast;
    unsigned m_nGeneration = 0;
};
