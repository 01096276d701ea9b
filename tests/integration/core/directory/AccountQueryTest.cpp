/*
 * Runs the account query against two live directory controllers and compares the outcome with the
 * fixture's account tables. A query fills an AccountQueryContext, usually through CollectDomain or
 * CollectUnits. Helpers turn its records into maps keyed by sAMAccountName and its dates into
 * text, so that whole results can be compared at once. The expected last logon comes from both
 * controllers' fixture values, while the expected logon text depends on the controller searched
 * first. Derived fixtures change the environment before the query and restore it in TearDown: they
 * stop or freeze DC2, create units on both controllers, or create a user who cannot see the
 * controllers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/Dc2Copies.h"
#include "support/LdapAdmin.h"
#include "core/directory/AccountQuery.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "support/DomainFixture.h"
#include "support/PeerEnv.h"
#include "support/ScopedTimeZone.h"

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

// Dates are compared as text so that a failed check prints readable values. An invalid date gets a
// word of its own, which keeps it apart from the zero date, a valid one that prints as 1899-12-30
// 00:00:00.
std::string Fields(const CDateTime& d)
{
    return d.IsValid() ? S(d.Format("%Y-%m-%d %H:%M:%S")) : "invalid";
}

// Expected times take the same route as a record's date, so both sides show the time zone in force
// when they are formatted.
std::string Ticks(std::int64_t ticks)
{
    return Fields(CDateTime::FromDirectoryTicks(ticks));
}

/// The records by sAMAccountName; a name listed twice fails the test.
std::map<std::string, CSelDomainUsersInfo> BySamAccountName(const AccountQueryContext& context)
{
    std::map<std::string, CSelDomainUsersInfo> records;
    // emplace leaves the first record in place when a name comes again, and the check is not
    // fatal, so the caller still gets a usable map after the failure is noted.
    for (const CSelDomainUsersInfo& record : context.m_accounts)
        EXPECT_TRUE(records.emplace(S(record.sAMAccountName), record).second) << S(record.sAMAccountName);
    return records;
}

// Keeps the order of the answer and any repeated name, both of which a map would lose. Tests on
// unit order and on duplicates use this one.
std::vector<std::string> SamAccountNames(const AccountQueryContext& context)
{
    std::vector<std::string> names;
    for (const CSelDomainUsersInfo& record : context.m_accounts)
        names.push_back(S(record.sAMAccountName));
    return names;
}

/// What the query must end with for a fixture account: the latest real logon of the two
/// controllers; without one, what the first search read (never: invalid; nothing: the zero date).
std::string ExpectedLastLogon(const Account& a, const LastLogon& firstSearch)
{
    // Starting at zero means a stored zero never counts as a logon. With DC1 at 0 and DC2 at 500
    // the result is 500; with both at 0 it stays 0 and the first search decides below.
    std::int64_t latest = 0;
    for (const LastLogon& l : {a.dc1, a.dc2})
        if (l.present && l.value > latest)
            latest = l.value;
    if (latest)
        return Ticks(latest);
    // Reached when neither controller holds a logon above zero. A value that was present is then a
    // "never" and ends as an invalid date, while an absent attribute leaves the record's date at
    // its zero value.
    return firstSearch.present ? "invalid" : "1899-12-30 00:00:00";
}

// Takes the first search alone, because the later merge moves lastLogonTime but leaves
// lastLogonText as it was. An account with a newer logon on the other controller therefore shows a
// text older than its time.
std::string ExpectedLastLogonText(const LastLogon& firstSearch)
{
    if (!firstSearch.present)
        return "";
    if (firstSearch.value == 0)
        return "Never Logon";
    return S(FormatAccountDateText(CDateTime::FromDirectoryTicks(firstSearch.value)));
}

// The test's own statement of which fixture accounts the query must return: both conditions have
// to hold. A userAccountControl of 0x802 is left out because of the 0x800 bit, whereas 0x202 is
// listed and merely shows as disabled.
bool IsListed(const Account& a)
{
    return a.samAccountType != kTrustAccountType && !(a.userAccountControl & 0x800);
}

// Returns the raw status of std::system, so callers compare it with 0, meaning the command ran and
// succeeded. The program path is quoted to survive spaces; the arguments are not, so the shell
// splits them into words.
int SambaCtl(const std::string& arguments)
{
    return std::system(("\"" + PeerValue("TQB_SAMBA_CTL") + "\" " + arguments).c_str());
}

// Socket inodes of this process's open descriptors.
std::set<std::string> OwnSocketInodes()
{
    std::set<std::string> inodes;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (const dirent* entry = readdir(dir))
        {
            char target[128] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            // readlink writes no terminating zero and returns -1 on failure, so the link text is
            // built from the returned length. A failed read becomes an empty string, which the
            // prefix test below rejects.
            const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
            const std::string link(target, n > 0 ? static_cast<size_t>(n) : 0);
            // A link such as "socket:[12345]" is 14 characters long: 8 go to the prefix and 1 to
            // the closing bracket, so substr(8, 5) leaves "12345".
            if (link.rfind("socket:[", 0) == 0)
                inodes.insert(link.substr(8, link.size() - 9));
        }
        closedir(dir);
    }
    return inodes;
}

// True when this process holds an established TCP connection to that IPv4 address on port 389.
bool ConnectedToLdapAt(const std::string& address)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Text that is not a dotted IPv4 address counts as not connected, so a host name here would
    // make a wait for a connection run until its limit.
    if (std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4)
        return false;
    char remote[32];
    std::snprintf(remote, sizeof remote, "%02X%02X%02X%02X:0185", d, c, b, a);
    // The table lists connections of other processes too, so a row counts only if its inode
    // belongs to one of this process's descriptors. A socket opened after this snapshot is missed
    // now and found by the caller's next poll.
    const std::set<std::string> own = OwnSocketInodes();
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    // The first line holds the column headings.
    std::getline(tcp, line);
    while (std::getline(tcp, line))
    {
        std::istringstream fields(line);
        std::string slot, local, rem, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> rem >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (rem == remote && state == "01" && own.count(inode))
            return true;
    }
    return false;
}

// Waits until the condition holds, for at most the given time; true when it held.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit)
{
    // The steady clock keeps the limit right if the system time is changed. The condition is
    // tested before the deadline in each round, so one that already holds returns without
    // sleeping, and one that becomes true during the last sleep still counts.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The result follows the order of the names given and keeps repeats, so {"Staff", "Staff"} gives
// the same DN twice. A name that is not in the fixture adds nothing, so callers that take element
// [0] must pass a known one.
std::vector<wxString> UnitDNs(std::initializer_list<const char*> names)
{
    std::vector<wxString> dns;
    for (const char* name : names)
        for (const Unit& unit : kUnits)
            if (std::string(unit.name) == name)
                dns.push_back(wxString::FromUTF8(unit.distinguishedName));
    return dns;
}
}

// Base for the other fixtures: runs queries with the administrator's credentials, in UTC unless a
// test sets another zone.
class AccountQuery : public ::testing::Test
{
protected:
    // The scope is set on every call, so a context used for a unit query before does not carry its
    // narrower scope into this one. The server chosen here is the one the first search reads, and
    // so the source of the DNs and the logon texts.
    bool CollectDomain(AccountQueryContext& context, const char* server = "TQB_DC1")
    {
        context.m_bSubtree = 1;
        return CollectDomainAccounts(context, m_unavailable, Peer("TQB_DOMAIN_DNS"), {Peer(server), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")});
    }
    // Scope 0 limits the answer to accounts directly under a unit. A test that needs the subtree
    // of a unit has to call CollectOUAccounts itself, since setting the scope beforehand would be
    // undone here.
    bool CollectUnits(AccountQueryContext& context, const std::vector<wxString>& units)
    {
        context.m_bSubtree = 0;
        return CollectOUAccounts(context, m_unavailable, units, Peer("TQB_DOMAIN_DNS"), {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")});
    }

    // Without a fixed zone, the literal dates in the tests would hold only on machines that run in
    // UTC.
    ScopedTimeZone m_utc{"UTC"};
    // Starts with an entry on purpose: a later check that the list is empty then proves that the
    // query cleared it, not merely that it added nothing.
    std::vector<wxString> m_unavailable{"left over"};
};

/// DC2 taken away for the test by one command and always brought back, failed or not, by the first
/// of the others that succeeds.
class AccountQueryWithDc2Away : public AccountQuery
{
protected:
    // Keeps the command pointers without copying the text, so they must outlive the test, as
    // string literals do. The order of bringBack is the order in which the commands are tried.
    AccountQueryWithDc2Away(const char* takeAway, std::vector<const char*> bringBack)
        : m_takeAway(takeAway), m_bringBack(std::move(bringBack))
    {
    }
    // Without the control command nothing is taken away and SetUp returns quietly; the
    // TQB_REQUIRE_PEER at the start of the test body then deals with the missing setting.
    void SetUp() override
    {
        if (PeerValue("TQB_SAMBA_CTL").empty())
            return;
        // Set before the command runs, so that TearDown brings DC2 back even when taking it away
        // failed halfway. TearDown still runs after a fatal failure in SetUp.
        m_bAway = true;
        ASSERT_EQ(SambaCtl(m_takeAway), 0);
    }
    void TearDown() override
    {
        if (!m_bAway)
            return;
        bool bBack = false;
        // Once one command succeeds the rest are passed over. After a pause, "resume-dc2" is
        // normally enough; if the test stopped DC2 and resuming fails, "start-dc2" is tried next.
        for (const char* command : m_bringBack)
            if (!bBack)
                bBack = SambaCtl(command) == 0;
        EXPECT_TRUE(bBack) << "DC2 was not brought back after " << m_takeAway;
    }

private:
    const char* m_takeAway;
    std::vector<const char*> m_bringBack;
    bool m_bAway = false;
};

/// DC2 stopped.
class AccountQueryWithoutDc2 : public AccountQueryWithDc2Away
{
protected:
    AccountQueryWithoutDc2() : AccountQueryWithDc2Away("stop-dc2", {"start-dc2"}) {}
};

/// DC2 frozen: it takes connections and answers nothing, as a controller that hangs. Thawed, or
/// started again when a test stopped it.
class AccountQueryWithDc2Paused : public AccountQueryWithDc2Away
{
protected:
    AccountQueryWithDc2Paused() : AccountQueryWithDc2Away("pause-dc2", {"resume-dc2", "start-dc2"}) {}

    /// Runs the domain query on a thread of its own and waits until it waits on DC2 alone: DC2
    /// connected, and no connection to DC1 left open, so DC1's search is over (the controller
    /// listing closes its DC1 connection before DC2 is asked, the first search right after its rows).
    std::future<bool> StartQueryWaitingOnDc2(AccountQueryContext& context)
    {
        // launch::async is needed: a deferred call would not start until get(), and the wait below
        // would run out. The thread writes to the context and to m_unavailable, so the caller must
        // keep both alive and read neither before the future is ready.
        auto query = std::async(std::launch::async, [this, &context] { return CollectDomain(context); });
        // Both halves of the condition matter. Before the query starts there is no connection to
        // DC1 either, so only the open connection to DC2 shows that it got that far. The check is
        // not fatal because the function has to return the future even after a time-out.
        EXPECT_TRUE(WaitFor(
            [] { return ConnectedToLdapAt(PeerValue("TQB_DC2_ADDR")) && !ConnectedToLdapAt(PeerValue("TQB_DC1_ADDR")); },
            std::chrono::seconds(60)));
        return query;
    }
};

/// A user of the domain who cannot see the controllers' accounts, so that listing them finds none.
class AccountQueryWithoutControllerListing : public AccountQuery
{
protected:
    void SetUp() override
    {
        if (PeerValue("TQB_SAMBA_CTL").empty())
            return;
        // The process id keeps test runs on the same domain apart; process 4321 uses
        // "tqbnodc4321". A non-empty name also tells TearDown that there is a user to delete, so
        // it is set before the command that may fail.
        m_strUser = "tqbnodc" + std::to_string(getpid());
        // The command is a child of this process and inherits the variable, so the password does
        // not have to be among its arguments.
        ASSERT_EQ(setenv("TQB_NEW_USER_PASSWORD", kPassword, 1), 0);
        ASSERT_EQ(SambaCtl("hide-controllers-from " + m_strUser), 0);
    }
    void TearDown() override
    {
        if (!m_strUser.empty())
        {
            EXPECT_EQ(SambaCtl("delete-user " + m_strUser), 0);
        }
    }
    wxString User() const { return Peer("TQB_DOMAIN_NETBIOS") + "\\" + wxString::FromUTF8(m_strUser.c_str()); }

    static constexpr const char* kPassword = "Hidden-Dc-View-2026!";
    std::string m_strUser;
};

// Runs the query once from each controller. Where a real logon exists, the time must come out the
// same both times, while the text has to follow the controller that was searched first.
TEST_F(AccountQuery, DomainQueryTakesTheLatestLogonOverBothControllersWhicheverIsSearchedFirst)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    for (const char* server : {"TQB_DC1", "TQB_DC2"})
    {
        SCOPED_TRACE(server);
        AccountQueryContext context;
        ASSERT_TRUE(CollectDomain(context, server));
        EXPECT_TRUE(m_unavailable.empty());
        const auto records = BySamAccountName(context);
        for (const Account& a : kAccounts)
        {
            if (!IsListed(a))
                continue;
            SCOPED_TRACE(a.samAccountName);
            const auto it = records.find(a.samAccountName);
            ASSERT_NE(it, records.end());
            // The fixture values of the controller this round is bound to; they decide the text,
            // and also the time when neither controller knows a logon.
            const LastLogon& first = std::string(server) == "TQB_DC1" ? a.dc1 : a.dc2;
            EXPECT_EQ(Fields(it->second.lastLogonTime), ExpectedLastLogon(a, first));
            EXPECT_EQ(S(it->second.lastLogonText), ExpectedLastLogonText(first));
        }
    }
}

TEST_F(AccountQuery, RecordsCarryTheFixtureTextsAndTrustAccountsAreNeverListed)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    AccountQueryContext context;
    ASSERT_TRUE(CollectDomain(context));
    const auto records = BySamAccountName(context);
    for (const Account& a : kAccounts)
    {
        SCOPED_TRACE(a.samAccountName);
        const auto it = records.find(a.samAccountName);
        if (!IsListed(a))
        {
            // Accounts that must stay out are looked up as well, so one that slips into the answer
            // fails here rather than going unnoticed.
            EXPECT_EQ(it, records.end());
            continue;
        }
        ASSERT_NE(it, records.end());
        const CSelDomainUsersInfo& r = it->second;
        EXPECT_EQ(S(r.name), a.name);
        EXPECT_EQ(S(r.distinguishedName), a.distinguishedName);
        EXPECT_EQ(S(r.mail), a.mail);
        EXPECT_EQ(S(r.accountType), a.samAccountType == kComputerAccountType ? "computer" : "user");
        EXPECT_EQ(S(r.accountStatus), (a.userAccountControl & 2) ? "Disable" : "Enable");
        // Zero and kNeverExpires both mean that there is no expiry date and give "None"; any other
        // value goes through the date formatter.
        EXPECT_EQ(S(r.accountExpiresText),
                  a.accountExpires == 0 || a.accountExpires == kNeverExpires
                      ? "None"
                      : S(FormatAccountDateText(CDateTime::FromDirectoryTicks(a.accountExpires))));
        // The expected date is parsed from the fixture text by the same class the query's dates
        // use, so this checks that the value arrives unchanged. Exact output for a known input is
        // pinned by the literals in the time zone test.
        const CDateTime created = CDateTime::FromGeneralizedTime(a.whenCreated);
        EXPECT_EQ(Fields(r.whenCreatedTime), Fields(created));
        EXPECT_EQ(S(r.whenCreatedText), S(created.FormatVariantText()));
        // The fixture offers no value to compare the change time with, so the test asks only that
        // one was read.
        EXPECT_TRUE(r.whenChangedTime.IsValid());
        EXPECT_FALSE(r.whenChangedText.empty());
        EXPECT_TRUE(r.lastKnownParent.empty());
        // The main program does not ask for these.
        EXPECT_TRUE(r.objectClass.empty());
        EXPECT_TRUE(r.objectGUID.empty());
    }
    // Written out as literals, so these two do not depend on the helpers and conditions used to
    // build the expectations in the loop.
    EXPECT_EQ(S(records.at("WS-OLD01$").accountStatus), "Disable");
    EXPECT_EQ(S(records.at("grace.green").accountExpiresText), "06/30/2027,00:00:00");
    for (const char* builtIn : kBuiltInAccounts)
        EXPECT_EQ(records.count(builtIn), 1u) << builtIn;
}

// Checks that directory times in UTC come out as local time, both in the date and in the text made
// from it.
TEST_F(AccountQuery, CreationTimeIsShiftedByTheMachinesBias)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // Replaces the fixture's UTC until the end of the test body. It is destroyed before the
    // fixture's own zone object, so the two are undone in reverse order.
    ScopedTimeZone india("Asia/Kolkata");
    AccountQueryContext context;
    ASSERT_TRUE(CollectDomain(context));
    const auto records = BySamAccountName(context);
    // The literals below are right only for this creation time: 10:00 UTC plus 5 hours 30 minutes
    // is 15:30. If the fixture changes, the test stops here with a clear cause.
    ASSERT_STREQ(FindAccount("LAB-PC04$")->whenCreated, "20240115100000.0Z");
    EXPECT_EQ(Fields(records.at("LAB-PC04$").whenCreatedTime), "2024-01-15 15:30:00");
    EXPECT_EQ(S(records.at("LAB-PC04$").whenCreatedText), "1/15/2024 3:30:00 PM");
    // 2026-03-05 14:30 UTC on DC2.
    EXPECT_EQ(Fields(records.at("alice.archer").lastLogonTime), "2026-03-05 20:00:00");
}

TEST_F(AccountQuery, SchedulerVariantFillsObjectClassAndTheGuidTheDirectoryKnows)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    AccountQueryContext context(AccountQueryProgram::Scheduler);
    ASSERT_TRUE(CollectDomain(context));
    EXPECT_TRUE(m_unavailable.empty());
    const auto records = BySamAccountName(context);
    LdapAdmin admin(PeerValue("TQB_DC1"));
    ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
    for (const char* sam : {"alice.archer", "WS-NEW02$", "joerg.jaeger"})
    {
        SCOPED_TRACE(sam);
        const CSelDomainUsersInfo& r = records.at(sam);
        // The expected class is told from the name: in this sample the computer's name ends in "$"
        // and the users' names do not.
        EXPECT_EQ(S(r.objectClass), std::string(sam).back() == '$' ? "computer" : "user");
        // 38 characters are the 36 of the GUID and one enclosing character at each end, which
        // Mid(1, 36) cuts off below.
        ASSERT_EQ(r.objectGUID.length(), 38u);
        EXPECT_EQ(r.objectGUID, r.objectGUID.Upper());
        // The directory finds the object by that GUID only when its byte order is right.
        const std::string guidDN = "<GUID=" + S(r.objectGUID.Mid(1, 36)) + ">";
        EXPECT_EQ(admin.Read(guidDN, "sAMAccountName"), std::vector<std::string>{sam});
        // The merge is the same as the main program's.
        EXPECT_EQ(Fields(r.lastLogonTime), ExpectedLastLogon(*FindAccount(sam), FindAccount(sam)->dc1));
    }
}

TEST_F(AccountQuery, UnitQueryListsOnlyTheAccountsDirectlyUnderEachUnitInTheirOrder)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    AccountQueryContext context;
    // "Sales/East" needs its "/" escaped in the path; a unit that does not exist is passed over.
    ASSERT_TRUE(CollectUnits(context, {UnitDNs({"Sales/East"})[0], "OU=Nowhere," + Peer("TQB_DOMAIN_BASE_DN"),
                                       UnitDNs({"Staff"})[0], UnitDNs({"Archive"})[0]}));
    EXPECT_TRUE(m_unavailable.empty());
    std::vector<std::string> names = SamAccountNames(context);
    ASSERT_EQ(names.size(), 4u);
    // The order of accounts within a unit is not fixed, so the first three, all from "Sales/East",
    // are sorted before comparing. "dave.dunn" from "Staff" is left in fourth place, which proves
    // that units are answered in the order given. Capitals sort before small letters, hence
    // "SALES-PC05$" first.
    std::sort(names.begin(), names.begin() + 3);
    EXPECT_EQ(names, (std::vector<std::string>{"SALES-PC05$", "grace.green", "joerg.jaeger", "dave.dunn"}));
    const auto records = BySamAccountName(context);
    for (const char* sam : {"grace.green", "joerg.jaeger", "dave.dunn", "SALES-PC05$"})
        EXPECT_EQ(Fields(records.at(sam).lastLogonTime), ExpectedLastLogon(*FindAccount(sam), FindAccount(sam)->dc1))
            << sam;
}

TEST_F(AccountQuery, UnitsThatAreNotThereAreNamedOnceAndAnEmptyUnitIsAPlainEmptyAnswer)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const std::string base = PeerValue("TQB_DOMAIN_BASE_DN");
    const std::string empty = "OU=TqbEmpty" + std::to_string(getpid()) + "," + base;
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // Clears what an earlier run with the same process id may have left. The result is ignored,
    // because normally there is nothing to delete.
    admin.DeleteTree(empty);
    ASSERT_TRUE(admin.Add(empty, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    const wxString gone = "OU=Gone," + Peer("TQB_DOMAIN_BASE_DN");
    const wxString renamed = "OU=Renamed Away," + Peer("TQB_DOMAIN_BASE_DN");
    // A row gives the units asked for, the number of accounts, the units reported missing and
    // whether no unit was found at all. Both the second and the third row give no accounts; only
    // the missing units tell them apart. In the first row, "gone" and its upper-case copy are
    // reported once, in the spelling that came first.
    const struct
    {
        const char* name;
        std::vector<wxString> units;
        size_t nAccounts;
        std::vector<std::string> missing;
        bool bNoUnitFound;
    } cases[] = {
        {"one gone among units that are there, given twice in other letter case",
         {UnitDNs({"Sales/East"})[0], gone, wxString(gone).Upper()},
         3,
         {"OU=Gone,DC=quellbrook,DC=test"},
         false},
        {"every unit gone", {renamed, gone}, 0, {"OU=Renamed Away,DC=quellbrook,DC=test", "OU=Gone,DC=quellbrook,DC=test"}, true},
        {"a unit that is there and empty", {wxString::FromUTF8(empty.c_str())}, 0, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AccountQueryContext context;
        // Units that do not exist do not fail the query; it succeeds and names them in
        // m_missingUnits.
        ASSERT_TRUE(CollectUnits(context, c.units)) << S(context.m_strError);
        EXPECT_TRUE(m_unavailable.empty());
        EXPECT_EQ(context.m_accounts.size(), c.nAccounts);
        std::vector<std::string> missing;
        for (const wxString& unit : context.m_missingUnits)
            missing.push_back(S(unit));
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(FoundNoUnit(context), c.bNoUnitFound);
    }
    // The next query starts with nothing named.
    AccountQueryContext context;
    // Fills the list of missing units first, so that the domain query on the same context has
    // something to clear.
    ASSERT_TRUE(CollectUnits(context, {gone}));
    ASSERT_TRUE(CollectDomain(context));
    EXPECT_TRUE(context.m_missingUnits.empty());
    EXPECT_FALSE(FoundNoUnit(context));
    EXPECT_TRUE(admin.DeleteTree(empty)) << admin.LastError();
}

// An account the answer holds twice is one account: one row, one action.
TEST_F(AccountQuery, UnitGivenTwiceGivesOneRecordThatTakesTheLatestLogon)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    AccountQueryContext context;
    // The same unit is searched twice, so its one account is found twice and must be reduced to
    // one record.
    ASSERT_TRUE(CollectUnits(context, UnitDNs({"Staff", "Staff"})));
    ASSERT_EQ(SamAccountNames(context), (std::vector<std::string>{"dave.dunn"}));
    // DC1 knows no real logon for this account, so the value has to come from DC2. It shows that
    // the record left after removing the duplicate still takes part in the merge.
    for (const CSelDomainUsersInfo& r : context.m_accounts)
        EXPECT_EQ(Fields(r.lastLogonTime), Ticks(FindAccount("dave.dunn")->dc2.value));
}

/// A unit of the test's own on both controllers (DC2 does not replicate, so DC1's entries are
/// copied to it with their GUIDs): an account directly in it, one in a unit below it and one
/// outside it, the last two with a later logon on DC2 only.
class AccountQueryOwnUnit : public AccountQuery
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
        const std::string base = PeerValue("TQB_DOMAIN_BASE_DN");
        m_unit = "OU=TqbPass" + std::to_string(getpid()) + "," + base;
        m_outside = "OU=TqbPassOut" + std::to_string(getpid()) + "," + base;
        const std::string tag = std::to_string(getpid());
        // Parents come before their children, because an entry can be added only under one that
        // exists. An empty second value marks a unit, a filled one a user's sAMAccountName. The
        // logons set below refer to positions 4 and 5, "Deep" and "Out", so a reordering must
        // change those indexes too.
        m_entries = {{m_unit, ""}, {"OU=Below," + m_unit, ""}, {m_outside, ""},
                     {"CN=Top" + tag + "," + m_unit, "ptop" + tag},
                     {"CN=Deep" + tag + ",OU=Below," + m_unit, "pdeep" + tag},
                     {"CN=Out" + tag + "," + m_outside, "pout" + tag}};
        // Both controllers are cleared of leftovers, because a deletion on one does not reach the
        // other. Results are ignored, as the units are normally absent.
        for (const char* server : {"TQB_DC1", "TQB_DC2"})
        {
            LdapAdmin admin(PeerValue(server));
            ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
            for (const char* unit : {"OU=Below,", ""})
                admin.DeleteTree(unit + m_unit);
            admin.DeleteTree(m_outside);
        }
        LdapAdmin admin(PeerValue("TQB_DC1"));
        std::vector<std::string> dns;
        for (const auto& [dn, sam] : m_entries)
        {
            ASSERT_TRUE(sam.empty() ? admin.Add(dn, {{"objectClass", {"organizationalUnit"}}})
                                    : admin.Add(dn, {{"objectClass", {"user"}}, {"sAMAccountName", {sam}}}))
                << dn << ": " << admin.LastError();
            dns.push_back(dn);
        }
        // From here on TearDown has entries to delete, even if copying them or setting the logons
        // fails.
        m_bMade = true;
        ASSERT_TRUE(dc2copies::CopyToDc2(dns));
        // These logons exist on DC2 alone, so a record can show them only if the query went on to
        // ask DC2.
        ASSERT_TRUE(
            dc2copies::SetLastLogons("dc2", {{m_entries[4].first, kDeepLogon}, {m_entries[5].first, kDeepLogon}}));
    }
    void TearDown() override
    {
        if (!m_bMade)
            return;
        for (const char* server : {"TQB_DC1", "TQB_DC2"})
        {
            LdapAdmin admin(PeerValue(server));
            EXPECT_TRUE(admin.DeleteTree(m_unit)) << admin.LastError();
            EXPECT_TRUE(admin.DeleteTree(m_outside)) << admin.LastError();
        }
    }

    // The same tick value as kDc2Logon further down; in UTC it prints as 2026-07-31 19:33:20.
    static constexpr std::int64_t kDeepLogon = 134300000000000000;
    std::string m_unit, m_outside;
    std::vector<std::pair<std::string, std::string>> m_entries;
    bool m_bMade = false;
};

// Runs the unit query once with the subtree and once without. If the pass over the other
// controllers used a scope narrower than the first search, the account in "Below" would stay
// without its DC2 logon.
TEST_F(AccountQueryOwnUnit, TheLastLogonPassAsksTheUnitsInTheFirstSearchsScope)
{
    const std::string tag = std::to_string(getpid());
    const struct
    {
        unsigned char bSubtree;
        std::map<std::string, std::string> expected; ///< sAMAccountName to last logon
    } cases[] = {
        // The whole subtree: the account below the unit takes DC2's later logon.
        {1, {{"ptop" + tag, "invalid"}, {"pdeep" + tag, Ticks(kDeepLogon)}}},
        // Directly under it: only the account there, never logged on.
        {0, {{"ptop" + tag, "invalid"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.bSubtree));
        AccountQueryContext context;
        // Set by hand and passed to CollectOUAccounts directly, because CollectUnits would reset
        // it to 0.
        context.m_bSubtree = c.bSubtree;
        ASSERT_TRUE(CollectOUAccounts(context, m_unavailable, {wxString::FromUTF8(m_unit.c_str())},
                                      Peer("TQB_DOMAIN_DNS"),
                                      {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}));
        EXPECT_TRUE(m_unavailable.empty());
        std::map<std::string, std::string> found;
        for (const CSelDomainUsersInfo& record : context.m_accounts)
            found[S(record.sAMAccountName)] = Fields(record.lastLogonTime);
        // Comparing the whole map also proves that the account outside the unit was not picked up,
        // although it has the same DC2 logon as the one below the unit.
        EXPECT_EQ(found, c.expected);
    }
}

/// Two users of a unit of the test's own, on both controllers with the same GUIDs, then moved on DC1
/// alone into a second unit (DC2 does not replicate, so it keeps them at their old DN until the
/// units go). "recent" logged on at DC2 only; "split" at DC2, then later at DC1.
class AccountQueryMovedOnDc1 : public AccountQuery
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
        const std::string tag = std::to_string(getpid());
        const std::string base = PeerValue("TQB_DOMAIN_BASE_DN");
        m_from = "OU=TqbMoveFrom" + tag + "," + base;
        m_to = "OU=TqbMoveTo" + tag + "," + base;
        m_recent = "mvrecent" + tag;
        m_split = "mvsplit" + tag;
        for (const char* server : {"TQB_DC1", "TQB_DC2"})
        {
            LdapAdmin admin(PeerValue(server));
            ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
            admin.DeleteTree(m_from);
            admin.DeleteTree(m_to);
        }
        LdapAdmin admin(PeerValue("TQB_DC1"));
        for (const std::string& unit : {m_from, m_to})
            ASSERT_TRUE(admin.Add(unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        // Set once both units exist, so that TearDown removes them whichever later step fails.
        m_bMade = true;
        for (const std::string& sam : {m_recent, m_split})
            ASSERT_TRUE(admin.Add(From(sam), {{"objectClass", {"user"}}, {"sAMAccountName", {sam}}}))
                << admin.LastError();
        // Copying has to come before the move: DC2 gets the users at their old DN, with the GUIDs
        // that DC1 gave them.
        ASSERT_TRUE(dc2copies::CopyToDc2({m_from, m_to, From(m_recent), From(m_split)}));
        ASSERT_TRUE(dc2copies::SetLastLogons("dc2", {{From(m_recent), kDc2Logon}, {From(m_split), kDc2Logon}}));
        // Moves them on DC1 alone. Afterwards the same user is reached by To() on DC1 and by
        // From() on DC2, which is why the logon below is set on the new DN.
        for (const std::string& sam : {m_recent, m_split})
            ASSERT_TRUE(admin.Move(From(sam), m_to)) << admin.LastError();
        ASSERT_TRUE(dc2copies::SetLastLogons("dc1", {{To(m_split), kDc1Logon}}));
        // The move is DC1's alone.
        LdapAdmin dc2(PeerValue("TQB_DC2"));
        ASSERT_TRUE(dc2.Exists(From(m_recent)));
        // Checks the starting point of these tests: different DNs, same GUID. If the GUIDs
        // differed, a join by GUID could not match the two entries and the tests below would fail
        // for a reason of their own.
        ASSERT_EQ(dc2.Guid(From(m_recent)), admin.Guid(To(m_recent)));
    }
    void TearDown() override
    {
        if (!m_bMade)
            return;
        for (const char* server : {"TQB_DC1", "TQB_DC2"})
        {
            LdapAdmin admin(PeerValue(server));
            EXPECT_TRUE(admin.DeleteTree(m_from)) << server << ": " << admin.LastError();
            EXPECT_TRUE(admin.DeleteTree(m_to)) << server << ": " << admin.LastError();
        }
    }
    // The DN before the move, still valid on DC2.
    std::string From(const std::string& sam) const { return "CN=" + sam + "," + m_from; }
    // The DN after the move, valid on DC1.
    std::string To(const std::string& sam) const { return "CN=" + sam + "," + m_to; }

    /// The test users' records: DN and last logon, by sAMAccountName.
    std::map<std::string, std::pair<std::string, std::string>> Moved(const AccountQueryContext& context) const
    {
        // Keeps the two test users and drops the other accounts that a domain query returns, so
        // the result can be compared as a whole.
        std::map<std::string, std::pair<std::string, std::string>> found;
        for (const CSelDomainUsersInfo& r : context.m_accounts)
            if (r.sAMAccountName == wxString::FromUTF8(m_recent.c_str()) ||
                r.sAMAccountName == wxString::FromUTF8(m_split.c_str()))
                found[S(r.sAMAccountName)] = {S(r.distinguishedName), Fields(r.lastLogonTime)};
        return found;
    }

    static constexpr std::int64_t kDc2Logon = 134300000000000000; // 2026-07-31 19:33:20 UTC
    static constexpr std::int64_t kDc1Logon = 134310000000000000; // 2026-08-12 09:20:00 UTC
    std::string m_from, m_to, m_recent, m_split;
    bool m_bMade = false;
};

TEST_F(AccountQueryMovedOnDc1, EachControllersLogonIsJoinedByGuidAndTheDnIsTheBoundControllers)
{
    // "recent" has a logon on DC2 only and takes that one; "split" has one on each and takes
    // DC1's, which is later. The logons are the same in both tables. Only the DN differs, as it
    // comes from the controller the first search was bound to.
    const std::map<std::string, std::pair<std::string, std::string>> fromDc1 = {
        {m_recent, {To(m_recent), Ticks(kDc2Logon)}}, {m_split, {To(m_split), Ticks(kDc1Logon)}}};
    const std::map<std::string, std::pair<std::string, std::string>> fromDc2 = {
        {m_recent, {From(m_recent), Ticks(kDc2Logon)}}, {m_split, {From(m_split), Ticks(kDc1Logon)}}};
    for (const AccountQueryProgram program : {AccountQueryProgram::Main, AccountQueryProgram::Scheduler})
    {
        SCOPED_TRACE(program == AccountQueryProgram::Main ? "main" : "scheduler");
        AccountQueryContext domain(program);
        ASSERT_TRUE(CollectDomain(domain));
        EXPECT_TRUE(m_unavailable.empty());
        EXPECT_EQ(Moved(domain), fromDc1);

        // The unit it was moved into, where DC2 does not hold it yet.
        AccountQueryContext units(program);
        // DC2 holds this unit too, but without the users. A search of the unit there finds neither
        // of them, so DC2's logon for "recent" can arrive only if the account is found some other
        // way than by its place.
        ASSERT_TRUE(CollectUnits(units, {wxString::FromUTF8(m_to.c_str())}));
        EXPECT_TRUE(m_unavailable.empty());
        EXPECT_EQ(Moved(units), fromDc1);

        AccountQueryContext fromTheOther(program);
        // Bound to DC2, the records keep the old DNs, yet "split" must still take the later logon
        // that DC1 holds at the new one.
        ASSERT_TRUE(CollectDomain(fromTheOther, "TQB_DC2"));
        EXPECT_EQ(Moved(fromTheOther), fromDc2);
    }
}

TEST_F(AccountQueryMovedOnDc1, OneControllerAskedAloneJoinsByGuidToo)
{
    AccountQueryContext context;
    ASSERT_TRUE(CollectUnits(context, {wxString::FromUTF8(m_to.c_str())}));
    // What the pass took from DC2 forgotten, so that DC2 asked alone must give it again.
    for (CSelDomainUsersInfo& r : context.m_accounts)
        if (r.sAMAccountName == wxString::FromUTF8(m_recent.c_str()))
            r.lastLogonTime = CDateTime();
    EXPECT_EQ(QueryLastLogonOnDC(context, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), Peer("TQB_DC2")), S_OK);
    // "recent" gets its logon back from DC2. "split" keeps DC1's, since DC2's answer of 2026-07-31
    // is older than the 2026-08-12 already in the record: asking one controller may raise a time
    // but not lower it.
    EXPECT_EQ(Moved(context), (std::map<std::string, std::pair<std::string, std::string>>{
                                  {m_recent, {To(m_recent), Ticks(kDc2Logon)}},
                                  {m_split, {To(m_split), Ticks(kDc1Logon)}}}));
}

TEST_F(AccountQuery, ControllersAreListedByNameWithTheirHostNames)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    std::vector<wxString> names, hosts;
    ASSERT_EQ(GetDomainControllers(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), names, hosts),
              S_OK);
    std::map<std::string, std::string> byName;
    // The two lists run in parallel, one host for each name, so equal lengths are required before
    // they are indexed together.
    ASSERT_EQ(names.size(), hosts.size());
    for (size_t i = 0; i < names.size(); ++i)
        byName[S(names[i])] = S(hosts[i].Lower());
    // The map makes the order of the listing irrelevant, and comparing it whole rules out further
    // controllers. Hosts are lower-cased first, as letter case means nothing in host names.
    EXPECT_EQ(byName, (std::map<std::string, std::string>{{kDc1Name, PeerValue("TQB_DC1")},
                                                          {kDc2Name, PeerValue("TQB_DC2")}}));
}

TEST_F(AccountQuery, BindFailuresFailTheQuery)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    {
        AccountQueryContext context;
        // A failed first bind fails the whole query, unlike a controller that cannot be reached
        // during the later pass. No accounts are returned, and the list of unavailable controllers
        // is still cleared.
        EXPECT_FALSE(CollectDomainAccounts(context, m_unavailable, "", {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), "wrong password"}));
        EXPECT_TRUE(context.m_accounts.empty());
        EXPECT_TRUE(m_unavailable.empty());
        const std::string expected = "The user name or password is incorrect.";
        // Compares only the start of the message, leaving room for details after it; the full text
        // is printed if the check fails.
        EXPECT_EQ(S(context.m_strError).substr(0, expected.size()), expected) << S(context.m_strError);
    }
    {
        AccountQueryContext context;
        // Names under .invalid are reserved and never resolve, so this fails on any network
        // without needing a real host that is down.
        EXPECT_FALSE(CollectOUAccounts(context, m_unavailable, UnitDNs({"Staff"}), "", {"nowhere.invalid", Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}));
    }
    AccountQueryContext context;
    // A negative HRESULT means failure. The same failure must also be left in m_hrController, with
    // no controller object kept.
    EXPECT_LT(QueryLastLogonOnDC(context, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), "nowhere.invalid"), 0);
    EXPECT_LT(context.m_hrController, 0);
    EXPECT_EQ(context.m_pController, nullptr);
}

// One controller being down does not fail the query: it is named in the list, and the records keep
// what the reachable controller knows.
TEST_F(AccountQueryWithoutDc2, StoppedControllerIsTheOnlyUnavailableOneAndTheOthersStillMerge)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    AccountQueryContext context;
    ASSERT_TRUE(CollectDomain(context));
    ASSERT_EQ(m_unavailable.size(), 1u);
    EXPECT_EQ(S(m_unavailable[0]), kDc2Name);
    const auto records = BySamAccountName(context);
    // Only what DC1 knows.
    EXPECT_EQ(Fields(records.at("alice.archer").lastLogonTime), Ticks(FindAccount("alice.archer")->dc1.value));
    EXPECT_EQ(Fields(records.at("bob.baker").lastLogonTime), Ticks(FindAccount("bob.baker")->dc1.value));
    // The two outcomes without a logon: DC1 stores a zero for dave.dunn, which becomes an invalid
    // date, and no value at all for grace.green, whose date stays at the zero date.
    EXPECT_EQ(Fields(records.at("dave.dunn").lastLogonTime), "invalid");
    EXPECT_EQ(Fields(records.at("grace.green").lastLogonTime), "1899-12-30 00:00:00");
}

// With no units there is nothing to merge, yet the controllers are still asked: DC2, which is
// down, would not be named otherwise.
TEST_F(AccountQueryWithoutDc2, EmptyUnitListStillAsksTheControllers)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    AccountQueryContext context;
    ASSERT_TRUE(CollectUnits(context, {}));
    EXPECT_TRUE(context.m_accounts.empty());
    ASSERT_EQ(m_unavailable.size(), 1u);
    EXPECT_EQ(S(m_unavailable[0]), kDc2Name);
}

TEST_F(AccountQueryWithoutDc2, StopSetBeforeTheQueryReturnsAtOnceWithNothingAndAsksNoController)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    // DC2 is down, so a controller asked would be named.
    std::atomic<bool> stop{true};
    AccountQueryContext domain;
    domain.m_stop = StopToken(stop);
    // A stop is not an error, so the query returns true with an empty answer. The entry the list
    // started with must be gone as well.
    ASSERT_TRUE(CollectDomain(domain));
    EXPECT_TRUE(domain.m_accounts.empty());
    EXPECT_TRUE(m_unavailable.empty());

    AccountQueryContext units;
    units.m_stop = StopToken(stop);
    ASSERT_TRUE(CollectUnits(units, UnitDNs({"Staff", "Sales/East"})));
    EXPECT_TRUE(units.m_accounts.empty());
    EXPECT_TRUE(m_unavailable.empty());
}

TEST_F(AccountQuery, SearchSentAfterAStopEndsAsStoppedNotFailed)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    std::atomic<bool> stop{false};
    std::unique_ptr<AdsObject> domain;
    // The object is opened while the flag is still false, so the bind succeeds. It holds a token
    // for the same flag, through which the stop set later reaches the open connection.
    ASSERT_EQ(ADsOpenObject(BuildAdsPath(Peer("TQB_DC1"), Peer("TQB_DOMAIN_BASE_DN")), Peer("TQB_ADMIN_USER"),
                            Peer("TQB_ADMIN_PASSWORD"), ADS_SECURE_AUTHENTICATION, domain,
                            StopToken(stop)),
              S_OK);
    // The stop refuses the request on the connection itself, which reads as a server gone; the
    // search must still end as a stop.
    stop = true;
    AccountQueryContext context;
    // The context watches the same flag as the connection, so the search has the stop at hand when
    // its request is refused.
    context.m_stop = StopToken(stop);
    EXPECT_TRUE(SearchAccounts(*domain, context)) << S(context.m_strError);
    EXPECT_TRUE(context.m_strError.empty()) << S(context.m_strError);
    EXPECT_TRUE(context.m_accounts.empty());
}

// Only a unit that does not exist is passed over. The doubled comma makes this DN malformed, which
// is a different error and ends the query.
TEST_F(AccountQuery, UnitThatFailsForAnotherReasonThanNotExistingFailsTheQueryNamingIt)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // Before the fault: Staff is read, then the malformed unit stops the query.
    const wxString strBad = "OU=Bad,,DC=quellbrook,DC=test";
    AccountQueryContext context;
    EXPECT_FALSE(CollectUnits(context, {UnitDNs({"Staff"})[0], strBad, UnitDNs({"Archive"})[0]}));
    // What was read before the failing unit stays in the context, so a caller that gets false may
    // still find accounts there and must not take them for a full answer.
    EXPECT_EQ(SamAccountNames(context), std::vector<std::string>{"dave.dunn"});
    // The message starts with the unit as it was given, then the reason, so that one bad unit in a
    // long list can be found.
    const std::string expected = "OU=Bad,,DC=quellbrook,DC=test: An invalid dn syntax has been specified.";
    EXPECT_EQ(S(context.m_strError).substr(0, expected.size()), expected) << S(context.m_strError);

    // A later query on the same context starts without the old reason.
    ASSERT_TRUE(CollectUnits(context, UnitDNs({"Archive"})));
    EXPECT_TRUE(context.m_strError.empty());
}

TEST_F(AccountQueryWithDc2Paused, Dc2StoppedWhileTheQueryWaitsOnItIsNamedUnavailableAndTheRestMerged)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    AccountQueryContext context;
    auto query = StartQueryWaitingOnDc2(context);
    // Stopping the frozen controller breaks the connection the query is waiting on, so the query
    // can go on without an answer from DC2.
    ASSERT_EQ(SambaCtl("stop-dc2"), 0);
    // Waits with a limit first, because get() has none. Once the future is ready, the context and
    // m_unavailable can be read without racing the query's thread.
    ASSERT_EQ(query.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_TRUE(query.get());
    ASSERT_EQ(m_unavailable.size(), 1u);
    EXPECT_EQ(S(m_unavailable[0]), kDc2Name);
    const auto records = BySamAccountName(context);
    // For the accounts checked here, the records hold DC1's values alone: the controller that died
    // during its turn added nothing and damaged nothing already read.
    EXPECT_EQ(Fields(records.at("alice.archer").lastLogonTime), Ticks(FindAccount("alice.archer")->dc1.value));
    EXPECT_EQ(Fields(records.at("bob.baker").lastLogonTime), Ticks(FindAccount("bob.baker")->dc1.value));
    EXPECT_EQ(Fields(records.at("dave.dunn").lastLogonTime), "invalid");
}

TEST_F(AccountQueryWithDc2Paused, StopWhileTheQueryWaitsOnAControllerEndsItAtOnce)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    std::atomic<bool> stop{false};
    AccountQueryContext context;
    // The token has to be in place before the query starts. The flag is declared ahead of the
    // context and the future, so it outlives both.
    context.m_stop = StopToken(stop);
    auto query = StartQueryWaitingOnDc2(context);
    // Read just before the flag is set, so the measured time covers the whole way from the stop to
    // the query's return.
    const auto stopped = std::chrono::steady_clock::now();
    stop = true;
    // Well inside the connection's own time-out (15 s), which is what a stop that goes unheard waits.
    ASSERT_EQ(query.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    // Goes into the test report, so that a slow rise in the time to stop shows before it reaches
    // the 3-second limit.
    RecordProperty("SecondsFromStopToReturn", std::to_string(dSeconds));
    EXPECT_TRUE(query.get());
    // A controller cut short by a stop was not found unavailable.
    EXPECT_TRUE(m_unavailable.empty());
}

// Failing to list the controllers does not fail the query. It leaves one explanatory entry in the
// list instead of a controller's name.
TEST_F(AccountQueryWithoutControllerListing, ControllersThatCannotBeListedGiveOneEntrySayingSo)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    const std::vector<std::string> expected{"Domain controllers could not be listed: no domain controller was found"};
    AccountQueryContext domain;
    // Calls the query directly because CollectDomain would log on as the administrator, who can
    // see the controllers.
    ASSERT_TRUE(CollectDomainAccounts(domain, m_unavailable, "", {Peer("TQB_DC1"), User(), kPassword}));
    std::vector<std::string> unavailable;
    for (const wxString& entry : m_unavailable)
        unavailable.push_back(S(entry));
    EXPECT_EQ(unavailable, expected);
    // No pass ran: only what DC1's first search read.
    const auto records = BySamAccountName(domain);
    // alice.archer has a later logon on DC2, so finding DC1's value here shows that DC2 was not
    // merged.
    EXPECT_EQ(Fields(records.at("alice.archer").lastLogonTime), Ticks(FindAccount("alice.archer")->dc1.value));
    EXPECT_EQ(Fields(records.at("dave.dunn").lastLogonTime), "invalid");

    AccountQueryContext units;
    units.m_bSubtree = 0;
    ASSERT_TRUE(CollectOUAccounts(units, m_unavailable, UnitDNs({"Staff"}), "", {Peer("TQB_DC1"), User(), kPassword}));
    // The list still held the entry of the domain query when this one began. A single entry shows
    // that it was cleared first and not added to.
    ASSERT_EQ(m_unavailable.size(), 1u);
    EXPECT_EQ(S(m_unavailable[0]), expected[0]);
    EXPECT_EQ(SamAccountNames(units), std::vector<std::string>{"dave.dunn"});
}
