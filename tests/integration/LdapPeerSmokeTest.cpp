// Checks the test domain itself with plain libldap, so the directory tests can trust it: both controllers
// take a verified StartTLS simple bind, hold the fixture exactly as support/DomainFixture.h describes it
// (lastLogon differing per controller), and DC2 can be taken away and brought back.
#include <ldap.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/DomainFixture.h"
#include "support/PeerEnv.h"

namespace {

using namespace DomainFixture;

// Matches two values of sAMAccountType, so an account of kTrustAccountType has to fall outside it:
// the account search test expects HARBOR$ in the result and PARTNER$ not.
const char kAccountFilter[] = "(|(sAMAccountType=805306368)(sAMAccountType=805306369))";
// Computer accounts with the server-trust and trusted-for-delegation bits, without password-not-required.
const char kControllerFilter[] =
    "(&(sAMAccountType=805306369)(userAccountControl:1.2.840.113556.1.4.803:=532480)"
    "(!(userAccountControl:1.2.840.113556.1.4.803:=532512)))";
// Control that makes a search return deleted objects too, which the server otherwise hides; Search
// sends it when showDeleted is set.
const char kShowDeletedOid[] = "1.2.840.113556.1.4.417";

// Deleter of LdapHandle. The unbind call ends the connection and also frees the handle, so it is
// due even for a handle that never got through TLS or a bind.
struct LdapCloser
{
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
using LdapHandle = std::unique_ptr<LDAP, LdapCloser>;

struct MessageFreer
{
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};

/// One search result entry; attribute names lower-cased.
struct Entry
{
    std::string dn;
    // Keys go through Lower in Search, so look them up in lower case: "lastlogon" finds what was
    // requested as "lastLogon".
    std::map<std::string, std::vector<std::string>> values;

