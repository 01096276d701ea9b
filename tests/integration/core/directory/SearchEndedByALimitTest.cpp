// The account query against controllers that end a search with one of their limits (time, size,
// administrative) or as busy, played by a proxy in front of a real controller: only a search the
// server ends with success counts. The first account search or the controller list cut short
// fails the query with the server's reason; a controller's last-logon search cut short makes that
// controller unavailable, whatever rows came before, on the first page or a later one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/directory/AccountQuery.h"
#include "support/DomainFixture.h"
#include "support/FaultingLdapProxy.h"
#include "support/LimitCuts.h"
#include "support/LdapAdmin.h"
#include "support/PeerEnv.h"
#include "support/ScopedTimeZone.h"

using namespace DomainFixture;

namespace
{
std::string S(const wxString& text)
{
    return text.utf8_string();
}

wxString W(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

std::string Ticks(std::int64_t ticks)
{
    return S(CDateTime::FromDirectoryTicks(ticks).Format("%Y-%m-%d %H:%M:%S"));
}

class SearchEndedByALimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        TQB_REQUIRE_PEER("TQB_CA_CERT");
    }

    /// The domain query on the scheduler's records through DC1's proxy.
    bool Collect(AccountQueryContext& context, const FaultingLdapProxy& dc1)
    {
        context.m_bSubtree = 1;
        return CollectDomainAccounts(context, m_unavailable, "",
                                     {W(dc1.Server()), W(PeerValue("TQB_ADMIN_USER")), W(PeerValue("TQB_ADMIN_PASSWORD"))});
    }

    std::map<std::string, std::string> LastLogons(const AccountQueryContext& context) const
    {
        std::map<std::string, std::string> times;
        for (const CSelDomainUsersInfo& record : context.m_accounts)
            times[S(record.sAMAccountName)] =
                record.lastLogonTime.IsValid() ? S(record.lastLogonTime.Format("%Y-%m-%d %H:%M:%S")) : "invalid";
        return times;
    }

    ScopedTimeZone m_utc{"UTC"};
    std::vector<wxString> m_unavailable{"left over"};
};

}

TEST_F(SearchEndedByALimit, TheProxiesPassAWholeAnswerOnAndDc2IsAskedThroughItsOwn)
{
    // A cut that never comes: DC2's proxy counts the last-logon searches it passed on.
    ProxiedControllers domain({}, {"lastLogon", 1000, 0, 4}, 4);
    ASSERT_TRUE(domain.Made()) << domain.Errors();
    AccountQueryContext context(AccountQueryProgram::Scheduler);
    ASSERT_TRUE(Collect(context, domain.dc1)) << S(context.m_strError) << domain.Errors();
    EXPECT_TRUE(m_unavailable.empty());
    const auto times = LastLogons(context);
    // Logons DC2 alone holds, which only its proxy gave.
    EXPECT_EQ(times.at("alice.archer"), Ticks(FindAccount("alice.archer")->dc2.value));
    EXPECT_EQ(times.at("dave.dunn"), Ticks(FindAccount("dave.dunn")->dc2.value));
    EXPECT_GT(domain.dc2.MatchingRequests(), 0);
    EXPECT_EQ(domain.Cuts(), 0);
    EXPECT_EQ(domain.Errors(), "");
}

TEST_F(SearchEndedByALimit, ASearchCutShortFailsTheQueryOrMakesItsControllerUnavailable)
{
    for (const CutPlace& place : kCutPlaces)
        for (const LimitCode& code : kLimitCodes)
        {
            SCOPED_TRACE(std::string(place.name) + ", result " + std::to_string(code.nCode));
            const std::unique_ptr<ProxiedControllers> domain = CutControllers(place, code);
            ASSERT_TRUE(domain->Made()) << domain->Errors();
            AccountQueryContext context(AccountQueryProgram::Scheduler);
            const bool bCollected = Collect(context, domain->dc1);
            EXPECT_EQ(domain->Cuts(), 1) << domain->Errors();
            if (place.search == CutSearch::LastLogonPass)
            {
                EXPECT_TRUE(bCollected) << S(context.m_strError);
                EXPECT_EQ(m_unavailable, std::vector<wxString>{kDc2Name});
                continue;
            }
            EXPECT_FALSE(bCollected);
            EXPECT_TRUE(m_unavailable.empty());
            const std::string prefix =
                place.search == CutSearch::ControllerList ? "Domain controllers could not be listed: " : "";
            EXPECT_EQ(S(context.m_strError), prefix + code.text + kCutExtendedError);
        }
}

