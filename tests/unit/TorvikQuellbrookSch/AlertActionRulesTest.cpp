/*
 * Checks the account rules behind the alert's actions: which accounts are protected, how a RID is
 * read from a binary SID, when age and inactivity meet a threshold, how an exclusion list is split
 * and which class a delete names. The tests hand plain values to free functions, with no
 * directory, clock or file, and mostly walk a table of rows whose near misses mark where a rule
 * stops.
 */
#include <gtest/gtest.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "TorvikQuellbrookSch/AlertActionRules.h"

namespace
{
// Sets only the four fields the protection rows vary; the rest stay as a new CSelDomainUsersInfo
// has them.
CSelDomainUsersInfo Account(const char* name, std::int64_t uac, bool critical, std::uint32_t rid)
{
    CSelDomainUsersInfo account;
    account.name = name;
    account.userAccountControl = uac;
    account.isCriticalSystemObject = critical;
    account.objectSidRid = rid;
    return account;
}
}

TEST(AlertActionRules, ProtectedAccountsAreTheCriticalTheBuiltInTheControllersAndAdministrator)
{
    // RIDs 499 and 504 fence the protected range of 500 to 503. The name is matched whole and
    // without regard to case: "ADMINISTRATOR" is protected under RID 1105, "Administrators" is
    // not. 0x1000 alone does not protect, while the RODC row, which adds 0x5000000 to it, does.
    const struct
    {
        CSelDomainUsersInfo account;
        bool protectedAccount;
    } cases[] = {
        {Account("alice", 0x200, false, 1104), false},
        {Account("alice", 0x200, true, 1104), true},
        {Account("renamed admin", 0x200, false, 500), true},
        {Account("guest", 0x222, false, 501), true},
        {Account("krbtgt", 0x202, false, 502), true},
        {Account("DefaultAccount", 0x202, false, 503), true},
        {Account("next", 0x200, false, 504), false},
        {Account("below", 0x200, false, 499), false},
        {Account("DC1", 0x82000, false, 1000), true},
        {Account("RODC", 0x5001000, false, 1001), true},
        {Account("WS", 0x1000, false, 1002), false},
        {Account("ADMINISTRATOR", 0x200, false, 1105), true},
        {Account("Administrators", 0x200, false, 1106), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProtectedAccount(c.account), c.protectedAccount) << c.account.name;
}

TEST(AlertActionRules, SidRidIsTheLastSubAuthorityOfAWellFormedSid)
{
    // S-1-5-21-1-2-3-500
    const std::vector<unsigned char> sid = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0,
                                            2, 0, 0, 0, 3, 0, 0, 0, 0xF4, 1, 0, 0};
    // The last four bytes are little-endian: 0xF4 + 1 * 256 = 500. The second byte gives five
    // sub-authorities, so a whole SID is 8 + 5 * 4 = 28 bytes.
    EXPECT_EQ(SidRid(sid), 500u);
    // At 27 bytes the length no longer fits the count, and the result is 0, which lies outside the
    // protected RIDs, not a number made of the bytes left.
    EXPECT_EQ(SidRid(std::vector<unsigned char>(sid.begin(), sid.end() - 1)), 0u);
    EXPECT_EQ(SidRid({}), 0u);
}

TEST(AlertActionRules, ThresholdsNeedTheAgeAndTheInactivity)
{
    // For an account that never logged on the inactive days are ignored and the age decides.
    const struct
    {
        bool never;
        int inactive;
        int age;
        int days;
        bool alerted;
        bool taken;
    } cases[] = {
        {true, 0, 40, 30, true, true},    // never logged on, old enough
        {true, 0, 1, 30, false, false},   // created yesterday
        {false, 30, 40, 30, true, true},  // exactly the days
        {false, 29, 40, 30, false, false},
        {false, 5, -1, 0, false, false},  // unknown age
        {false, 0, 40, 0, false, true},   // logged on today: not alerted at 0, taken by an action at 0
        {false, 3, 40, 0, true, true},
    };
    for (const auto& c : cases)
    {
        AccountAges ages;
        ages.m_bNeverLoggedOn = c.never;
        ages.m_nInactiveDays = c.inactive;
        ages.m_nAgeDays = c.age;
        EXPECT_EQ(IsAlerted(ages, c.days), c.alerted) << c.inactive << "/" << c.age << "/" << c.days;
        EXPECT_EQ(MeetsThreshold(ages, c.days), c.taken) << c.inactive << "/" << c.age << "/" << c.days;
    }
}

TEST(AlertActionRules, ExclusionsAreTrimmedAndEmptyNamesDropped)
{
    // The text splits into five pieces. Trimming comes before the empty check, so the piece of two
    // spaces is dropped too; order and case are kept.
    EXPECT_EQ(ReadExclusions(" bob ,,Alice,  ,"), (std::vector<wxString>{"bob", "Alice"}));
    EXPECT_TRUE(ReadExclusions("").empty());
}

TEST(AlertActionRules, ADeleteNamesInetOrgPersonForSuchAnAccountAndElseItsType)
{
    // The class is matched whole and without regard to case, and is returned in the account's own
    // spelling.
    const struct
    {
        const char* objectClass;
        const char* accountType;
        const char* deleteClass;
    } cases[] = {
        {"inetOrgPerson", "user", "inetOrgPerson"},
        {"INETORGPERSON", "user", "INETORGPERSON"},
        {"user", "user", "user"},
        {"computer", "computer", "computer"},
        {"", "user", "user"},
        {"inetOrgPersonal", "user", "user"},
    };
    for (const auto& c : cases)
    {
        CSelDomainUsersInfo account;
        account.objectClass = c.objectClass;
        account.accountType = c.accountType;
        EXPECT_EQ(DeleteClassOf(account), c.deleteClass) << c.objectClass;
    }
}