    // Tells a missing attribute from an empty one, which First cannot: it gives an empty string
    // for both.
    bool Has(const std::string& attribute) const { return values.count(attribute) != 0; }
    std::string First(const std::string& attribute) const
    {
        auto it = values.find(attribute);
        return it == values.end() || it->second.empty() ? std::string() : it->second.front();
    }
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

/// Opens an LDAP connection to host and starts TLS on it, the certificate checked against the test CA.
/// On failure returns null and the result code in *result.
LdapHandle ConnectTls(const std::string& host, int* result)
{
    // ldap_initialize parses the URL and makes the handle. The host is first contacted by
    // ldap_start_tls_s, so an unreachable controller is reported from there.
    LDAP* raw = nullptr;
    *result = ldap_initialize(&raw, ("ldap://" + host).c_str());
    if (*result != LDAP_SUCCESS)
        return nullptr;
    LdapHandle ld(raw);
    const int version = LDAP_VERSION3;
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    const int newContext = 0;
    timeval timeout{5, 0};
    const std::string ca = PeerValue("LDAPTLS_CACERT");
    ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    // libldap follows referrals by default, which could carry a search to another server; the
    // tests need the answer of the host they named.
    ldap_set_option(ld.get(), LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    // The first limit covers connecting, the second waiting for the result of a synchronous call.
    // Five seconds each keep a stopped controller from hanging the run.
    ldap_set_option(ld.get(), LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    ldap_set_option(ld.get(), LDAP_OPT_TIMEOUT, &timeout);
    // With DEMAND a missing certificate, an unknown issuer or a host name mismatch ends the
    // handshake, which CertificateThatDoesNotNameTheHostIsRefused relies on.
    ldap_set_option(ld.get(), LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    ldap_set_option(ld.get(), LDAP_OPT_X_TLS_CACERTFILE, ca.c_str());
    // The handle's own TLS settings take effect only in a context made after them.
    ldap_set_option(ld.get(), LDAP_OPT_X_TLS_NEWCTX, &newContext);
    *result = ldap_start_tls_s(ld.get(), nullptr, nullptr);
    if (*result != LDAP_SUCCESS)
        return nullptr;
    return ld;
}

// Returns the LDAP result code and records no test failure, so callers can expect refusals as
// well. If diagnostic is given, it receives the server's message text, empty when there is none.
int SimpleBind(LDAP* ld, const std::string& user, const std::string& password, std::string* diagnostic = nullptr)
{
    berval credentials{static_cast<ber_len_t>(password.size()), const_cast<char*>(password.data())};
    const int result = ldap_sasl_bind_s(ld, user.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
    if (diagnostic) {
        char* text = nullptr;
        // Must follow the bind directly, because the handle keeps the message of its latest
        // operation. The text is a copy the caller owns, hence ldap_memfree, which accepts null.
        ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &text);
        *diagnostic = text ? text : "";
        ldap_memfree(text);
    }
    return result;
}

/// A connection bound as the domain's administrator, or null with the reason recorded as a failure.
LdapHandle BindAsAdministrator(const std::string& host)
{
    int result = LDAP_SUCCESS;
    LdapHandle ld = ConnectTls(host, &result);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
    // only in void functions. Callers therefore test the handle themselves.
    EXPECT_EQ(result, LDAP_SUCCESS) << host << ": " << ldap_err2string(result);
    if (!ld)
        return nullptr;
    result = SimpleBind(ld.get(), PeerValue("TQB_ADMIN_UPN"), PeerValue("TQB_ADMIN_PASSWORD"));
    EXPECT_EQ(result, LDAP_SUCCESS) << host << ": " << ldap_err2string(result);
    return result == LDAP_SUCCESS ? std::move(ld) : nullptr;
}

// Runs one search and copies the entries into strings, so they outlive the libldap message. A
// failed search records a test failure and returns an empty list; a caller that expects no entries
// thus still fails when the search itself did not work.
std::vector<Entry> Search(LDAP* ld, const std::string& base, int scope, const std::string& filter,
                          std::vector<const char*> attributes, bool showDeleted = false)
{
    // libldap takes a null-terminated array; the vector is passed by value so that the terminator
    // stays out of the caller's list.
    attributes.push_back(nullptr);
    // The final 1 marks the control critical: a server that does not know it must refuse the
    // search instead of silently leaving deleted objects out.
    LDAPControl showDeletedControl{const_cast<char*>(kShowDeletedOid), {0, nullptr}, 1};
    LDAPControl* controls[] = {&showDeletedControl, nullptr};
    timeval timeout{10, 0};
    LDAPMessage* raw = nullptr;
    const int result = ldap_search_ext_s(ld, base.c_str(), scope, filter.c_str(),
                                         const_cast<char**>(attributes.data()), 0,
                                         showDeleted ? controls : nullptr, nullptr, &timeout, LDAP_NO_LIMIT, &raw);
    // Wrapped before the result is checked, since libldap can hand back a message along with an
    // error code.
    std::unique_ptr<LDAPMessage, MessageFreer> message(raw);
    EXPECT_EQ(result, LDAP_SUCCESS) << filter << ": " << ldap_err2string(result);
    std::vector<Entry> entries;
    if (result != LDAP_SUCCESS)
        return entries;
    for (LDAPMessage* e = ldap_first_entry(ld, raw); e; e = ldap_next_entry(ld, e)) {
        Entry entry;
        char* dn = ldap_get_dn(ld, e);
        entry.dn = dn ? dn : "";
        ldap_memfree(dn);
        BerElement* ber = nullptr;
        for (char* a = ldap_first_attribute(ld, e, &ber); a; a = ldap_next_attribute(ld, e, ber)) {
            // The variant with lengths keeps values that contain zero bytes whole. It can return
            // null, which the loop below checks.
            berval** values = ldap_get_values_len(ld, e, a);
            // Creates the key even when no values follow, so Has is true for an attribute that
            // came back empty.
            auto& list = entry.values[Lower(a)];
            for (int i = 0; values && values[i]; ++i)
                list.emplace_back(values[i]->bv_val, values[i]->bv_len);
            ldap_value_free_len(values);
            ldap_memfree(a);
        }
        // Zero frees the cursor but not its buffer, which belongs to the message.
        ber_free(ber, 0);
        entries.push_back(std::move(entry));
    }
    return entries;
}

/// Every user and computer object of the domain (trust accounts included), by sAMAccountName.
std::map<std::string, Entry> AccountsBySamName(LDAP* ld)
{
    std::map<std::string, Entry> accounts;
    // The key is computed before the entry is emptied, because std::move is a mere cast and the
    // move happens in the assignment.
    for (Entry& entry : Search(ld, kBaseDn, LDAP_SCOPE_SUBTREE, "(objectClass=user)",
                               {"name", "distinguishedName", "sAMAccountName", "sAMAccountType",
                                "userAccountControl", "mail", "whenCreated", "accountExpires", "lastLogon"}))
        accounts[entry.First("samaccountname")] = std::move(entry);
    return accounts;
}

// DC1 first, then DC2, as host names from the peer environment. The tests call it after
// TQB_REQUIRE_PEER.
std::vector<std::string> Controllers()
{
    return {PeerValue("TQB_DC1"), PeerValue("TQB_DC2")};
}

// Returns the raw status of std::system, not a plain exit code, so compare it with 0 and nothing
// else.
int RunSambaCtl(const char* command)
{
    return std::system((PeerValue("TQB_SAMBA_CTL") + " " + command).c_str());
}

TEST(LdapPeer, BothControllersTakeAVerifiedStartTlsSimpleBindByEitherUserForm)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    for (const std::string& host : Controllers()) {
        for (const std::string& user : {PeerValue("TQB_ADMIN_UPN"), PeerValue("TQB_ADMIN_USER")}) {
            SCOPED_TRACE(host + " as " + user);
            int result = LDAP_SUCCESS;
            LdapHandle ld = ConnectTls(host, &result);
            ASSERT_EQ(result, LDAP_SUCCESS) << ldap_err2string(result);
            ASSERT_EQ(SimpleBind(ld.get(), user, PeerValue("TQB_ADMIN_PASSWORD")), LDAP_SUCCESS);
            // The answer comes from that controller, not from the other one behind the same name.
            const auto root = Search(ld.get(), "", LDAP_SCOPE_BASE, "(objectClass=*)", {"dnsHostName"});
            ASSERT_EQ(root.size(), 1u);
            EXPECT_EQ(root[0].First("dnshostname"), host);
        }
    }
}

TEST(LdapPeer, WrongPasswordIsInvalidCredentialsWithSubCode52e)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    for (const std::string& host : Controllers()) {
        SCOPED_TRACE(host);
        int result = LDAP_SUCCESS;
        LdapHandle ld = ConnectTls(host, &result);
        ASSERT_EQ(result, LDAP_SUCCESS) << ldap_err2string(result);
        std::string diagnostic;
        EXPECT_EQ(SimpleBind(ld.get(), PeerValue("TQB_ADMIN_UPN"), PeerValue("TQB_ADMIN_PASSWORD") + "x",
                             &diagnostic),
                  LDAP_INVALID_CREDENTIALS);
        // The result code is shared by several kinds of logon refusal; the sub-code in the
        // diagnostic text narrows it to a wrong password.
        EXPECT_NE(diagnostic.find("data 52e"), std::string::npos) << diagnostic;
    }
}

TEST(LdapPeer, SimpleBindWithoutTlsIsRefused)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    LDAP* raw = nullptr;
    ASSERT_EQ(ldap_initialize(&raw, ("ldap://" + PeerValue("TQB_DC1")).c_str()), LDAP_SUCCESS);
    LdapHandle ld(raw);
    const int version = LDAP_VERSION3;
    ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    EXPECT_EQ(SimpleBind(ld.get(), PeerValue("TQB_ADMIN_UPN"), PeerValue("TQB_ADMIN_PASSWORD")),
              LDAP_STRONG_AUTH_REQUIRED);
}

TEST(LdapPeer, CertificateThatDoesNotNameTheHostIsRefused)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    // localhost is DC1's address too, but DC1's certificate does not name it.
    int result = LDAP_SUCCESS;
    EXPECT_FALSE(ConnectTls("localhost", &result));
    // Tells a refused handshake from no server at all, which would be LDAP_SERVER_DOWN as in the
    // test that stops DC2.
    EXPECT_EQ(result, LDAP_CONNECT_ERROR);
}

TEST(LdapPeer, EachControllerListsBothControllers)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    for (const std::string& host : Controllers()) {
        SCOPED_TRACE(host);
        LdapHandle ld = BindAsAdministrator(host);
        ASSERT_TRUE(ld);
        std::set<std::string> names, hostNames;
        for (const Entry& entry : Search(ld.get(), kBaseDn, LDAP_SCOPE_SUBTREE, kControllerFilter,
                                         {"name", "dNSHostName"})) {
            names.insert(entry.First("name"));
            hostNames.insert(entry.First("dnshostname"));
        }
        EXPECT_EQ(names, (std::set<std::string>{kDc1Name, kDc2Name}));
        EXPECT_EQ(hostNames, (std::set<std::string>{PeerValue("TQB_DC1"), PeerValue("TQB_DC2")}));
    }
}

TEST(LdapPeer, LastLogonIsEachControllersOwnAsTheFixtureSetIt)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    // lastLogon is not replicated in Active Directory, so each controller has to be asked over its
    // own connection.
    LdapHandle dc1 = BindAsAdministrator(PeerValue("TQB_DC1"));
    LdapHandle dc2 = BindAsAdministrator(PeerValue("TQB_DC2"));
    ASSERT_TRUE(dc1 && dc2);
    const auto onDc1 = AccountsBySamName(dc1.get());
    const auto onDc2 = AccountsBySamName(dc2.get());

