/*
 * Lists units, containers and account names of a live domain and compares them with the fixture's
 * known contents. LoadOUList gives a flat list and FillOUTreeCtrl a nested one; ByDN and Flatten
 * turn them into maps keyed by distinguished name, so order does not matter and a duplicate is
 * caught. On success the flat list replaces what the container held, while the tree and the
 * account names are appended; on failure all three leave it alone. ManyUnits adds enough units to
 * go past what the server returns in one answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/directory/OUListings.h"
#include "support/DomainFixture.h"
#include "support/LdapAdmin.h"
#include "support/PeerEnv.h"

using namespace DomainFixture;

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

// A null password means the one from the environment, so a test passes a text only when it wants
// the logon to fail.
DomainAccount Admin(const char* password = nullptr)
{
    return {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), password ? wxString(password) : Peer("TQB_ADMIN_PASSWORD")};
}

/// Name by distinguished name; a name listed twice fails the test.
std::map<std::string, std::string> ByDN(const CDomainOUsList& units)
{
    // emplace does not overwrite, and its second value is false for a key already present; that is
    // what turns a duplicate into a failure.
    std::map<std::string, std::string> found;
    for (const CDomainOUsData& unit : units)
        EXPECT_TRUE(found.emplace(S(unit.distinguishedName), S(unit.name)).second) << S(unit.distinguishedName);
    return found;
}

/// Every item of a tree by distinguished name, with its parent's distinguished name ("" for a root).
void Flatten(const OUTreeNode& node, const std::string& parent, std::map<std::string, std::pair<std::string, std::string>>& out)
{
    EXPECT_TRUE(out.emplace(S(node.data.distinguishedName), std::make_pair(S(node.data.name), parent)).second)
        << S(node.data.distinguishedName);
    // The parent handed down is the node's own name, not one cut out of the child's name, so the
    // map shows the nesting the tree really has.
    for (const OUTreeNode& child : node.children)
        Flatten(child, S(node.data.distinguishedName), out);
}

const std::string kBase = kBaseDn;
// Must stay below kBase: objects in one source file are initialised in the order they are defined.
const std::string kSystemBranch = "CN=System," + kBase;
}

TEST(OUListings, UnitListHoldsTheDomainItsContainersAndEveryUnitButNoneOfTheSystemBranch)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // The entry put in beforehand must be gone after loading, which shows that the list is
    // replaced and not extended.
    CDomainOUsList units{{"left over", "OU=Left,DC=over"}};
    ASSERT_TRUE(LoadOUList(units, Admin()));
    const auto found = ByDN(units);
    EXPECT_EQ(found.count("OU=Left,DC=over"), 0u);
    // at() throws for a missing key, so a unit that was not listed fails the test instead of
    // comparing an empty name.
    EXPECT_EQ(found.at(kBase), "quellbrook");
    EXPECT_EQ(found.at("CN=Users," + kBase), "Users");
    EXPECT_EQ(found.at("CN=Computers," + kBase), "Computers");
    EXPECT_EQ(found.at("OU=Domain Controllers," + kBase), "Domain Controllers");
    for (const Unit& unit : kUnits)
        EXPECT_EQ(found.at(unit.distinguishedName), unit.name);
    // The unit merely named System is there; the System container and its branch are not.
    EXPECT_EQ(found.at("OU=System," + kBase), "System");
    // Looks for the branch anywhere in the name, so entries below the container are caught as
    // well. "OU=System," does not match, because the text sought begins with "CN=".
    for (const auto& entry : found)
        EXPECT_EQ(entry.first.find(kSystemBranch), std::string::npos) << entry.first;
}

TEST(OUListings, TreeRootIsTheDomainWithUnitsNestedAsTheDirectoryHoldsThem)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    std::vector<OUTreeNode> items(1);
    items[0].data = {"OU=Earlier,DC=x", "Earlier"};
    ASSERT_TRUE(FillOUTreeCtrl(items, Admin()));
    // One item from before plus one new root; the whole domain hangs below that single root.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(S(items[0].data.name), "Earlier");
    const OUTreeNode& root = items[1];
    EXPECT_EQ(S(root.data.name), "quellbrook");
    EXPECT_EQ(S(root.data.distinguishedName), kBase);

    std::map<std::string, std::pair<std::string, std::string>> tree;
    Flatten(root, "", tree);
    // Pairs of an item and the parent expected for it. The unit with a slash in its name is here
    // because a slash separates the parts of an ADSI path and needs escaping there.
    const std::pair<std::string, std::string> expected[] = {
        {"OU=Staff," + kBase, kBase},
        {"OU=Engineering,OU=Staff," + kBase, "OU=Staff," + kBase},
        {"OU=Platform,OU=Engineering,OU=Staff," + kBase, "OU=Engineering,OU=Staff," + kBase},
        {"OU=Sales/East," + kBase, kBase},
        {"OU=Lab,OU=Workstations," + kBase, "OU=Workstations," + kBase},
        {"OU=System," + kBase, kBase},
        {"CN=Users," + kBase, kBase},
        {"OU=Domain Controllers," + kBase, kBase},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.first);
        // Stops before at() would throw, and the trace then names the item that is missing.
        ASSERT_EQ(tree.count(e.first), 1u);
        EXPECT_EQ(tree.at(e.first).second, e.second);
    }
    EXPECT_EQ(tree.at("OU=Sales/East," + kBase).first, "Sales/East");
    for (const auto& entry : tree)
        EXPECT_EQ(entry.first.find(kSystemBranch), std::string::npos) << entry.first;
    // Only unit and container classes: no account is an item.
    EXPECT_EQ(tree.count("CN=Alice Archer,CN=Users," + kBase), 0u);
}

TEST(OUListings, AccountNamesAreAppendedAfterEarlierEntriesWithoutTrustAccounts)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    std::vector<wxString> names{"earlier", "entries"};
    ASSERT_TRUE(ListAccountNames(names, Admin()));
    // Guards the two index accesses below in case the call emptied the list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(S(names[0]), "earlier");
    EXPECT_EQ(S(names[1]), "entries");
    // A multiset keeps repeats, so an account listed twice counts as 2 and fails; a set would hide
    // it.
    std::multiset<std::string> found;
    for (size_t i = 2; i < names.size(); ++i)
        found.insert(S(names[i]));
    for (const Account& a : kAccounts)
    {
        // 0x800 is the userAccountControl bit of a trust between domains. Either mark is enough to
        // leave an account out: with 0x820, for example, the test of the bit gives 0x800, so a
        // count of 0 is expected.
        const bool bListed = a.samAccountType != kTrustAccountType && !(a.userAccountControl & 0x800);
        EXPECT_EQ(found.count(a.samAccountName), bListed ? 1u : 0u) << a.samAccountName;
    }
    for (const char* builtIn : kBuiltInAccounts)
        EXPECT_EQ(found.count(builtIn), 1u) << builtIn;
}

TEST(OUListings, RefusedCredentialsOrNoServerFailEveryListingAndLeaveTheContainersAsTheyWere)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const DomainAccount accounts[] = {
        Admin("wrong-password"),
        {"unreachable.invalid", Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")},
        {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), ""},
    };
    for (const DomainAccount& account : accounts)
    {
        SCOPED_TRACE(S(account.m_strServer + " " + account.m_strPassword));
        // Loading replaces the list when it succeeds, so the entry still being there shows that
        // nothing is cleared before the server has answered.
        CDomainOUsList units{{"kept", "OU=Kept,DC=x"}};
        EXPECT_FALSE(LoadOUList(units, account));
        EXPECT_EQ(units.size(), 1u);
        std::vector<OUTreeNode> items;
        EXPECT_FALSE(FillOUTreeCtrl(items, account));
        EXPECT_TRUE(items.empty());
        std::vector<wxString> names{"kept"};
        EXPECT_FALSE(ListAccountNames(names, account));
        EXPECT_EQ(names, std::vector<wxString>{"kept"});
    }
}

/// A unit with more units under it than the server returns in one answer, and a unit whose name
/// holds a comma; made for the test and removed after it.
class ManyUnits : public ::testing::Test
{
protected:
    // Active Directory returns at most 1000 entries in one answer by default, so 1200 units cannot
    // be read without asking for further pages.
    static constexpr int kCount = 1200;

    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        m_admin = std::make_unique<LdapAdmin>(PeerValue("TQB_DC1"));
        ASSERT_TRUE(m_admin->IsOpen()) << m_admin->LastError();
        m_admin->DeleteTree(m_strBulk); // left over by an interrupted run
        // Set before anything is added, so that TearDown also removes a tree that was made only in
        // part.
        m_bMade = true;
        // The bulk unit comes first, since a parent must exist before the units below it can be
        // added.
        std::vector<std::string> dns{m_strBulk};
        for (int i = 0; i < kCount; ++i)
            dns.push_back(UnitDN(i));
        dns.push_back(m_strComma);
        std::string strError;
        ASSERT_TRUE(AddUnitsToDc1(dns, strError)) << strError;
    }
    void TearDown() override
    {
        // gtest runs TearDown even after SetUp failed; the flag keeps it from using m_admin before
        // it was made.
        if (m_bMade)
        {
            EXPECT_TRUE(m_admin->DeleteTree(m_strBulk)) << m_admin->LastError();
        }
    }

    std::string UnitDN(int i) const { return "OU=Unit " + std::to_string(i) + "," + m_strBulk; }

    std::unique_ptr<LdapAdmin> m_admin;
    bool m_bMade = false;
    // Must be declared before m_strComma, which is built from it: members are initialised in the
    // order of declaration.
    const std::string m_strBulk = "OU=Bulk Units," + kBase;
    // The source's two backslashes give one in the name, which marks the comma as part of the
    // value. The plain name is "North, West".
    const std::string m_strComma = "OU=North\\, West," + m_strBulk;
};

TEST_F(ManyUnits, ListAndTreeHoldEveryUnitAboveTheServersLimit)
{
    CDomainOUsList units;
    ASSERT_TRUE(LoadOUList(units, Admin()));
    const auto found = ByDN(units);
    for (int i = 0; i < kCount; ++i)
    {
        // ASSERT ends at the first missing unit, so a listing cut short gives one failure and not
        // hundreds.
        ASSERT_EQ(found.count(UnitDN(i)), 1u) << i;
    }
    EXPECT_EQ(found.at(UnitDN(kCount - 1)), "Unit " + std::to_string(kCount - 1));
    EXPECT_EQ(found.at(m_strComma), "North, West");

    std::vector<OUTreeNode> items;
    ASSERT_TRUE(FillOUTreeCtrl(items, Admin()));
    ASSERT_EQ(items.size(), 1u);
    const auto bulk = std::find_if(items[0].children.begin(), items[0].children.end(),
                                   [this](const OUTreeNode& n) { return S(n.data.distinguishedName) == m_strBulk; });
    // Checked before the iterator is used below, since the end iterator points at no node.
    ASSERT_NE(bulk, items[0].children.end());
    // The 1200 numbered units and the one with the comma, 1201 in all, directly below the bulk
    // unit.
    EXPECT_EQ(bulk->children.size(), static_cast<size_t>(kCount + 1));
    std::map<std::string, std::pair<std::string, std::string>> tree;
    Flatten(*bulk, "", tree);
    EXPECT_EQ(tree.at(m_strComma).first, "North, West");
    EXPECT_EQ(tree.at(UnitDN(0)).second, m_strBulk);
}
