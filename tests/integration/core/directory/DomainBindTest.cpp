/*
 * Binds to real and unreachable servers and looks up domains, checking the result, the exact
 * message and that no call hangs. TestDomainBind reduces a failure to one of two messages, while
 * ADsOpenObject and AdsErrorText give the code and the server's words behind it. The lookups go
 * from a domain name to its PDC through DsGetPdcName, and on to the NetBIOS name through the
 * Partitions container. Calls that could hang run in std::async, so the test can wait for them
 * with a limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <utility>
#include <memory>
#include <vector>

#include "core/directory/AdsErrorText.h"
#include "core/directory/DomainConnection.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/DcLocator.h"
#include "support/LoopbackListener.h"
#include "support/PeerEnv.h"

namespace
{
using Clock = std::chrono::steady_clock;

wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

// Compared as a whole, so the leading space and the space before "!" belong to the text and must
// be kept.
const char* const kNotContacted = " Domain either does not exist or could not be contacted !";

// Tells a bind or lookup that gives up from one that hangs, not a quick one from a slow one: far above
// the time-outs configured (seconds) so that a loaded machine running two binds at once cannot reach it.
constexpr auto kGivesUpWithin = std::chrono::seconds(90);

}

TEST(DomainBind, BothUserNameFormsBindToEitherController)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    for (const char* server : {"TQB_DC1", "TQB_DC2"})
        for (const char* user : {"TQB_ADMIN_USER", "TQB_ADMIN_UPN"})
        {
            // Two servers and two forms of the user name make four binds. The preset text shows
            // that a successful bind leaves the caller's error string alone.
            wxString error = "unchanged";
            EXPECT_TRUE(TestDomainBind({Peer(server), Peer(user), Peer("TQB_ADMIN_PASSWORD")}, error))
                << Peer(server) << " as " << Peer(user) << ": " << error;
            EXPECT_EQ(error, "unchanged");
        }
}

TEST(DomainBind, WrongPasswordOrUnknownUserIsAnInvalidCredential)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const wxString server = Peer("TQB_DC1");
    // A known user in both name forms and an unknown one get the same message, so the text does
    // not tell whether the account exists.
    for (const wxString& user : {Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_UPN"), wxString("QUELLBROOK\\nobody")})
    {
        wxString error;
        EXPECT_FALSE(TestDomainBind({server, user, "wrong-password"}, error)) << user;
        EXPECT_EQ(error, " Invalid credential !") << user;
    }

    std::unique_ptr<AdsObject> object;
    // The rootDSE can be read without logging on, so a failure here shows that opening an object
    // checks the credentials first.
    const HRESULT hr =
        ADsOpenObject("LDAP://" + server + "/rootDSE", Peer("TQB_ADMIN_USER"), "wrong-password",
                      ADS_SECURE_AUTHENTICATION, object);
    // 0x52E is Win32 error 1326, a failed logon; with the 0x8007 prefix it becomes the HRESULT.
    // The same number comes back in the server's own text as "data 52e".
    EXPECT_EQ(static_cast<DWORD>(hr), 0x8007052Eu);
    EXPECT_FALSE(object);
    // The directory's own words come with it, and never the password.
    const wxString text = AdsErrorText(hr);
    EXPECT_TRUE(text.StartsWith("The user name or password is incorrect.  -- Extended Error --- LDAP Provider : "))
        << text;
    EXPECT_NE(text.find("data 52e"), wxString::npos) << text;
    EXPECT_EQ(text.find("wrong-password"), wxString::npos);
}

TEST(DomainBind, ServerThatCannotBeReachedIsGivenUp)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // Nobody listens at 127.0.0.3; the other name is in no DNS zone.
    for (const char* server : {"127.0.0.3", "nosuchhost.quellbrook.test", "nosuchhost.invalid"})
    {
        wxString error;
        // The error string is declared before the future, whose destructor waits for the task, so
        // the captured reference stays valid even when the ASSERT below returns early.
        auto bind = std::async(std::launch::async, [&] {
            return TestDomainBind({server, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}, error);
        });
        ASSERT_EQ(bind.wait_for(kGivesUpWithin), std::future_status::ready) << server;
        EXPECT_FALSE(bind.get()) << server;
        EXPECT_EQ(error, kNotContacted) << server;
    }
    std::unique_ptr<AdsObject> object;
    // 0x203A is the Win32 error for a directory server that is down, so an address where nobody
    // listens does not look like a refused logon.
    EXPECT_EQ(static_cast<DWORD>(ADsOpenObject("LDAP://127.0.0.3/rootDSE", Peer("TQB_ADMIN_USER"),
                                               Peer("TQB_ADMIN_PASSWORD"), ADS_SECURE_AUTHENTICATION, object)),
              0x8007203Au);
}

TEST(DomainBind, ServerThatHangsIsGivenUpAfterTheTimeOut)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // It takes the connection and then says nothing: not to StartTLS, nor to a TLS handshake on
    // the LDAPS port (127.0.0.3 is no controller's address).
    LoopbackListener startTls;
    LoopbackListener ldaps("127.0.0.3", 636);
    // Without a listener the connection would be refused at once and give the same message, so the
    // test would pass without having met a hanging server.
    ASSERT_NE(startTls.Port(), 0);
    ASSERT_NE(ldaps.Port(), 0);
    // The port decides the way in: 636 starts with a TLS handshake, while the listener's own port
    // gets a plain connection and then StartTLS.
    const wxString servers[] = {wxString::Format("127.0.0.1:%d", startTls.Port()), "127.0.0.3:636"};
    const wxString user = Peer("TQB_ADMIN_USER"), password = Peer("TQB_ADMIN_PASSWORD");
    // Both at once, each on its own thread, as report workers would.
    auto bind = [&](const wxString& server) {
        // Every call has its own error string and returns it with the result, so the two threads
        // share just the user and password, which neither changes.
        wxString error;
        const bool bOk = TestDomainBind({server, user, password}, error);
        return std::make_pair(bOk, error);
    };
    // One deadline, taken before either bind starts, covers both: together they have 90 seconds,
    // not 90 seconds each.
    const auto deadline = Clock::now() + kGivesUpWithin;
    auto first = std::async(std::launch::async, bind, servers[0]);
    auto second = std::async(std::launch::async, bind, servers[1]);
    for (auto* result : {&first, &second})
    {
        // get() may be called once per future, so its result is kept in a variable for the two
        // checks below.
        ASSERT_EQ(result->wait_until(deadline), std::future_status::ready);
        const auto outcome = result->get();
        EXPECT_FALSE(outcome.first);
        EXPECT_EQ(outcome.second, kNotContacted);
    }
}

TEST(DomainBind, CertificateThatDoesNotNameTheServerIsRefused)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // "localhost" reaches DC1, whose certificate names dc1, its full name and 127.0.0.1 only.
    for (const char* server : {"localhost", "localhost:636"})
    {
        // The bare name goes over StartTLS and the one with port 636 over LDAPS, so the name check
        // is tested on both ways in.
        wxString error;
        EXPECT_FALSE(TestDomainBind({server, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}, error))
            << server;
        EXPECT_EQ(error, kNotContacted) << server;
    }
    // Over StartTLS the connection was made and only the TLS session was refused.
    std::unique_ptr<AdsObject> object;
    EXPECT_EQ(static_cast<DWORD>(ADsOpenObject("LDAP://localhost/rootDSE", Peer("TQB_ADMIN_USER"),
                                               Peer("TQB_ADMIN_PASSWORD"), ADS_SECURE_AUTHENTICATION, object)),
              0x8007203Au);
    // ADsGetLastError gives the details of the last failed call on this thread, so it has to
    // follow the open directly, before any other directory call.
    DWORD n = 0;
    wxString text, provider;
    ADsGetLastError(n, text, provider);
    // libldap says "Connect error" when the TLS start fails on a connection already made, and
    // "Can't contact LDAP server" when there is none. The HRESULT is the same for both.
    EXPECT_TRUE(text.StartsWith("Connect error")) << text;
    // The same server under a name its certificate holds, with StartTLS and with LDAPS.
    for (const wxString& server : {wxString("dc1"), wxString("127.0.0.1"), Peer("TQB_DC1") + ":636"})
    {
        // Success here shows that the refusals above came from the name, not from the issuing CA
        // or the server itself.
        wxString error;
        EXPECT_TRUE(TestDomainBind({server, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}, error))
            << server << error;
    }
}

TEST(DomainBind, PdcIsFoundThroughTheLocatorRecord)
{
    TQB_REQUIRE_PEER("TQB_DOMAIN_DNS");
    wxString dc;
    ASSERT_EQ(DsGetPdcName(Peer("TQB_DOMAIN_DNS"), dc), 0u);
    // The name comes back with two leading backslashes, written as four in the source.
    EXPECT_EQ(dc, "\\\\" + Peer("TQB_DC1"));
    ASSERT_EQ(DsGetPdcName(Peer("TQB_DOMAIN_DNS").Upper(), dc), 0u);
    EXPECT_EQ(dc, "\\\\" + Peer("TQB_DC1"));

    // An initializer list is evaluated from left to right, so the three lookups run one after
    // another on one thread and may share dc.
    auto lookups = std::async(std::launch::async, [&dc] {
        return std::vector<DWORD>{DsGetPdcName("nosuch.quellbrook.test", dc), DsGetPdcName("dc1", dc),
                                  DsGetPdcName("bad name; rm -rf", dc)};
    });
    ASSERT_EQ(lookups.wait_for(kGivesUpWithin), std::future_status::ready);
    // Round brackets make three elements of the same value; braces would make a list of two.
    EXPECT_EQ(lookups.get(), (std::vector<DWORD>(3, ERROR_NO_SUCH_DOMAIN)));
    // dc still held the first controller's name before these lookups, so an empty string shows
    // that a failure clears it. It is read after get(), when the task has finished with it.
    EXPECT_TRUE(dc.empty());
}

TEST(DomainBind, DomainNameGivesTheNetBIOSNameAndThePdc)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    for (const char* user : {"TQB_ADMIN_USER", "TQB_ADMIN_UPN"})
    {
        const DomainLookup lookup =
            GetDomainNameFromPartitions({Peer("TQB_DOMAIN_DNS"), Peer(user), Peer("TQB_ADMIN_PASSWORD")});
        ASSERT_TRUE(lookup) << lookup.m_strError;
        EXPECT_EQ(lookup.m_strNetBIOSName, Peer("TQB_DOMAIN_NETBIOS"));
        // The server name stands here without the two backslashes DsGetPdcName puts before it, so
        // it can go into a path or a bind as it is.
        EXPECT_EQ(lookup.m_strServer, Peer("TQB_DC1"));
        EXPECT_TRUE(lookup.m_strError.empty());
    }
}

TEST(DomainBind, HostNameWithoutALocatorRecordIsTheServerItself)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    for (const char* typed : {"dc2", "dc2.quellbrook.test", "127.0.0.2"})
    {
        const DomainLookup lookup = GetDomainNameFromPartitions({typed, Peer("TQB_ADMIN_UPN"), Peer("TQB_ADMIN_PASSWORD")});
        ASSERT_TRUE(lookup) << typed << lookup.m_strError;
        EXPECT_EQ(lookup.m_strNetBIOSName, Peer("TQB_DOMAIN_NETBIOS")) << typed;
        // The server is the text as typed, neither completed to a full name nor replaced by the
        // PDC, as happens with a domain name.
        EXPECT_EQ(lookup.m_strServer, typed);
    }
}

TEST(DomainBind, DomainNameFailuresGiveTheBindTexts)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const DomainLookup refused = GetDomainNameFromPartitions({Peer("TQB_DOMAIN_DNS"), Peer("TQB_ADMIN_USER"), "wrong"});
    EXPECT_FALSE(refused);
    // CredentialRefused lets a caller tell a wrong password from an unknown domain without
    // comparing message texts.
    EXPECT_TRUE(refused.CredentialRefused());
    EXPECT_EQ(refused.m_strError, " Invalid credential !");
    const DomainLookup unknown =
        GetDomainNameFromPartitions({"nosuch.invalid", Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")});
    EXPECT_FALSE(unknown);
    EXPECT_FALSE(unknown.CredentialRefused());
    EXPECT_EQ(unknown.m_strError, kNotContacted);
    // The four strings joined are empty only if each of them is, so neither failure leaves half a
    // result behind.
    EXPECT_EQ(refused.m_strNetBIOSName + refused.m_strServer + unknown.m_strNetBIOSName + unknown.m_strServer, "");
}

TEST(DomainBind, NetBIOSNameIsTheCrossReferenceOfTheNamingContextInAnyLetterCase)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const wxString partitions = "LDAP://" + Peer("TQB_DC1") + "/CN=Partitions,CN=Configuration," + Peer("TQB_DOMAIN_BASE_DN");
    const wxString user = Peer("TQB_ADMIN_USER"), password = Peer("TQB_ADMIN_PASSWORD");
    // The naming context is given in other letter case than the directory's own name, and must
    // still match its cross-reference.
    EXPECT_EQ(GetDomainNetBIOSName(partitions, "dc=QUELLBROOK,dc=Test", user, password), Peer("TQB_DOMAIN_NETBIOS"));
    EXPECT_EQ(GetDomainNetBIOSName(partitions, "DC=other,DC=test", user, password), "");
    // A wrong password and a missing Partitions container both give an empty name, as an unknown
    // naming context does, so the result does not tell a caller which it was.
    EXPECT_EQ(GetDomainNetBIOSName(partitions, Peer("TQB_DOMAIN_BASE_DN"), user, "wrong"), "");
    EXPECT_EQ(GetDomainNetBIOSName("LDAP://" + Peer("TQB_DC1") + "/CN=NoSuch," + Peer("TQB_DOMAIN_BASE_DN"),
                                   Peer("TQB_DOMAIN_BASE_DN"), user, password),
              "");
}