    // The plainest case first: one account, two controllers, two different times.
    const Account* alice = FindAccount("alice.archer");
    ASSERT_NE(alice, nullptr);
    ASSERT_TRUE(onDc1.count(alice->samAccountName) && onDc2.count(alice->samAccountName));
    EXPECT_EQ(onDc1.at(alice->samAccountName).First("lastlogon"), std::to_string(alice->dc1.value));
    EXPECT_EQ(onDc2.at(alice->samAccountName).First("lastlogon"), std::to_string(alice->dc2.value));
    // Guards the fixture: with equal times the two checks above would pass even if both
    // connections reached the same controller.
    EXPECT_LT(alice->dc1.value, alice->dc2.value);

    for (const Account& account : kAccounts) {
        for (const auto& [side, expected, found] :
             {std::make_tuple("DC1", account.dc1, &onDc1), std::make_tuple("DC2", account.dc2, &onDc2)}) {
            SCOPED_TRACE(std::string(account.samAccountName) + " on " + side);
            auto it = found->find(account.samAccountName);
            ASSERT_NE(it, found->end());
            // A value the fixture marks as not present must be missing altogether; a stored 0
            // would fail here.
            ASSERT_EQ(it->second.Has("lastlogon"), expected.present);
            if (expected.present) {
                EXPECT_EQ(it->second.First("lastlogon"), std::to_string(expected.value));
            }
        }
    }
}

