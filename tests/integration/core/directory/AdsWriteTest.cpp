/*
 * Exercises directory writes through AdsObject against a live domain controller: setting a
 * password, writing attributes, moving, renaming and deleting entries. Each test opens an object
 * over LDAP with the administrator's credentials, changes it, then confirms the result by another
 * route, either a real bind as the account or a read through LdapAdmin. The fixture supplies the
 * account (m_dn, m_sam) and the unit around it (s_unit). Put only stages a value and SetInfo sends
 * it, whereas SetPassword, MoveHere and Delete report the server's answer from the call itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "support/DirectoryWriteFixture.h"
#include "support/LdapAdmin.h"
#include "core/directory/AdsErrorText.h"
#include "core/directory/DomainConnection.h"
#include "platform/adsi/AdsObject.h"
#include "support/PeerEnv.h"

namespace
{
std::string S(const wxString& text)
{
    return text.utf8_string();
}

wxString W(const std::string& text)
{
    // FromUTF8 gives an empty string for invalid UTF-8, and c_str() cuts the text at an embedded
    // NUL.
    return wxString::FromUTF8(text.c_str());
}

wxString Peer(const char* name)
{
    return W(PeerValue(name));
}

AdsValue Integer(std::int64_t n)
{
    AdsValue v;
    v.m_type = AdsType::Integer;
    v.m_nNumber = n;
    return v;
}

AdsValue Text(const wxString& text)
{
    // m_type stays at AdsValue's default here, unlike in Integer.
    AdsValue v;
    v.m_strText = text;
    return v;
}

// Has to satisfy the domain's password policy, because the first test asserts that setting it
// succeeds.
constexpr const char* kNewPassword = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
}

/// The suite's own unit with a target unit in it, and a fresh disabled user account for each test.
class AdsWrite : public DirectoryWriteFixture<AdsWrite>
{
public:
    static constexpr const char* kUnitPrefix = "TqbWrite";
    static constexpr const char* kUserPrefix = "tqbw";

protected:
    // Names the same controller that LdapAdmin and the binds use, so a check straight after a
    // write does not depend on replication.
    static wxString PathOf(const std::string& dn) { return "LDAP://" + Peer("TQB_DC1") + "/" + W(dn); }

    std::unique_ptr<AdsObject> Open(const std::string& dn)
    {
        // A failure is recorded with EXPECT because gtest's ASSERT macros need a function
        // returning void. The test therefore carries on, and callers must check the pointer before
        // using it.
        std::unique_ptr<AdsObject> object;
        EXPECT_EQ(ADsOpenObject(PathOf(dn), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"),
                                ADS_SECURE_AUTHENTICATION, object),
                  S_OK)
            << dn;
        return object;
    }

    bool BindsAs(const wxString& user, const wxString& password)
    {
        wxString error;
        return TestDomainBind({Peer("TQB_DC1"), user, password}, error);
    }
};

TEST_F(AdsWrite, NewPasswordLetsTheAccountBindInBothForms)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto user = Open(m_dn);
    ASSERT_TRUE(user);
    ASSERT_EQ(user->SetPassword(kNewPassword), S_OK);
    // 0x200 lacks the disable bit 0x2, so this enables the account. The password goes first, since
    // a domain with a password policy can refuse to enable an account that has none.
    ASSERT_EQ(user->Put("userAccountControl", {Integer(0x200)}), S_OK);
    ASSERT_EQ(user->SetInfo(), S_OK);

    EXPECT_TRUE(BindsAs("QUELLBROOK\\" + W(m_sam), kNewPassword));
    EXPECT_TRUE(BindsAs(W(m_sam + "@" + PeerValue("TQB_DOMAIN_DNS")), kNewPassword));
    // A wrong password must fail, otherwise the two successful binds above would prove nothing.
    EXPECT_FALSE(BindsAs("QUELLBROOK\\" + W(m_sam), "{00000000-0000-0000-0000-000000000000}"));

    // A password the domain's policy refuses changes nothing and says why.
    const HRESULT hr = user->SetPassword("a");
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(AdsErrorText(hr).find("  -- Extended Error --- LDAP Provider : "), wxString::npos) << S(AdsErrorText(hr));
    EXPECT_TRUE(BindsAs("QUELLBROOK\\" + W(m_sam), kNewPassword));
}

TEST_F(AdsWrite, PutAndSetInfoWriteTheAccountBack)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto user = Open(m_dn);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->SetInfo(), S_OK); // nothing put: nothing written
    ASSERT_EQ(user->Put("description", {Text(L"J\u00f6rg's account")}), S_OK);
    ASSERT_EQ(user->Put("userAccountControl", {Integer(0x200)}), S_OK);
    ASSERT_EQ(user->Put("userAccountControl", {Integer(0x202)}), S_OK); // the later value wins
    ASSERT_EQ(user->SetInfo(), S_OK);

    LdapAdmin admin(PeerValue("TQB_DC1"));
    // 0x202 is 514 in decimal, the form in which LDAP returns the number as text.
    EXPECT_EQ(admin.Read(m_dn, "userAccountControl"), std::vector<std::string>{"514"});
    EXPECT_EQ(admin.Read(m_dn, "description"), std::vector<std::string>{"J\xc3\xb6rg's account"});
    AdsValues values;
    ASSERT_EQ(user->Get("userAccountControl", values), S_OK);
    EXPECT_EQ(values.front().m_nNumber, 0x202);

    // An unknown attribute is accepted by Put and fails only when SetInfo sends it.
    ASSERT_EQ(user->Put("noSuchAttribute", {Integer(1)}), S_OK);
    EXPECT_TRUE(FAILED(user->SetInfo()));
}

TEST_F(AdsWrite, MoveHereKeepsTheRelativeNameOrTakesANewOne)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const std::string target = "OU=Target," + s_unit;
    auto container = Open(target);
    ASSERT_TRUE(container);
    // An empty new name keeps the entry's relative name, so CN=<m_sam> reappears directly under
    // the target unit.
    ASSERT_EQ(container->MoveHere(PathOf(m_dn), ""), S_OK);
    const std::string moved = "CN=" + m_sam + "," + target;
    LdapAdmin admin(PeerValue("TQB_DC1"));
    EXPECT_TRUE(admin.Exists(moved));
    EXPECT_FALSE(admin.Exists(m_dn));
    auto user = Open(moved);
    ASSERT_TRUE(user);
    EXPECT_EQ(S(user->Parent()), S(PathOf(target)));

    ASSERT_EQ(container->MoveHere(PathOf(moved), "CN=Renamed " + W(m_sam)), S_OK);
    EXPECT_TRUE(admin.Exists("CN=Renamed " + m_sam + "," + target));

    // The rename above left nothing at this path, so the move reports a missing object. The cast
    // lets the signed HRESULT compare with an unsigned literal.
    EXPECT_EQ(static_cast<DWORD>(container->MoveHere(PathOf(moved), "")), 0x80072030u);
    // A path with a server but no distinguished name is rejected as malformed.
    EXPECT_EQ(container->MoveHere("LDAP://" + Peer("TQB_DC1"), ""), E_ADS_BAD_PATHNAME);
}

TEST_F(AdsWrite, DeleteRemovesTheChildOnlyUnderItsOwnClassAndAMissingOneSaysWhy)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // A computer is a user by derivation and an inetOrgPerson too: only the last class is theirs.
    const struct
    {
        const char* objectClass;
        const char* deleteAs;
        bool deleted;
    } cases[] = {
        {"user", "user", true},          {"user", "USER", true},         {"user", "computer", false},
        {"user", "", false},             {"user", "person", false},      {"computer", "computer", true},
        {"computer", "user", false},     {"inetOrgPerson", "inetOrgPerson", true},
        {"inetOrgPerson", "user", false},
    };
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.objectClass) + " deleted as \"" + c.deleteAs + "\"");
        // Refused deletes leave their entry in the shared unit, so names must differ between
        // cases. Process 4321 gives tqbd4321c1, then tqbd4321c2; a computer's sAMAccountName also
        // gets a trailing $.
        const std::string name = "tqbd" + std::to_string(getpid()) + "c" + std::to_string(++nCase);
        const std::string dn = "CN=" + name + "," + s_unit;
        const bool bComputer = std::string(c.objectClass) == "computer";
        ASSERT_TRUE(admin.Add(dn, {{"objectClass", {c.objectClass}},
                                   {"sAMAccountName", {bComputer ? name + "$" : name}},
                                   {"userAccountControl", {bComputer ? "4096" : "514"}}}))
            << admin.LastError();
        auto parent = Open(s_unit);
        ASSERT_TRUE(parent);
        const HRESULT hr = parent->Delete(c.deleteAs, W("CN=" + name));
        EXPECT_EQ(static_cast<DWORD>(hr), c.deleted ? 0u : 0x80005008u);
        // Checks the directory as well as the return code: a refused delete must leave the entry
        // in place.
        EXPECT_EQ(admin.Exists(dn), !c.deleted);
        if (!c.deleted)
        {
            EXPECT_EQ(S(AdsErrorText(hr)), "E_ADS_BAD_PARAMETER");
        }
    }

    // The fixture's account by its own relative name and parent, gone once: the second delete names
    // the missing entry.
    auto user = Open(m_dn);
    ASSERT_TRUE(user);
    const wxString relative = user->Name();
    EXPECT_EQ(S(relative), "CN=" + m_sam);
    std::unique_ptr<AdsObject> parent;
    // Parent() returns a full path including the server, so it can be opened as it stands.
    ASSERT_EQ(ADsOpenObject(user->Parent(), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"),
                            ADS_SECURE_AUTHENTICATION, parent),
              S_OK);
    ASSERT_EQ(parent->Delete("user", relative), S_OK);
    EXPECT_FALSE(admin.Exists(m_dn));
    const HRESULT hr = parent->Delete("user", relative);
    EXPECT_EQ(static_cast<DWORD>(hr), 0x80072030u);
    const wxString text = AdsErrorText(hr);
    EXPECT_TRUE(text.StartsWith("There is no such object on the server.  -- Extended Error --- LDAP Provider : "))
        << S(text);
}
