/*
 * Exercises directory searches: paging, typed columns, scopes, deleted objects and refused input.
 * A test opens a base with Open, sets preferences on it, calls ExecuteSearch and walks the rows,
 * often through FirstValues. Preferences belong to the base object and must be set before the
 * search that needs them. The paging tests share one unit of contacts that is made once for the
 * suite and removed at its end; the others read the accounts described by DomainFixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "support/LdapAdmin.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsSearch.h"
#include "support/DomainFixture.h"
#include "support/PeerEnv.h"

namespace
{
std::string S(const wxString& text)
{
    return text.utf8_string();
}

wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

// Here server is the name of a peer value, such as "TQB_DC2", and not a host name. A failed open
// is reported and gives a null pointer, so callers assert on the result before using it.
std::unique_ptr<AdsObject> Open(const wxString& dn, unsigned flags = ADS_SECURE_AUTHENTICATION,
                                const char* server = "TQB_DC1")
{
    std::unique_ptr<AdsObject> object;
    const HRESULT hr =
        ADsOpenObject("LDAP://" + Peer(server) + "/" + dn, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), flags,
                      object);
    EXPECT_EQ(hr, S_OK) << S(dn);
    return object;
}

/// Every value of the first column of each row, in the order of the rows.
std::vector<std::string> FirstValues(AdsSearch& search, const wxString& column)
{
    std::vector<std::string> values;
    HRESULT hr;
    while ((hr = search.GetNextRow()) == S_OK)
    {
        AdsColumn c;
        // A row without the column adds nothing, so the list can be shorter than the number of
        // rows.
        if (search.GetColumn(column, c) == S_OK)
            values.push_back(S(c.m_values.front().m_strText));
    }
    // The loop also ends on an error; only this code means that all rows were read.
    EXPECT_EQ(hr, S_ADS_NOMORE_ROWS);
    return values;
}

// Chosen against the page sizes used below: pages of 50 give five full ones and a last one of 10,
// pages of 20 give exactly 13.
constexpr int kManyObjects = 260;
}

/// A unit of its own holding a few hundred contacts, made for these tests and removed after them.
class AdsManyObjects : public ::testing::Test
{
protected:
    // Runs once for the suite, so the 260 adds are not repeated for each test. The tests only read
    // the unit, which is why they can share it.
    static void SetUpTestSuite()
    {
        // Leaves s_unit empty, which tells TearDownTestSuite that there is nothing to remove.
        if (PeerValue("TQB_ADMIN_PASSWORD").empty())
            return;
        // The process id keeps runs at the same time on one server apart. The name is set before
        // the first add, so the teardown also removes a unit that was only partly filled.
        s_unit = "OU=TqbPaging" + std::to_string(getpid()) + "," + DomainBaseDN();
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
        // Clears what an earlier run with the same process id may have left. The result is not
        // checked, since normally there is no such unit.
        admin.DeleteTree(s_unit);
        ASSERT_TRUE(admin.Add(s_unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        for (int i = 0; i < kManyObjects; ++i)
        {
            // Counting from 1000 gives names of equal length, "Contact 1000" to "Contact 1259".
            const std::string cn = "Contact " + std::to_string(1000 + i);
            ASSERT_TRUE(admin.Add("CN=" + cn + "," + s_unit, {{"objectClass", {"contact"}}})) << admin.LastError();
        }
    }
    static void TearDownTestSuite()
    {
        if (s_unit.empty())
            return;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        EXPECT_TRUE(admin.DeleteTree(s_unit)) << admin.LastError();
    }

    // Must build the names exactly as SetUpTestSuite does, or the comparisons fail.
    static std::set<std::string> Expected()
    {
        std::set<std::string> names;
        for (int i = 0; i < kManyObjects; ++i)
            names.insert("Contact " + std::to_string(1000 + i));
        return names;
    }

    // Static because the test framework makes a new fixture object for each test, while the unit
    // lasts for the whole suite.
    static std::string s_unit;
};

std::string AdsManyObjects::s_unit;

TEST_F(AdsManyObjects, SmallPagesReturnEveryObjectPageByPage)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto unit = Open(wxString::FromUTF8(s_unit.c_str()));
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, 50),
                                         AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_ONELEVEL)}),
              S_OK);
    std::unique_ptr<AdsSearch> search;
    ASSERT_EQ(unit->ExecuteSearch("(objectClass=contact)", {"name", "distinguishedName"}, search), S_OK);
    const std::vector<std::string> names = FirstValues(*search, "name");
    // The count catches objects returned twice, which the set below would hide; the set catches
    // missing or foreign ones.
    EXPECT_EQ(names.size(), static_cast<size_t>(kManyObjects));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), Expected());
    // Rounds up, and adds one for an exact multiple, where an empty last page follows. With 260
    // objects this is 309 / 50 = 6 and nothing added; 250 would give 5 + 1 = 6.
    EXPECT_EQ(search->PagesReceived(), (kManyObjects + 49) / 50 + (kManyObjects % 50 == 0 ? 1 : 0));
    EXPECT_EQ(search->GetNextRow(), S_ADS_NOMORE_ROWS); // and stays at the end
}

// Stops after 30 rows with pages of 20, so ten rows of the second page are unread and further
// pages are still to come. The inner block destroys that search before the next one starts on the
// same object.
TEST_F(AdsManyObjects, ClosingASearchHalfWayLeavesTheConnectionUsable)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto unit = Open(wxString::FromUTF8(s_unit.c_str()));
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, 20)}), S_OK);
    {
        std::unique_ptr<AdsSearch> search;
        ASSERT_EQ(unit->ExecuteSearch("(objectClass=contact)", {"name"}, search), S_OK);
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(search->GetNextRow(), S_OK);
    }
    std::unique_ptr<AdsSearch> again;
    ASSERT_EQ(unit->ExecuteSearch("(objectClass=contact)", {"name"}, again), S_OK);
    // The page size of 20 is still set on the unit, so the new search has to start again from its
    // first page and go through all of them.
    EXPECT_EQ(FirstValues(*again, "name").size(), static_cast<size_t>(kManyObjects));
}

// Neither a filter nor a page size is set here, so the enumerator has to continue past page ends
// by itself.
TEST_F(AdsManyObjects, EnumerationListsEveryChildOverSeveralPages)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto unit = Open(wxString::FromUTF8(s_unit.c_str()));
    ASSERT_TRUE(unit);
    std::unique_ptr<AdsEnumerator> children;
    ASSERT_EQ(unit->BuildEnumerator(children), S_OK);
    std::set<std::string> names;
    std::unique_ptr<AdsObject> child;
    HRESULT hr;
    while ((hr = children->Next(child)) == S_OK)
    {
        AdsValues name;
        ASSERT_EQ(child->Get("name", name), S_OK);
        names.insert(S(name.front().m_strText));
    }
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(names, Expected());
    // The end also clears the pointer, so the last child is not mistaken for another one.
    EXPECT_FALSE(child);
}

TEST(AdsSearch, ColumnsComeTypedUnderTheNamesAsked)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto domain = Open(Peer("TQB_DOMAIN_BASE_DN"));
    ASSERT_TRUE(domain);
    ASSERT_EQ(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, 1000000),
                                           AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE)}),
              S_OK);
    // Some names are deliberately in another letter case than the directory's own; the columns
    // must come back spelled as they were asked for.
    const std::vector<wxString> asked = {"name",          "SAMACCOUNTTYPE", "distinguishedname", "lastLogon",
                                         "objectClass",   "whenCreated",    "objectGUID",        "accountExpires",
                                         "mail",          "userAccountControl"};
    std::unique_ptr<AdsSearch> search;
    ASSERT_EQ(domain->ExecuteSearch("(sAMAccountName=alice.archer)", asked, search), S_OK);
    // Moves onto the only matching row; the columns below are read from it.
    ASSERT_EQ(search->GetFirstRow(), S_OK);
    const DomainFixture::Account& alice = *DomainFixture::FindAccount("alice.archer");

    std::vector<wxString> names;
    wxString name;
    while (search->GetNextColumnName(name) == S_OK)
        names.push_back(name);
    // Asking again after the end must give the same answer and not start over.
    EXPECT_EQ(search->GetNextColumnName(name), S_ADS_NOMORE_COLUMNS);
    // The comparison respects letter case. Together with the count below it shows that the ten
    // names asked for came back and no others.
    for (const wxString& n : names)
        EXPECT_NE(std::find(asked.begin(), asked.end(), n), asked.end()) << S(n);
    EXPECT_EQ(names.size(), asked.size());

    AdsColumn c;
    ASSERT_EQ(search->GetColumn("SAMACCOUNTTYPE", c), S_OK);
    EXPECT_EQ(S(c.m_strName), "SAMACCOUNTTYPE");
    EXPECT_EQ(c.m_type, AdsType::Integer);
    EXPECT_EQ(c.m_values.front().m_nNumber, alice.samAccountType);

    ASSERT_EQ(search->GetColumn("distinguishedname", c), S_OK);
    EXPECT_EQ(c.m_type, AdsType::DNString);
    EXPECT_EQ(S(c.m_values.front().m_strText), alice.distinguishedName);

    ASSERT_EQ(search->GetColumn("lastLogon", c), S_OK);
    EXPECT_EQ(c.m_type, AdsType::LargeInteger);
    // The value is the first controller's, because Open uses TQB_DC1 unless told otherwise and
    // lastLogon is not replicated.
    EXPECT_EQ(c.m_values.front().m_nNumber, alice.dc1.value);

    ASSERT_EQ(search->GetColumn("accountExpires", c), S_OK);
    EXPECT_EQ(c.m_values.front().m_nNumber, alice.accountExpires);

    ASSERT_EQ(search->GetColumn("whenCreated", c), S_OK);
    EXPECT_EQ(c.m_type, AdsType::UTCTime);
    EXPECT_EQ(S(c.m_values.front().m_strText), alice.whenCreated);
    // The time is checked in its parsed fields as well as in the text above, so both forms of one
    // value must be filled.
    EXPECT_EQ(c.m_values.front().m_time.nYear, 2021);
    EXPECT_EQ(c.m_values.front().m_time.nHour, 8);

    ASSERT_EQ(search->GetColumn("objectClass", c), S_OK);
    // objectClass has several values, ordered from the most general class to the most specific, so
    // the first and last are known.
    ASSERT_GT(c.m_values.size(), 1u);
    EXPECT_EQ(S(c.m_values.front().m_strText), "top");
    EXPECT_EQ(S(c.m_values.back().m_strText), "user");

    ASSERT_EQ(search->GetColumn("objectGUID", c), S_OK);
    EXPECT_EQ(c.m_type, AdsType::OctetString);
    // A GUID comes as its 16 raw bytes, not as text.
    EXPECT_EQ(c.m_values.front().m_bytes.size(), 16u);

    ASSERT_EQ(search->GetColumn("mail", c), S_OK);
    EXPECT_EQ(S(c.m_values.front().m_strText), alice.mail);
    // This attribute was not asked for, so it has no column.
    EXPECT_EQ(search->GetColumn("description", c), E_ADS_COLUMN_NOT_SET);

    EXPECT_EQ(search->GetNextRow(), S_ADS_NOMORE_ROWS);
    // After the last row there is no current row, and a column that was readable before is now not
    // set.
    EXPECT_EQ(search->GetColumn("name", c), E_ADS_COLUMN_NOT_SET);
    // A search runs forward only: once past its end it cannot go back to the first row.
    EXPECT_EQ(search->GetFirstRow(), E_FAIL);
}

// lastLogon is kept by each controller for itself, so the same account must show the first
// controller's value on one and the second's on the other. A search that always reached the same
// server would fail one of the two rounds.
TEST(AdsSearch, EachControllerGivesItsOwnLastLogon)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    for (const char* server : {"TQB_DC1", "TQB_DC2"})
    {
        auto domain = Open(Peer("TQB_DOMAIN_BASE_DN"), ADS_SECURE_AUTHENTICATION | ADS_READONLY_SERVER | ADS_FAST_BIND,
                           server);
        ASSERT_TRUE(domain);
        ASSERT_EQ(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE)}),
                  S_OK);
        std::unique_ptr<AdsSearch> search;
        ASSERT_EQ(domain->ExecuteSearch("(sAMAccountName=bob.baker)", {"lastLogon"}, search), S_OK);
        ASSERT_EQ(search->GetNextRow(), S_OK);
        AdsColumn c;
        ASSERT_EQ(search->GetColumn("lastLogon", c), S_OK);
        const auto* bob = DomainFixture::FindAccount("bob.baker");
        EXPECT_EQ(c.m_values.front().m_nNumber, std::string(server) == "TQB_DC1" ? bob->dc1.value : bob->dc2.value);
    }
}

TEST(AdsSearch, SubtreeSearchOfTheDomainSkipsReferencesAndFindsAllAccounts)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto domain = Open(Peer("TQB_DOMAIN_BASE_DN"));
    ASSERT_TRUE(domain);
    ASSERT_EQ(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, 1000000),
                                           AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE),
                                           AdsSearchPref::Boolean(ADS_SEARCHPREF_TOMBSTONE, false)}),
              S_OK);
    std::unique_ptr<AdsSearch> search;
    ASSERT_EQ(domain->ExecuteSearch("(|(sAMAccountType=805306368)(sAMAccountType=805306369))",
                                    {"sAMAccountName"}, search),
              S_OK);
    // FirstValues also checks how the walk ended, so references returned by the domain's root may
    // appear neither as an error nor as the end of the rows.
    const std::vector<std::string> found = FirstValues(*search, "sAMAccountName");
    const std::set<std::string> names(found.begin(), found.end());
    // Trust accounts are expected to be absent, as the filter asks for two other account types;
    // the rest must be found.
    for (const auto& account : DomainFixture::kAccounts)
        EXPECT_EQ(names.count(account.samAccountName), account.samAccountType == DomainFixture::kTrustAccountType ? 0u : 1u)
            << account.samAccountName;
    EXPECT_EQ(names.count(DomainFixture::kDeletedSamAccountName), 0u);
}

TEST(AdsSearch, TombstonePreferenceAlsoReturnsDeletedAccounts)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto domain = Open(Peer("TQB_DOMAIN_BASE_DN"));
    ASSERT_TRUE(domain);
    const wxString filter = wxString("(sAMAccountName=") + DomainFixture::kDeletedSamAccountName + ")";
    // Both rounds use the same object, so the second one also shows that a preference can be
    // changed between searches.
    for (bool tombstone : {false, true})
    {
        ASSERT_EQ(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, 1000000),
                                               AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE),
                                               AdsSearchPref::Boolean(ADS_SEARCHPREF_TOMBSTONE, tombstone)}),
                  S_OK);
        std::unique_ptr<AdsSearch> search;
        ASSERT_EQ(domain->ExecuteSearch(filter, {"lastKnownParent", "sAMAccountName"}, search), S_OK);
        const std::vector<std::string> parents = FirstValues(*search, "lastKnownParent");
        // Without the preference no row matches and the list is empty; with it there is one row,
        // still naming the unit the account was deleted from.
        const std::vector<std::string> expected =
            tombstone ? std::vector<std::string>{DomainFixture::kDeletedLastKnownParent} : std::vector<std::string>{};
        EXPECT_EQ(parents, expected) << tombstone;
    }
}

TEST(AdsSearch, ScopeOneLevelStaysDirectlyUnderTheBase)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // "/" in the unit's name is escaped in the path and unescaped for the directory.
    auto unit = Open("OU=Sales\\/East," + Peer("TQB_DOMAIN_BASE_DN"));
    ASSERT_TRUE(unit);
    auto staff = Open("OU=Staff," + Peer("TQB_DOMAIN_BASE_DN"));
    ASSERT_TRUE(staff);
    // The pointers do not own the objects; staff and unit above do, and have to outlive the table.
    // With the base scope only the unit itself is examined, and it is not an account, so that row
    // expects nothing.
    struct
    {
        AdsObject* base;
        int scope;
        std::set<std::string> names;
    } cases[] = {
        {staff.get(), ADS_SCOPE_ONELEVEL, {"dave.dunn"}},
        {staff.get(), ADS_SCOPE_SUBTREE, {"dave.dunn", "erin.ellis", "frank.foster"}},
        {staff.get(), ADS_SCOPE_BASE, {}},
        {unit.get(), ADS_SCOPE_ONELEVEL, {"grace.green", "joerg.jaeger", "SALES-PC05$"}},
    };
    for (const auto& c : cases)
    {
        // The scope set by the previous row is still on the shared staff object, so each row sets
        // its own before searching.
        ASSERT_EQ(c.base->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, c.scope)}), S_OK);
        std::unique_ptr<AdsSearch> search;
        ASSERT_EQ(c.base->ExecuteSearch("(|(sAMAccountType=805306368)(sAMAccountType=805306369))",
                                        {"sAMAccountName"}, search),
                  S_OK);
        const std::vector<std::string> found = FirstValues(*search, "sAMAccountName");
        // Compared as sets because the order of the rows is not promised.
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.names) << c.scope;
    }
}

TEST(AdsSearch, BadPreferencesFiltersAndBasesAreFailures)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    auto domain = Open(Peer("TQB_DOMAIN_BASE_DN"));
    ASSERT_TRUE(domain);
    // The scopes run from 0 for base to 2 for subtree, so 3 is the first value out of range.
    EXPECT_EQ(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, 3)}),
              E_ADS_BAD_PARAMETER);
    // The next two give a preference the wrong kind of value, an integer for a switch and a switch
    // for a number; neither may be converted silently.
    EXPECT_EQ(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_TOMBSTONE, 1)}), E_ADS_BAD_PARAMETER);
    EXPECT_EQ(domain->SetSearchPreference({AdsSearchPref::Boolean(ADS_SEARCHPREF_PAGESIZE, true)}),
              E_ADS_BAD_PARAMETER);
    EXPECT_EQ(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, -1)}), E_ADS_BAD_PARAMETER);

    std::unique_ptr<AdsSearch> search;
    // The closing parenthesis is missing. The filter is refused by ExecuteSearch itself, so no
    // search object is handed out.
    EXPECT_EQ(domain->ExecuteSearch("(sAMAccountName=alice", {"name"}, search), E_ADS_INVALID_FILTER);
    EXPECT_FALSE(search);

    // A base that is gone by the time of the search: the object was bound without reading it.
    auto missing = Open("OU=NoSuchUnit," + Peer("TQB_DOMAIN_BASE_DN"), ADS_SECURE_AUTHENTICATION | ADS_FAST_BIND);
    ASSERT_TRUE(missing);
    // Starting the search succeeds even though the base is missing; the directory's answer is
    // first seen when a row is fetched. Callers therefore have to check the row calls too, not
    // only ExecuteSearch.
    ASSERT_EQ(missing->ExecuteSearch("", {"name"}, search), S_OK);
    EXPECT_EQ(static_cast<DWORD>(search->GetFirstRow()), 0x80072030u);
}