TEST(LdapPeer, ReplicatedAttributesAreTheFixturesOnBothControllers)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    for (const std::string& host : Controllers()) {
        LdapHandle ld = BindAsAdministrator(host);
        ASSERT_TRUE(ld);
        const auto accounts = AccountsBySamName(ld.get());
        for (const Account& account : kAccounts) {
            SCOPED_TRACE(std::string(account.samAccountName) + " on " + host);
            auto it = accounts.find(account.samAccountName);
            ASSERT_NE(it, accounts.end());
            const Entry& entry = it->second;
            EXPECT_EQ(entry.First("name"), account.name);
            EXPECT_EQ(entry.First("distinguishedname"), account.distinguishedName);
            EXPECT_EQ(entry.First("samaccounttype"), std::to_string(account.samAccountType));
            EXPECT_EQ(entry.First("useraccountcontrol"), std::to_string(account.userAccountControl));
            EXPECT_EQ(entry.First("mail"), account.mail);
            // First returns an empty string for a missing mail, so the line above accepts a
            // present but empty one. This check demands that the attribute exist exactly when the
            // fixture has a mail.
            EXPECT_EQ(entry.Has("mail"), *account.mail != '\0');
            EXPECT_EQ(entry.First("whencreated"), account.whenCreated);
            EXPECT_EQ(entry.First("accountexpires"), std::to_string(account.accountExpires));
        }
    }
}

TEST(LdapPeer, AccountSearchFindsTheFixtureAndBuiltInAccountsOnly)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    // Built-in accounts plus the fixture's, without those of kTrustAccountType, which
    // kAccountFilter must not match.
    std::set<std::string> expected(std::begin(kBuiltInAccounts), std::end(kBuiltInAccounts));
    for (const Account& account : kAccounts)
        if (account.samAccountType != kTrustAccountType)
            expected.insert(account.samAccountName);
    for (const std::string& host : Controllers()) {
        SCOPED_TRACE(host);
        LdapHandle ld = BindAsAdministrator(host);
        ASSERT_TRUE(ld);
        std::set<std::string> found;
        for (const Entry& entry : Search(ld.get(), kBaseDn, LDAP_SCOPE_SUBTREE, kAccountFilter, {"sAMAccountName"},
                                         true))
            found.insert(entry.First("samaccountname"));
        // The search above includes deleted objects, so equality also shows that the fixture's
        // deleted account is not matched.
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(found.count("HARBOR$"));
        EXPECT_FALSE(found.count("PARTNER$"));
    }
}

