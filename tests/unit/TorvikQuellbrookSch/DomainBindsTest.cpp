// The binds of a pass with fake servers: ones that never answer until the stop request, ones
// that fail at once, and one that binds. What counts is which domains get a slot when.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/DomainBinds.h"

namespace
{
using Clock = std::chrono::steady_clock;

/// Servers by name: "SILENT..." waits for the stop request, "FAIL..." fails at once, any other binds.
class FakeServers
{
public:
    bool Bind(const DomainAccount& account, const StopToken& stop, wxString& strError)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_calls.push_back(account.m_strServer);
        }
        if (account.m_strServer.StartsWith("SILENT"))
        {
            while (!stop.StopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            strError = "stopped";
            return false;
        }
        strError = "refused";
        return !account.m_strServer.StartsWith("FAIL");
    }
    int Calls(const wxString& strServer)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), strServer));
    }

    std::vector<wxString> AllCalls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }

    std::atomic<bool> m_bStop{false};

private:
    std::mutex m_lock;
    std::vector<wxString> m_calls;
};

std::vector<std::pair<wxString, DomainAccount>> Domains(const std::vector<std::string>& names)
{
    std::vector<std::pair<wxString, DomainAccount>> domains;
    for (const std::string& name : names)
        domains.push_back({wxString(name), {wxString(name), "admin", "S3cret!"}});
    return domains;
}

class DomainBindsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_servers.m_bStop = true;
        m_binds.reset();
    }
    FakeServers m_servers;
    std::unique_ptr<CDomainBinds> m_binds = std::make_unique<CDomainBinds>(
        [this](const DomainAccount& account, const StopToken& stop, wxString& strError) {
            return m_servers.Bind(account, stop, strError);
        },
        StopToken(m_servers.m_bStop));
};
}

// Forty silent servers before the real one: each holds a slot for the bind wait only, so the real
// domain is bound once the first sixteen have had theirs, between passes, and the next pass takes
// it; by then every silent server has been tried.
TEST_F(DomainBindsTest, SilentServersGiveUpTheirSlotsAfterTheWaitAndTheRealDomainIsBoundBeforeTheNextPass)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("SILENT" + std::to_string(10 + i));
    names.push_back("REAL");
    const auto start = Clock::now();
    m_binds->Start(Domains(names));
    const auto deadline = start + std::chrono::milliseconds(kBindWaitMilliseconds);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_binds->Take(wxString("SILENT" + std::to_string(10 + i)), deadline).m_state, BindState::Waiting);
    EXPECT_EQ(m_servers.Calls("REAL"), 0);
    // Started between passes, once all have been tried.
    while (m_servers.Calls("REAL") == 0 && Clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The next pass takes its outcome; a pass that comes while the bind's thread has not yet ended
    // finds it waiting, and so does not bind it again.
    BindOutcome real;
    do
    {
        m_binds->Start(Domains(names));
        real = m_binds->Take("REAL", Clock::now() + std::chrono::seconds(5));
        if (real.m_state == BindState::Waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (real.m_state == BindState::Waiting && Clock::now() - start < std::chrono::seconds(60));
    EXPECT_EQ(real.m_state, BindState::Bound);
    for (const std::string& name : names)
        EXPECT_EQ(m_servers.Calls(wxString(name)), 1) << name;
}

// Twenty failing servers before a new domain: the failed go after it however they sort, and the
// one that failed longest ago before the others.
TEST_F(DomainBindsTest, DomainsWhoseBindFailedGoAfterTheOnesNotTriedAndTheEarliestFailureFirst)
{
    std::vector<std::string> failing;
    for (int i = 0; i < 20; ++i)
        failing.push_back("FAIL" + std::to_string(10 + i));
    // Each its own pass, so that their failures come in this order.
    for (const std::string& name : failing)
    {
        m_binds->Start(Domains({name}));
        ASSERT_EQ(m_binds->Take(wxString(name), Clock::now() + std::chrono::seconds(5)).m_state, BindState::Failed);
    }
    // Silent servers fill fifteen slots and keep them for the wait; one slot is left.
    std::vector<std::string> names;
    for (int i = 0; i < 15; ++i)
        names.push_back("SILENT" + std::to_string(10 + i));
    std::vector<std::string> all = names;
    all.insert(all.end(), failing.rbegin(), failing.rend());
    all.push_back("NEW");
    m_binds->Start(Domains(all));
    // The sixteen slots go to the silent and the new domain; then the last one, freed as each bind
    // fails, to each failed domain in the order of its failure, one after the other.
    EXPECT_EQ(m_binds->Take("NEW", Clock::now() + std::chrono::seconds(2)).m_state, BindState::Bound);
    const size_t nExpected = failing.size() + 16 + failing.size();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (m_servers.AllCalls().size() < nExpected && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<wxString> calls = m_servers.AllCalls();
    ASSERT_EQ(calls.size(), nExpected);
    EXPECT_EQ(std::count(calls.begin() + 20, calls.end(), wxString("NEW")), 1);
    std::vector<wxString> retried;
    std::copy_if(calls.begin() + 20, calls.end(), std::back_inserter(retried),
                 [](const wxString& strServer) { return strServer.StartsWith("FAIL"); });
    EXPECT_EQ(retried, std::vector<wxString>(failing.begin(), failing.end()));
}
