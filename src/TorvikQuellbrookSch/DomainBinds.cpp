#include "TorvikQuellbrookSch/DomainBinds.h"

#include <exception>
#include <system_error>

#include "platform/text/SecretText.h"

CDomainBinds::CDomainBinds(DomainBindFunction bind, std::function<bool()> stopRequested)
    : m_bind(std::move(bind)), m_stopRequested(std::move(stopRequested))
{
}

CDomainBinds::~CDomainBinds()
{
    for (auto& [strDomain, pBind] : m_binds)
        if (pBind->m_thread.joinable())
            pBind->m_thread.join();
}

size_t CDomainBinds::Running() const
{
    size_t nRunning = 0;
    for (const auto& [strDomain, pBind] : m_binds)
        if (!pBind->m_bDone)
            ++nRunning;
    return nRunning;
}

void CDomainBinds::Start(const std::vector<std::pair<wxString, DomainAccount>>& domains)
{
    ++m_nGeneration;
    std::set<wxString> given;
    for (const auto& domain : domains)
        given.insert(domain.first);
    std::vector<std::unique_ptr<Bind>> finished;
    std::unique_lock<std::mutex> lock(m_lock);
    for (auto it = m_binds.begin(); it != m_binds.end();)
    {
        if (it->second->m_bDone && given.count(it->first) == 0)
        {
            finished.push_back(std::move(it->second));
            it = m_binds.erase(it);
        }
        else
            ++it;
    }
    for (const bool bFailedLast : {false, true})
        for (const auto& [strDomain, account] : domains)
        {
            if ((m_failedLast.count(strDomain) != 0) != bFailedLast || m_binds.count(strDomain) != 0)
                continue;
            if (Running() >= kMaxBindThreads)
                break;
            auto pBind = std::make_unique<Bind>();
            pBind->m_nGeneration = m_nGeneration;
            Bind& bind = *pBind;
            try
            {
                bind.m_thread = std::thread(&CDomainBinds::RunBind, this, std::ref(bind), account);
            }
            catch (const std::system_error&)
            {
                // No thread now: the domain waits for a later pass.
                continue;
            }
            m_binds.emplace(strDomain, std::move(pBind));
        }
    lock.unlock();
    for (auto& pBind : finished)
        pBind->m_thread.join();
}

BindOutcome CDomainBinds::Take(const wxString& strDomain, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto it = m_binds.find(strDomain);
    if (it == m_binds.end())
        return {};
    Bind& bind = *it->second;
    if (bind.m_nGeneration == m_nGeneration)
        (void)m_done.wait_until(lock, deadline, [&] { return bind.m_bDone; });
    if (!bind.m_bDone)
        return {};
    const BindOutcome outcome = bind.m_outcome;
    std::unique_ptr<Bind> pTaken = std::move(it->second);
    m_binds.erase(it);
    lock.unlock();
    pTaken->m_thread.join();
    if (outcome.m_state == BindState::Failed)
        m_failedLast.insert(strDomain);
    else
        m_failedLast.erase(strDomain);
    return outcome;
}

void CDomainBinds::RunBind(Bind& bind, DomainAccount account)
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
    }
    m_done.notify_all();
}
