// The never-logged-on and real-last-logon reports against the Samba domain: an account is never
// logged on only when no controller holds a logon for it, DC2 stopped changes that and is named,
// and the periods of the real last logon over the latest value of both controllers.
#include "ReportSearchFixture.h"

#include "core/reports/NeverLoggedOnSearch.h"
#include "core/reports/RealLastLogonSearch.h"
#include "support/Dc2Copies.h"
#include "support/LdapAdmin.h"

using namespace DomainFixture;

namespace
{
bool NoLogon(const LastLogon& logon)
{
    return !logon.present || logon.value == 0;
}

/// The fixture's accounts an account search returns (trust accounts are left out), by whether
/// they have a logon on the controllers asked.
std::set<std::string> FixtureAccountsWithoutLogon(bool bAskDc2)
{
    std::set<std::string> names;
    for (const Account& account : kAccounts)
        if (account.samAccountType != kTrustAccountType && !(account.userAccountControl & 0x800) &&
            NoLogon(account.dc1) && (!bAskDc2 || NoLogon(account.dc2)))
            names.insert(account.samAccountName);
    return names;
}

std::set<std::string> FixtureNames(const std::set<std::string>& names)
{
    std::set<std::string> ours;
    for (const Account& account : kAccounts)
        if (names.count(account.samAccountName))
            ours.insert(account.samAccountName);
    return ours;
}
} // namespace

TEST_F(ReportSearchTest, NeverLoggedOnListsOnlyAccountsWithoutALogonOnEitherController)
{
    const AccountSearchResult result = SearchNeverLoggedOnAccounts(WholeDomain(), Hooks());
    EXPECT_EQ(result.m_message, AccountSearchResult::Message::None) << result.m_strMessage;
    const std::set<std::string> listed = FixtureNames(RowNames(m_rows));
    EXPECT_EQ(listed, FixtureAccountsWithoutLogon(true));
    // 0 on both, nothing on either, and 0 on one with nothing on the other are never logged on;
    // a logon on one controller only keeps an account out.
    for (const char* name : {"carol.clark", "LAB-PC04$", "erin.ellis", "idle.young", "IDLE-PC01$"})
        EXPECT_EQ(listed.count(name), 1u) << name;
    for (const char* name : {"dave.dunn", "grace.green", "henry.hill", "frank.foster", "idle.day29"})
        EXPECT_EQ(listed.count(name), 0u) << name;
    EXPECT_EQ(ByName(m_rows)["carol.clark"],
              (std::vector<std::string>{"carol.clark", "user", "CN=Carol Clark,CN=Users,DC=quellbrook,DC=test", "N/A",
                                        "Disable", "11/20/2020,09:30:00"}));
    // The count at the start, then the count of the rows at the end.
    ASSERT_GE(m_counts.size(), 2u);
    EXPECT_EQ(m_counts.front(), "");
    EXPECT_EQ(m_counts.back(), std::to_string(m_rows.size()));
    EXPECT_TRUE(result.m_unavailableDCs.empty());
    EXPECT_TRUE(NeverLoggedOnReportHeader(result, "QUELLBROOK", result.m_nRows).m_strWarning.empty());
}

