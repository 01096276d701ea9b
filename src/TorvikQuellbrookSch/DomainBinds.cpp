/*
 * Queues the domains whose servers are to be bound and gives each a thread while a slot is free.
 * Start rebuilds the queue and fills the free slots at once; Dispatch sleeps until the next slot
 * frees and fills it, so the queue drains between passes too. RunBind stores the outcome and the
 * time of a failure, and Take joins the ended thread and hands the outcome out. The queue, the
 * generation, the failure times and the ending flag are touched only under the lock of m_binds.
 */
#include "TorvikQuellbrookSch/DomainBinds.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "platform/text/SecretText.h"

CDomainBinds::CDomainBinds(DomainBindFunction bind, StopToken stop) : m_bind(std::move(bind)), m_stop(stop)
{
}

CDomainBinds::~CDomainBinds()
{
    {
        const auto lock = m_binds.Hold();
        // Set under the lock, so that the dispatcher sees it before it sleeps or is woken by the
        // Notify below; otherwise its join could wait forever.
        m_bEnding = true;
        DropQueue();
    }
    m_binds.Notify();
    if (m_dispatcher.joinable())
        m_dispatcher.join();
    m_binds.JoinAll();
}

void CDomainBinds::DropQueue()
{
    // Clearing alone would free the passwords without overwriting them.
    for (Queued& queued : m_queue)
        WipeSecret(queued.m_account.m_strPassword);
    m_queue.clear();
}

bool CDomainBinds::IsQueued(const wxString& strDomain) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&](const Queued& queued) { return queued.m_strDomain == strDomain; });
}

CDomainBinds::TimePoint CDomainBinds::FillSlots(Binds::Lock& lock)
{
    const auto now = std::chrono::steady_clock::now();
    const auto wait = std::chrono::milliseconds(kBindWaitMilliseconds);
    size_t nHeld = 0;
    TimePoint nextFree = TimePoint::max();
    // A bind counts for 3000 ms: at 2999 ms it holds its slot, at 3000 ms it no longer does though
    // its thread may still run, so more than 16 bind threads can be alive.
    for (const auto& [strDomain, pBind] : m_binds.Held(lock))
        if (!pBind->m_bEnded && now < pBind->m_data.m_started + wait)
        {
            ++nHeld;
            nextFree = std::min(nextFree, pBind->m_data.m_started + wait);
        }
    while (nHeld < kMaxBindThreads && !m_queue.empty() && !m_bEnding && !m_stop.StopRequested())
    {
        Queued queued = std::move(m_queue.front());
        m_queue.pop_front();
        Bind bind;
        bind.m_nGeneration = m_nGeneration;
        bind.m_started = now;
        // The bind thread's own copy, which it wipes.
        auto pAccount = std::make_shared<DomainAccount>(queued.m_account);
        WipeSecret(queued.m_account.m_strPassword);
        // The account is shared with the lambda so that it can still be wiped here when no thread
        // starts.
        const bool bStarted = m_binds.Start(lock, queued.m_strDomain, std::move(bind),
                                            [this, strDomain = queued.m_strDomain, pAccount](Bind& run) {
                                                RunBind(run, strDomain, *pAccount);
                                            });
        if (!bStarted)
        {
            // No thread now: the domain waits for a later pass.
            WipeSecret(pAccount->m_strPassword);
            continue;
        }
        ++nHeld;
        nextFree = std::min(nextFree, now + wait);
    }
    // With an empty queue there is no slot to wait for, and the dispatcher sleeps until notified.
    return m_queue.empty() ? TimePoint::max() : nextFree;
}

void CDomainBinds::Dispatch()
{
    auto lock = m_binds.Hold();
    while (!m_bEnding)
        m_binds.WaitUntil(lock, FillSlots(lock));
}

void CDomainBinds::Start(const std::vector<std::pair<wxString, DomainAccount>>& domains)
{
    {
        auto lock = m_binds.Hold();
        ++m_nGeneration;
        DropQueue();
        // The outcomes of domains not given are dropped; of the given, kept for Take.
        m_binds.JoinEnded(lock, [&](const wxString& strDomain) {
            return std::any_of(domains.begin(), domains.end(),
                               [&](const auto& domain) { return domain.first == strDomain; });
        });
        std::vector<std::pair<TimePoint, const std::pair<wxString, DomainAccount>*>> failed;
        for (const auto& domain : domains)
        {
            if (m_binds.Find(lock, domain.first) != nullptr)
                continue;
            const auto it = m_failedAt.find(domain.first);
            if (it == m_failedAt.end())
                m_queue.push_back({domain.first, domain.second});
            else
                failed.emplace_back(it->second, &domain);
        }
        // With A failed 40 s ago, B not tried yet and C failed 90 s ago, the queue becomes B, C,
        // A.
        std::stable_sort(failed.begin(), failed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [failedAt, pDomain] : failed)
            m_queue.push_back({pDomain->first, pDomain->second});
        (void)FillSlots(lock);
        // Needed only once slots run out: of 20 new domains with every slot free, 16 start above
        // and 4 are left to the dispatcher.
        if (!m_dispatcher.joinable() && !m_queue.empty())
        {
            try
            {
                m_dispatcher = std::thread(&CDomainBinds::Dispatch, this);
            }
            catch (const std::system_error&)
            {
                // The queue then waits for the next Start.
            }
        }
    }
    // A dispatcher asleep over an empty queue has no deadline, so it must be woken to see the new
    // one.
    m_binds.Notify();
}

BindOutcome CDomainBinds::Take(const wxString& strDomain, std::chrono::steady_clock::time_point deadline)
{
    auto lock = m_binds.Hold();
    // Waited for while this pass queued it and it has not ended; a bind of an earlier pass has
    // had its time.
    (void)m_binds.WaitUntil(lock, deadline, [&] {
        const Binds::Run* pBind = m_binds.Find(lock, strDomain);
        if (pBind == nullptr)
            return !IsQueued(strDomain);
        return pBind->m_bEnded || pBind->m_data.m_nGeneration != m_nGeneration;
    });
    const std::optional<Bind> taken = m_binds.JoinEnded(lock, strDomain);
    // The default outcome is Waiting; a bind still running stays in the set for a later Take.
    if (!taken)
        return {};
    return taken->m_outcome;
}

void CDomainBinds::RunBind(Bind& bind, const wxString& strDomain, DomainAccount& account)
{
    BindOutcome outcome;
    // Preset, so that a bind that throws counts as failed.
    outcome.m_state = BindState::Failed;
    try
    {
        if (m_bind(account, m_stop, outcome.m_strError))
            outcome.m_state = BindState::Bound;
    }
    catch (const std::exception& e)
    {
        outcome.m_strError = "The bind failed: " + wxString::FromUTF8(e.what());
    }
    catch (...)
    {
        outcome.m_strError = "The bind failed.";
    }
    WipeSecret(account.m_strPassword);
    // Its end is handed over by the set, under the same lock.
    const auto lock = m_binds.Hold();
    bind.m_outcome = outcome;
    // A success forgets the earlier failure, which puts the domain back among those queued first.
    if (outcome.m_state == BindState::Failed)
        m_failedAt[strDomain] = std::chrono::steady_clock::now();
    else
        m_failedAt.erase(strDomain);
}