// A page whose paging answer cannot be read leaves no way to the next page: the search failed,
// though the server said success.
TEST_F(SearchEndedByALimit, APageWhoseNextPageCannotBeAskedFailsItsSearch)
{
    LdapCut first{"sAMAccountName", 2, 1, 0};
    first.fault = LdapFault::UnreadablePaging;
    LdapCut pass{"lastLogon", 2, 1, 0};
    pass.fault = LdapFault::UnreadablePaging;
    {
        SCOPED_TRACE("the first account search");
        ProxiedControllers domain(first, {}, 4);
        ASSERT_TRUE(domain.Made()) << domain.Errors();
        AccountQueryContext context(AccountQueryProgram::Scheduler);
        EXPECT_FALSE(Collect(context, domain.dc1));
        EXPECT_EQ(domain.Cuts(), 1) << domain.Errors();
        EXPECT_EQ(S(context.m_strError), "A decoding error has occurred.  -- Extended Error --- LDAP Provider : Decoding error");
    }
    SCOPED_TRACE("DC2's last-logon search");
    ProxiedControllers domain({}, pass, 4);
    ASSERT_TRUE(domain.Made()) << domain.Errors();
    AccountQueryContext context(AccountQueryProgram::Scheduler);
    ASSERT_TRUE(Collect(context, domain.dc1)) << S(context.m_strError);
    EXPECT_EQ(domain.Cuts(), 1) << domain.Errors();
    EXPECT_EQ(m_unavailable, std::vector<wxString>{kDc2Name});
}

TEST_F(SearchEndedByALimit, ALookUpByGuidCutShortMakesItsControllerUnavailable)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    const std::string tag = std::to_string(getpid());
    const std::string unit = "OU=TqbDc1Only" + tag + "," + PeerValue("TQB_DOMAIN_BASE_DN");
    LdapAdmin admin(PeerValue("TQB_DC1"));
    ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
    admin.DeleteTree(unit);
    ASSERT_TRUE(admin.Add(unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    const SubtreeRemovedAtEnd removed{admin, unit};
    ASSERT_TRUE(admin.Add("CN=dc1only" + tag + "," + unit, {{"objectClass", {"user"}}, {"sAMAccountName", {"dc1only" + tag}}}))
        << admin.LastError();
    ASSERT_FALSE(LdapAdmin(PeerValue("TQB_DC2")).Exists(unit));

    const struct
    {
        const char* name;
        LdapCut cut;
        std::vector<std::string> unavailable;
    } cases[] = {
        // The unit's search on DC2 is the first request that asks for lastLogon, the look-up the second.
        {"no cut", {"lastLogon", 1000, 0, 4}, {}},
        {"the look-up ends with sizeLimitExceeded", {"lastLogon", 2, 0, 4}, {kDc2Name}},
        {"the look-up ends with busy", {"lastLogon", 2, 0, 51}, {kDc2Name}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProxiedControllers domain({}, c.cut, 0);
        ASSERT_TRUE(domain.Made()) << domain.Errors();
        AccountQueryContext context(AccountQueryProgram::Scheduler);
        context.m_bSubtree = 0;
        ASSERT_TRUE(CollectOUAccounts(context, m_unavailable, {W(unit)}, "",
                                      {W(domain.dc1.Server()), W(PeerValue("TQB_ADMIN_USER")),
                                       W(PeerValue("TQB_ADMIN_PASSWORD"))}))
            << S(context.m_strError);
        ASSERT_EQ(context.m_accounts.size(), 1u);
        EXPECT_EQ(domain.dc2.MatchingRequests(), 2);
        std::vector<std::string> unavailable;
        for (const wxString& name : m_unavailable)
            unavailable.push_back(S(name));
        EXPECT_EQ(unavailable, c.unavailable);
        EXPECT_EQ(domain.Cuts(), c.unavailable.empty() ? 0 : 1) << domain.Errors();
    }
}