/// A unit of the test's own on both controllers with two users, moved on DC1 alone into a second
/// unit of DC1's: "logged" logged on at DC2 only, "never" nowhere.
class ReportSearchMovedOnDc1 : public ReportSearchTest
{
protected:
    void SetUp() override
    {
        ReportSearchTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
        const std::string tag = std::to_string(getpid());
        m_unit = "OU=TqbReportMove" + tag + "," + DomainBaseDN();
        m_to = "OU=To," + m_unit;
        m_logged = "rmlogged" + tag;
        m_never = "rmnever" + tag;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
        admin.DeleteTree(m_unit);
        ASSERT_TRUE(admin.Add(m_unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        m_bMade = true;
        ASSERT_TRUE(admin.Add(m_to, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        for (const std::string& sam : {m_logged, m_never})
            ASSERT_TRUE(admin.Add(At(m_unit, sam), {{"objectClass", {"user"}}, {"sAMAccountName", {sam}}}))
                << admin.LastError();
        m_copies = std::make_unique<Dc2Copies>(std::vector<std::string>{m_unit, At(m_unit, m_logged), At(m_unit, m_never)});
        ASSERT_TRUE(m_copies->Made());
        ASSERT_TRUE(dc2copies::SetLastLogons("dc2", {{At(m_unit, m_logged), dc2copies::TicksDaysFromNow(-3)}}));
        for (const std::string& sam : {m_logged, m_never})
            ASSERT_TRUE(admin.Move(At(m_unit, sam), m_to)) << admin.LastError();
    }
    void TearDown() override
    {
        m_copies.reset();
        if (m_bMade)
        {
            LdapAdmin admin(PeerValue("TQB_DC1"));
            EXPECT_TRUE(admin.DeleteTree(m_unit)) << admin.LastError();
        }
        ReportSearchTest::TearDown();
    }
    static std::string At(const std::string& unit, const std::string& sam) { return "CN=" + sam + "," + unit; }

    std::string m_unit, m_to, m_logged, m_never;
    std::unique_ptr<Dc2Copies> m_copies;
    bool m_bMade = false;
};

TEST_F(ReportSearchMovedOnDc1, NeverLoggedOnTakesTheOtherControllersLogonOfAnAccountMovedOnOneOnly)
{
    AccountSearchInputs unit = WholeDomain();
    unit.m_strUnitText = "To";
    unit.m_unitNames = {"To"};
    unit.m_unitDNs = {wxString::FromUTF8(m_to.c_str())};
    const struct
    {
        const char* name;
        AccountSearchInputs inputs;
    } cases[] = {{"whole domain", WholeDomain()}, {"the unit moved into", unit}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_rows.clear();
        const AccountSearchResult result = SearchNeverLoggedOnAccounts(c.inputs, Hooks());
        EXPECT_EQ(result.m_message, AccountSearchResult::Message::None) << result.m_strMessage;
        EXPECT_TRUE(result.m_unavailableDCs.empty());
        std::set<std::string> ours;
        for (const std::string& name : RowNames(m_rows))
            if (name == m_logged || name == m_never)
                ours.insert(name);
        EXPECT_EQ(ours, std::set<std::string>{m_never});
        // Shown where the controller the domain is bound to holds it.
        EXPECT_EQ(ByName(m_rows)[m_never].at(2), At(m_to, m_never));
    }
}

using LogonReportsWithoutDc2 = WithoutDc2<ReportSearchTest>;

TEST_F(LogonReportsWithoutDc2, NeverLoggedOnTakesTheAccountsOnlyDc2SawAndNamesIt)
{
    const AccountSearchResult result = SearchNeverLoggedOnAccounts(WholeDomain(1), Hooks());
    ASSERT_EQ(result.m_unavailableDCs, std::vector<wxString>{kDc2Name});
    const std::set<std::string> listed = FixtureNames(RowNames(m_rows));
    for (const char* name : {"dave.dunn", "grace.green", "idle.day29", "carol.clark"})
        EXPECT_EQ(listed.count(name), 1u) << name;
    EXPECT_EQ(listed.count("LAB-PC04$"), 0u);
    EXPECT_EQ(NeverLoggedOnReportHeader(result, "QUELLBROOK", result.m_nRows).m_strWarning,
              "* Report may be Inaccurate because some following DCs were unavailable : DC2");
    EXPECT_EQ(UnavailableDCsLabel(result.m_unavailableDCs),
              "* Report may be Inaccurate because some following DCs were unavailable :DC2");
}

TEST_F(ReportSearchTest, RealLastLogonPeriodsOverTheLatestLogonOfBothControllers)
{
    CSelDomainUsersList cases;
    ASSERT_NO_FATAL_FAILURE(reportsearch::CollectIdleCases(cases));
    const CDateTime today = reportsearch::ReferenceDay();
    const std::set<std::string> all = {"idle.young", "idle.split", "idle.never", "idle.day30",
                                       "idle.day29", "idle.today", "idle.future", "IDLE-PC01$"};
    // The page's list: 0 "Last 1 Day", 1 "Last 7 Days", 3 "Last 30 Days", 4 "All Days", 5 "Custom".
    const struct
    {
        int period;
        int days;
        std::set<std::string> listed;
    } table[] = {
        {0, 0, {"idle.today"}},
        // idle.split's latest logon is DC2's, five days back; DC1's alone would be 31.
        {1, 0, {"idle.today", "idle.split"}},
        {5, 29, {"idle.today", "idle.split", "idle.day29"}},
        {3, 0, {"idle.today", "idle.split", "idle.day29", "idle.day30"}},
        {4, 0, all},
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE(c.period);
        const ReportPeriod period = PeriodAt(PeriodList::RealLastLogon, c.period, c.days);
        const bool bAllDays = period.m_kind == ReportPeriod::Kind::AllDays;
        const int nDays = period.m_nDays;
        std::vector<CReportRow> rows;
        (void)ListAccounts(cases, 0, today,
                           [&](const CSelDomainUsersInfo& record, const CDateTime& now, CReportRow& row) {
                               if (!LoggedOnWithin(record, bAllDays, nDays, now))
                                   return false;
                               row = RealLastLogonRow(record, now);
                               return true;
                           },
                           rows, {}, {});
        EXPECT_EQ(RowNames(rows), c.listed);
        if (bAllDays)
        {
            auto byName = ByName(rows);
            EXPECT_EQ(byName["idle.never"].at(3), "Never logon");
            EXPECT_EQ(byName["idle.never"].at(4), "Never logon");
            EXPECT_EQ(byName["idle.split"],
                      (std::vector<std::string>{"idle.split", "user", "CN=Idle Split,CN=Users,DC=quellbrook,DC=test",
                                                "06/10/2026,12:00:00", "5", "05/06/2026,12:00:00", "N/A"}));
        }
    }
}

TEST_F(ReportSearchTest, RealLastLogonSearchKeepsTheCustomDaysAsItsPeriod)
{
    AccountSearchInputs inputs = WholeDomain(2);
    inputs.m_strUnitText = "Sales/East";
    inputs.m_unitNames = {"Sales/East"};
    inputs.m_unitDNs = {"OU=Sales/East,DC=quellbrook,DC=test"};
    inputs.m_period = {ReportPeriod::Kind::AllDays, 0};
    AccountSearchResult result = SearchRealLastLogon(inputs, Hooks());
    EXPECT_EQ(RowNames(m_rows), std::set<std::string>{"SALES-PC05$"});
    EXPECT_EQ(result.m_strPeriod, "All Days");
    ASSERT_EQ(m_rows.size(), 1u);
    EXPECT_TRUE(m_rows[0].at(4).IsInteger());

    // Its only logon is years back: a custom period of 45 days finds nothing.
    m_rows.clear();
    inputs.m_period = {ReportPeriod::Kind::Custom, 45};
    inputs.m_strDaysText = "45";
    result = SearchRealLastLogon(inputs, Hooks());
    EXPECT_EQ(result.m_message, AccountSearchResult::Message::NoAccount);
    EXPECT_EQ(result.m_strPeriod, "45");
    EXPECT_EQ(RealLastLogonReportHeader(result, "QUELLBROOK", 0).m_strPeriod, "Last 45 Day(s)");
    EXPECT_TRUE(m_rows.empty());
}