TEST(LdapPeer, FixtureUnitsAreTheDomainsOrganizationalUnits)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    LdapHandle ld = BindAsAdministrator(PeerValue("TQB_DC1"));
    ASSERT_TRUE(ld);
    // Active Directory creates this unit itself, so it is expected beside the fixture's own.
    std::set<std::pair<std::string, std::string>> expected{
        {"Domain Controllers", std::string("OU=Domain Controllers,") + kBaseDn}};
    for (const Unit& unit : kUnits)
        expected.emplace(unit.name, unit.distinguishedName);
    std::set<std::pair<std::string, std::string>> found;
    for (const Entry& entry : Search(ld.get(), kBaseDn, LDAP_SCOPE_SUBTREE, "(objectClass=organizationalUnit)",
                                     {"name", "distinguishedName"}))
        found.emplace(entry.First("name"), entry.First("distinguishedname"));
    EXPECT_EQ(found, expected);
}

TEST(LdapPeer, DeletedAccountIsATombstoneThatNoAccountSearchMatches)
{
    TQB_REQUIRE_PEER("TQB_DC1");
    for (const std::string& host : Controllers()) {
        SCOPED_TRACE(host);
        LdapHandle ld = BindAsAdministrator(host);
        ASSERT_TRUE(ld);
        const std::string filter = std::string("(sAMAccountName=") + kDeletedSamAccountName + ")";
        EXPECT_TRUE(Search(ld.get(), kBaseDn, LDAP_SCOPE_SUBTREE, filter, {"name"}).empty());
        const auto tombstones = Search(ld.get(), kBaseDn, LDAP_SCOPE_SUBTREE, filter,
                                       {"isDeleted", "lastKnownParent", "sAMAccountType"}, true);
        ASSERT_EQ(tombstones.size(), 1u);
        EXPECT_EQ(tombstones[0].First("isdeleted"), "TRUE");
        EXPECT_EQ(tombstones[0].First("lastknownparent"), kDeletedLastKnownParent);
        // This is why kAccountFilter misses it even with deleted objects shown: both branches of
        // that filter need the attribute.
        EXPECT_FALSE(tombstones[0].Has("samaccounttype"));
    }
}

TEST(LdapPeer, StoppedDc2IsDownUntilStartedAgainWithItsOwnValues)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    // Whatever fails below, DC2 is back for the tests that follow.
    struct Restart
    {
        // Runs at the end of the test even when an ASSERT returns early. After a full pass DC2 is
        // already started, and the status of this second start is ignored.
        ~Restart() { RunSambaCtl("start-dc2"); }
    } restart;
    ASSERT_EQ(RunSambaCtl("stop-dc2"), 0);

    int result = LDAP_SUCCESS;
    EXPECT_FALSE(ConnectTls(PeerValue("TQB_DC2"), &result));
    EXPECT_EQ(result, LDAP_SERVER_DOWN);
    EXPECT_TRUE(BindAsAdministrator(PeerValue("TQB_DC1")));

    // The bind below follows at once with no retry, so start-dc2 has to return after DC2 accepts
    // connections.
    ASSERT_EQ(RunSambaCtl("start-dc2"), 0);
    LdapHandle dc2 = BindAsAdministrator(PeerValue("TQB_DC2"));
    ASSERT_TRUE(dc2);
    const Account* bob = FindAccount("bob.baker");
    ASSERT_NE(bob, nullptr);
    const auto accounts = AccountsBySamName(dc2.get());
    ASSERT_TRUE(accounts.count(bob->samAccountName));
    // The time set for bob on DC2, not the one on DC1, must come back: a per-controller value has
    // to survive the stop.
    EXPECT_EQ(accounts.at(bob->samAccountName).First("lastlogon"), std::to_string(bob->dc2.value));
}

} // namespace
