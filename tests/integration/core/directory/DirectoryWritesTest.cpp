/*
 * Changes real accounts on a domain controller through the directory write functions, then checks
 * the returned code or text and what the directory holds afterwards. LdapAdmin prepares extra
 * objects and reads the stored state apart from the functions under test, so an error in them does
 * not hide itself. A fresh account is disabled, so a test that binds as one or disables one calls
 * Enable first, which leaves it usable under a known password. Error texts are taken straight
 * after the failing call, because they carry the server's words for that failure and not just the
 * meaning of the code.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <regex>

#include "support/DirectoryWriteFixture.h"
#include "support/LdapAdmin.h"
#include "core/directory/AdsErrorText.h"
#include "core/directory/DirectoryWrites.h"
#include "core/directory/DomainConnection.h"
#include "support/PeerEnv.h"

namespace
{
// UTF-8 on both sides lets a wxString be compared with the std::string values of the fixture and
// LdapAdmin, and printed by gtest.
std::string S(const wxString& text)
{
    return text.utf8_string();
}

// Goes through c_str(), so the text ends at the first NUL byte; bytes that are not valid UTF-8
// give an empty string.
wxString W(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

wxString Peer(const char* name)
{
    return W(PeerValue(name));
}
}

/// The suite's own unit with a target unit in it, and a fresh user account for each test.
class DirectoryWrites : public DirectoryWriteFixture<DirectoryWrites>
{
public:
    static constexpr const char* kUnitPrefix = "TqbSchWrite";
    static constexpr const char* kUserPrefix = "tqbs";

protected:
    /// Resets the account's password and enables it; the new password.
    wxString Enable(const std::string& dn)
    {
        // The password is set before the account is enabled, since a domain with a password policy
        // refuses to enable an account that has no fitting password. The checks here are EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        wxString strPassword;
        EXPECT_EQ(SetRandomPassword(W(dn), Server(), Admin(), AdminPassword(), strPassword), S_OK);
        std::unique_ptr<AdsObject> user;
        EXPECT_EQ(ADsOpenObject("LDAP://" + Server() + "/" + W(dn), Admin(), AdminPassword(),
                                ADS_SECURE_AUTHENTICATION, user),
                  S_OK);
        AdsValue value;
        value.m_type = AdsType::Integer;
        // Writes the whole value, not one bit: 0x200 is 512, a normal account, so the disabled bit
        // 0x2 of a fresh account's 514 goes with it.
        value.m_nNumber = 0x200;
        // As in ADSI, Put changes the object's local copy and SetInfo sends it to the server;
        // without the second call the account would stay disabled.
        EXPECT_EQ(user->Put("userAccountControl", {value}), S_OK);
        EXPECT_EQ(user->SetInfo(), S_OK);
        return strPassword;
    }

    static wxString Server() { return Peer("TQB_DC1"); }
    static wxString Admin() { return Peer("TQB_ADMIN_USER"); }
    static wxString AdminPassword() { return Peer("TQB_ADMIN_PASSWORD"); }

    bool BindsAs(const std::string& sam, const wxString& password)
    {
        // The reason for a refusal is dropped here; the tests that use this ask just whether the
        // bind worked.
        wxString error;
        return TestDomainBind({Server(), "QUELLBROOK\\" + W(sam), password}, error);
    }
};

TEST_F(DirectoryWrites, ResetGivesAFreshGuidPasswordTheAccountBindsWith)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const wxString first = Enable(m_dn);
    // Braces, upper-case hex digits, a 4 leading the third group and one of 8, 9, A or B leading
    // the fourth: the form of a random (version 4) GUID, 38 characters with its braces.
    EXPECT_TRUE(std::regex_match(S(first), std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                                                      "[0-9A-F]{12}\\}")))
        << S(first);
    // The bind proves two things at once: the returned text is the password the directory now
    // holds, and the account is enabled, since a disabled one is refused.
    EXPECT_TRUE(BindsAs(m_sam, first));

    // The preset text would also differ from the first password, so it is the bind below that
    // shows a new password was really handed back.
    wxString second = "unchanged";
    ASSERT_EQ(SetRandomPassword(W(m_dn), Server(), Admin(), AdminPassword(), second), S_OK);
    EXPECT_NE(second, first);
    EXPECT_TRUE(BindsAs(m_sam, second));

    // A bind that fails for any reason is E_FAIL, and the out text stays as it was.
    wxString untouched = "unchanged";
    EXPECT_EQ(SetRandomPassword(W(m_dn), Server(), Admin(), "wrong password", untouched), E_FAIL);
    // A missing account gives the same E_FAIL as a wrong password, unlike DisableAccount and
    // DeleteAccount, which return the directory's own code for it.
    EXPECT_EQ(SetRandomPassword("CN=nobody," + W(s_unit), Server(), Admin(), AdminPassword(), untouched), E_FAIL);
    EXPECT_EQ(S(untouched), "unchanged");
}

TEST_F(DirectoryWrites, DisableSetsTheBitOnceAndASecondDisableWritesNothing)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    (void)Enable(m_dn);
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // The start must be exactly 512, or the first DisableAccount would have no bit to set. 512
    // with 0x2 added gives the 514 expected below.
    ASSERT_EQ(admin.Read(m_dn, "userAccountControl"), std::vector<std::string>{"512"});

    ASSERT_EQ(DisableAccount(W(m_dn), Server(), Admin(), AdminPassword()), S_OK);
    EXPECT_EQ(admin.Read(m_dn, "userAccountControl"), std::vector<std::string>{"514"});
    // The server raises uSNChanged with every write to an object, so an equal number after the
    // second call shows that nothing was written, which the unchanged 514 alone could not.
    const std::vector<std::string> usn = admin.Read(m_dn, "uSNChanged");
    // Without this, two reads that both came back empty would compare as equal and the check below
    // would pass for nothing.
    ASSERT_EQ(usn.size(), 1u);

    EXPECT_EQ(DisableAccount(W(m_dn), Server(), Admin(), AdminPassword()), S_OK);
    EXPECT_EQ(admin.Read(m_dn, "uSNChanged"), usn);
    EXPECT_EQ(admin.Read(m_dn, "userAccountControl"), std::vector<std::string>{"514"});

    // 0x80072030 is the Win32 error 0x2030, no such object, as an HRESULT. The cast is there
    // because HRESULT is signed and the literal is not.
    EXPECT_EQ(static_cast<DWORD>(DisableAccount("CN=nobody," + W(s_unit), Server(), Admin(), AdminPassword())),
              0x80072030u);
}

TEST_F(DirectoryWrites, MoveKeepsTheRelativeNameAndTheTestIgnoresLetterCase)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const std::string target = "OU=Target," + s_unit;
    // The account starts in the suite's unit and the target lies below that unit, so the two
    // questions tell the unit that holds the account from one beside it.
    EXPECT_FALSE(IsAccountInOU(W(m_dn), W(target), Server(), Admin(), AdminPassword()));
    EXPECT_TRUE(IsAccountInOU(W(m_dn), W(s_unit).Upper(), Server(), Admin(), AdminPassword()));

    // The target is opened once and handed to MoveAccount, which needs the container as an object
    // and the account as a name.
    std::unique_ptr<AdsObject> container = OpenContainer(Server(), Admin(), AdminPassword(), W(target));
    ASSERT_TRUE(container);
    ASSERT_EQ(MoveAccount(*container, W(m_dn), Server()), S_OK);
    // The fixture uses the account name as the common name too, so the moved name is the same CN
    // under the new parent.
    const std::string moved = "CN=" + m_sam + "," + target;
    LdapAdmin admin(PeerValue("TQB_DC1"));
    EXPECT_TRUE(admin.Exists(moved));
    EXPECT_FALSE(admin.Exists(m_dn));
    EXPECT_TRUE(IsAccountInOU(W(moved), W(target).Lower(), Server(), Admin(), AdminPassword()));
    // The old name no longer holds an object, and that counts as not being in the unit.
    EXPECT_FALSE(IsAccountInOU(W(m_dn), W(target), Server(), Admin(), AdminPassword()));

    EXPECT_FALSE(OpenContainer(Server(), Admin(), AdminPassword(), "OU=Missing," + W(s_unit)));
    // An empty name is no unit, though the directory would bind it as the domain's root.
    EXPECT_FALSE(OpenContainer(Server(), Admin(), AdminPassword(), ""));
    // A failed bind shows as a null pointer just as a missing unit does, so a caller must test the
    // pointer before using it.
    EXPECT_FALSE(OpenContainer(Server(), Admin(), "wrong password", W(target)));
}

TEST_F(DirectoryWrites, DeletePassesTheClassAndRemovesTheAccount)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    ASSERT_EQ(DeleteAccount(W(m_dn), Server(), Admin(), AdminPassword(), "user"), S_OK);
    LdapAdmin admin(PeerValue("TQB_DC1"));
    EXPECT_FALSE(admin.Exists(m_dn));
    // The same call again finds the name empty, so a repeated delete reports no such object and
    // not success.
    EXPECT_EQ(static_cast<DWORD>(DeleteAccount(W(m_dn), Server(), Admin(), AdminPassword(), "user")), 0x80072030u);
}

/// The failures the action mails show, each with its text as the scheduler gives it.
TEST_F(DirectoryWrites, FailuresGiveTheirDirectoryTexts)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    LdapAdmin admin(PeerValue("TQB_DC1"));
    const std::string target = "OU=Target," + s_unit;

    // A name clash in the target unit.
    ASSERT_TRUE(admin.Add("CN=" + m_sam + "," + target, {{"objectClass", {"contact"}}})) << admin.LastError();
    // The contact made above has the account's common name but no account name of its own, so the
    // clash is over the name within the unit alone.
    std::unique_ptr<AdsObject> container = OpenContainer(Server(), Admin(), AdminPassword(), W(target));
    ASSERT_TRUE(container);
    const HRESULT clash = MoveAccount(*container, W(m_dn), Server());
    // 0x80071392 is Win32 error 0x1392, object already exists. Its text starts with the separator
    // because nothing stands before the extended part here.
    EXPECT_EQ(static_cast<DWORD>(clash), 0x80071392u);
    EXPECT_EQ(S(AdsErrorText(clash)), "  -- Extended Error --- LDAP Provider : Entry CN=" + m_sam + "," + target +
                                          " already exists");
    EXPECT_TRUE(admin.Exists(m_dn));

    // A computer with a child object.
    const std::string computer = "CN=tqbc" + std::to_string(getpid()) + "," + s_unit;
    // The process id keeps runs side by side from clashing, as account names are unique in the
    // whole domain. 4096 is 0x1000, a workstation account, whose name ends in "$" by custom.
    ASSERT_TRUE(admin.Add(computer, {{"objectClass", {"computer"}},
                                     {"sAMAccountName", {"tqbc" + std::to_string(getpid()) + "$"}},
                                     {"userAccountControl", {"4096"}}}))
        << admin.LastError();
    ASSERT_TRUE(admin.Add("CN=Child," + computer, {{"objectClass", {"serviceConnectionPoint"}}})) << admin.LastError();
    // The child below the computer makes it a non-leaf object, so the delete must fail and leave
    // the computer in place, as the last check confirms.
    const HRESULT parent = DeleteAccount(W(computer), Server(), Admin(), AdminPassword(), "computer");
    EXPECT_EQ(S(AdsErrorText(parent)),
              "The directory service can perform the requested operation only on a leaf object.  -- Extended Error "
              "--- LDAP Provider : 00002015: subtree_delete: Unable to delete a non-leaf node (it has 1 children)!");
    EXPECT_TRUE(admin.Exists(computer));

    // An account without the right to change another.
    std::string otherSam;
    // This account has to be enabled as well: DisableAccount writes nothing to one that is already
    // disabled, so there would be no refused write to look at.
    const std::string other = AddUser(otherSam);
    (void)Enable(other);
    // The fixture's account acts as the caller without rights, so it needs a known password and
    // must be able to bind.
    const wxString password = Enable(m_dn);
    const wxString user = "QUELLBROOK\\" + W(m_sam);
    const HRESULT denied = DisableAccount(W(other), Server(), user, password);
    EXPECT_EQ(S(AdsErrorText(denied)), "Access is denied.  -- Extended Error --- LDAP Provider : 00002098: Object " +
                                           other + " has no write property access\n");
    wxString untouched;
    EXPECT_TRUE(FAILED(SetRandomPassword(W(other), Server(), user, password, untouched)));
    EXPECT_TRUE(untouched.empty());
    // The refusal names the unit that holds the account, not the account itself, which is why the
    // expected text ends in the suite's unit.
    EXPECT_EQ(S(AdsErrorText(DeleteAccount(W(other), Server(), user, password, "user"))), 
              "Access is denied.  -- Extended Error --- LDAP Provider : dsdb_access: Access check failed on " + s_unit);
    EXPECT_TRUE(admin.Exists(other));
}

TEST_F(DirectoryWrites, AnAccountIsReadByItsGuidWhereverItIsAndItsTombstoneOnceDeleted)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    LdapAdmin admin(PeerValue("TQB_DC1"));
    const std::string guid = admin.Guid(m_dn);
    // 36 characters of digits and hyphens plus two braces; the Mid(1, 36) further down relies on
    // this form.
    ASSERT_EQ(guid.size(), 38u);
    AdsSession session(Server(), Admin(), AdminPassword());
    DirectoryAccount found;
    ASSERT_EQ(ReadAccountByGuid(session, W(guid), found), S_OK);
    EXPECT_EQ(S(found.m_account.distinguishedName), m_dn);
    EXPECT_EQ(S(found.m_account.sAMAccountName), m_sam);
    EXPECT_EQ(S(found.m_account.objectGUID), guid);
    // 514 is 512 + 2, a normal account that is disabled, as the fixture leaves it.
    EXPECT_EQ(found.m_account.userAccountControl, 514);
    EXPECT_FALSE(found.m_bDeleted);
    // Either letter case.
    ASSERT_EQ(ReadAccountByGuid(session, W(guid).Lower(), found), S_OK);
    EXPECT_EQ(S(found.m_account.sAMAccountName), m_sam);

    // Moved, it is found where it went; its old name holds nothing.
    const std::string moved = "CN=" + m_sam + "," + TargetUnit();
    ASSERT_TRUE(admin.Move(m_dn, TargetUnit())) << admin.LastError();
    ASSERT_EQ(ReadAccountByGuid(session, W(guid), found), S_OK);
    EXPECT_EQ(S(found.m_account.distinguishedName), moved);
    // HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT) is the 0x80072030 that the other tests write as
    // a number.
    EXPECT_EQ(ReadAccountByDN(session, W(m_dn), found), HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT));
    ASSERT_EQ(ReadAccountByDN(session, W(moved), found), S_OK);
    EXPECT_EQ(S(found.m_account.objectGUID), guid);

    // Deleted: its tombstone, told as deleted, under the same GUID.
    ASSERT_EQ(DeleteAccount(session, W(moved), "user"), S_OK);
    ASSERT_EQ(ReadAccountByGuid(session, W(guid), found), S_OK);
    EXPECT_TRUE(found.m_bDeleted);
    EXPECT_EQ(S(found.m_account.objectGUID), guid);
    // A deleted object is kept under another name, so a search by the old name finds nothing while
    // the GUID still leads to it.
    EXPECT_EQ(ReadAccountByDN(session, W(moved), found), HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT));

    // Only the server's no-such-object says a GUID is nobody's; a text that is no GUID is not sent.
    EXPECT_EQ(ReadAccountByGuid(session, "{0DDBA11C-0000-4000-8000-000000000000}", found),
              HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT));
    // Among these are a last group with 11 digits instead of 12, a GUID without braces, a G among
    // the hex digits and a "+" where a hyphen belongs.
    for (const char* text : {"", "{0DDBA11C-0000-4000-8000-00000000000}", "0DDBA11C-0000-4000-8000-000000000000",
                             "{0DDBA11C-0000-4000-8000-00000000000G}", "{0DDBA11C+0000-4000-8000-000000000000}"})
        EXPECT_EQ(ReadAccountByGuid(session, text, found), E_ADS_BAD_PATHNAME) << text;
    // Active Directory takes "<GUID=...>" in place of a distinguished name. The read by name turns
    // it down as a bad path, so a GUID cannot slip in where a name is meant.
    EXPECT_EQ(ReadAccountByDN(session, "<GUID=" + W(guid).Mid(1, 36) + ">", found), E_ADS_BAD_PATHNAME);
    // A server that cannot be reached is no answer.
    AdsSession nowhere("127.0.0.1:1", Admin(), AdminPassword());
    // An outage has to stay distinct from no such object, or an account would be taken for gone
    // whenever the server is down.
    EXPECT_TRUE(IsServerDown(ReadAccountByGuid(nowhere, W(guid), found)));
}
