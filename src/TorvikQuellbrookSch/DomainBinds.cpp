#include "TorvikQuellbrookSch/DomainBinds.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/text/SecretText.h"

CDomainBinds::CDomainBinds(DomainBindFunction bind, std::function<bool()> stopRequested)
    : m_bind(std::move(bind)), m_stopRequested(std::move(stopRequested))
{
}

CDomainBinds::~CDomainBinds()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bEnding = true;
        DropQueue();
    }
    m_changed.notify_all();
    if (m_dispatcher.joinable())
        m_dispatcher.join();
    for (auto& [strDomain, pBind] : m_binds)
        if (pBind->m_thread.joinable())
            pBind->m_thread.join();
}

void CDomainBinds::DropQueue()
{
    for (Queued& queued : m_queue)
        WipeSecret(queued.m_account.m_strPassword);
    m_queue.clear();
}

bool CDomainBinds::IsQueued(const wxString& strDomain) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&](const Queued& queued) { return queued.m_strDomain == strDomain; });
}

CDomainBinds::TimePoint CDomainBinds::FillSlots()
{
    const auto now = std::chrono::steady_clock::now();
    const auto wait = std::chrono::milliseconds(kBindWaitMilliseconds);
    size_t nHeld = 0;
    TimePoint nextFree = TimePoint::max();
    for (const auto& [strDomain, pBind] : m_binds)
        if (!pBind->m_bDone && now < pBind->m_started + wait)
        {
            ++nHeld;
            nextFree = std::min(nextFree, pBind->m_started + wait);
        }
    while (nHeld < kMaxBindThreads && !m_queue.empty() && !m_bEnding && !m_stopRequested())
    {
        Queued queued = std::move(m_queue.front());
        m_queue.pop_front();
        auto pBind = std::make_unique<Bind>();
        pBind->m_nGeneration = m_nGeneration;
        pBind->m_started = now;
        Bind& bind = *pBind;
        try
        {
            bind.m_thread = std::thread(&CDomainBinds::RunBind, this, std::ref(bind), queued.m_strDomain,
                                        queued.m_account);
        }
        catch (const std::system_error&)
        {
            // No thread now: the domain waits for a later pass.
            WipeSecret(queued.m_account.m_strPassword);
            continue;
        }
        WipeSecret(queued.m_account.m_strPassword);
        m_binds.emplace(queued.m_strDomain, std::move(pBind));
        ++nHeld;
        nextFree = std::min(nextFree, now + wait);
    }
    return m_queue.empty() ? TimePoint::max() : nextFree;
}

void CDomainBinds::Dispatch()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_bEnding)
    {
        const TimePoint nextFree = FillSlots();
        if (nextFree == TimePoint::max())
            m_changed.wait(lock);
        else
            (void)m_changed.wait_until(lock, nextFree);
    }
}

void CDomainBinds::Start(const std::vector<std::pair<wxString, DomainAccount>>& domains)
{
    std::vector<std::unique_ptr<Bind>> finished;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_nGeneration;
        DropQueue();
        for (auto it = m_binds.begin(); it != m_binds.end();)
        {
            const bool bGiven = std::any_of(domains.begin(), domains.end(),
                                            [&](const auto& domain) { return domain.first == it->first; });
            if (it->second->m_bDone && !bGiven)
            {
                finished.push_back(std::move(it->second));
                it = m_binds.erase(it);
            }
            else
                ++it;
        }
        std::vector<std::pair<TimePoint, const std::pair<wxString, DomainAccount>*>> failed;
        for (const auto& domain : domains)
        {
            if (m_binds.count(domain.first) != 0)
                continue;
            const auto it = m_failedAt.find(domain.first);
            if (it == m_failedAt.end())
                m_queue.push_back({domain.first, domain.second});
            else
                failed.emplace_back(it->second, &domain);
        }
        std::stable_sort(failed.begin(), failed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [failedAt, pDomain] : failed)
            m_queue.push_back({pDomain->first, pDomain->second});
        (void)FillSlots();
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
    m_changed.notify_all();
    for (auto& pBind : finished)
        pBind->m_thread.join();
}

BindOutcome CDomainBinds::Take(const wxString& strDomain, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Waited for while this pass queued it and it has not ended; a bind of an earlier pass has
    // had its time.
    (void)m_changed.wait_until(lock, deadline, [&] {
        const auto it = m_binds.find(strDomain);
        if (it == m_binds.end())
            return !IsQueued(strDomain);
        return it->second->m_bDone || it->second->m_nGeneration != m_nGeneration;
    });
    const auto it = m_binds.find(strDomain);
    if (it == m_binds.end() || !it->second->m_bDone)
        return {};
    const BindOutcome outcome = it->second->m_outcome;
    std::unique_ptr<Bind> pTaken = std::move(it->second);
    m_binds.erase(it);
    lock.unlock();
    pTaken->m_thread.join();
    return outcome;
}

void CDomainBinds::RunBind(Bind& bind, wxString strDomain, DomainAccount account)
{
    BindOutcome outcome;
    outcome.m_state = BindState::Failed;
    try
    {
        if (m_bind(account, m_stopRequested, outcome.m_strError))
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
    {
        std::lock_guard<std::mutex> lock(m_lock);
        bind.m_outcome = outcome;
        bind.m_bDone = true;
        if (outcome.m_state == BindState::Failed)
            m_failedAt[strDomain] = std::chrono::steady_clock::now();
        else
            m_failedAt.erase(strDomain);
    }
    m_changed.notify_all();
}
