// The inactive accounts report against the Samba domain: which accounts a period lists once the
// last logon of both controllers is known, the search from a domain folder's connection file, its
// failures, Cancel, and a stopped controller.
#include "ReportSearchFixture.h"

#include <ctime>

#include "core/directory/AccountQuery.h"
#include "core/reports/InactiveAccountsSearch.h"
#include "support/FaultingLdapProxy.h"

using namespace DomainFixture;
using reportsearch::Administrator;

// Checks the inactive accounts report on two levels. This first test collects the idle cases once
// and lists them against a fixed reference day, so its expected rows do not move with the clock.
// The InactiveSearch tests run the whole search from a connection file and count days up to the
// real today; their rows and counts arrive through the hooks in m_rows and m_counts, which keep
// what earlier runs left unless a test clears them. The connection file has to be in place before
// Run, and the tests change it to bring about bind failures or to lead the search through a proxy.
TEST(InactiveAccountsCases, APeriodListsTheAccountsIdleAndOldEnoughByTheLatestLogonOfBothControllers)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    // The expected rows hold clock times such as 12:00:00, so the zone is fixed before anything is
    // collected or formatted.
    ScopedTimeZone utc("UTC");
    CSelDomainUsersList cases;
    // A fatal failure inside the helper only returns from the helper; this wrapper ends the test
    // too, instead of going on with a half-filled list.
    ASSERT_NO_FATAL_FAILURE(reportsearch::CollectIdleCases(cases));
    const CDateTime today = reportsearch::ReferenceDay();
    // An account is listed when both its latest logon and its creation are at least nDays back.
    // With 30, idle.day30 is in and idle.day29 is out; idle.split's latest logon is five days
    // back, so it is out at 7 and in at 1.
    const struct
    {
        int nDays;
        int nAccountType;
        std::set<std::string> listed;
    } table[] = {
        // Too young, a later logon on DC2, 29 days, today and a creation ahead all stay out.
        {30, 0, {"idle.never", "idle.day30", "IDLE-PC01$"}},
        {30, 1, {"idle.never", "idle.day30"}},
        {30, 2, {"IDLE-PC01$"}},
        {7, 0, {"idle.young", "idle.never", "idle.day30", "idle.day29", "IDLE-PC01$"}},
        {1, 0, {"idle.young", "idle.split", "idle.never", "idle.day30", "idle.day29", "IDLE-PC01$"}},
        // Custom 0: every account created by today, except one that logged on today.
        {0, 0, {"idle.young", "idle.split", "idle.never", "idle.day30", "idle.day29", "IDLE-PC01$"}},
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE(testing::Message() << c.nDays << " days, type " << c.nAccountType);
        std::vector<CReportRow> rows;
        const InactiveListing listing = ListInactiveAccounts(cases, c.nDays, c.nAccountType, today, rows, {}, {});
        EXPECT_EQ(RowNames(rows), c.listed);
        // RowNames gives a set, which would hide an account listed twice; the row count would not.
        EXPECT_EQ(listing.m_nRows, static_cast<int>(c.listed.size()));
    }

    std::vector<CReportRow> rows;
    (void)ListInactiveAccounts(cases, 30, 0, today, rows, {}, {});
    // Rows are found by name, so their order does not matter. That both names are present was
    // already checked by the first case of the table.
    for (const CReportRow& row : rows)
    {
        const std::string name = row.at(0).GetDisplayText().utf8_string();
        if (name == "idle.day30")
        {
            // Created 05/06/2026 and last logged on 05/16/2026: on the reference day, 06/15/2026,
            // that makes 40 days of age and 30 days idle.
            EXPECT_EQ(RowTexts(row), (std::vector<std::string>{"idle.day30", "user",
                                                            "CN=Idle Day30,CN=Users,DC=quellbrook,DC=test",
                                                            "05/06/2026,12:00:00", "N/A", "05/16/2026,12:00:00",
                                                            "30", "40"}));
        }
        if (name == "IDLE-PC01$")
        {
            // Without a logon, both the logon date and the idle days read "Never logon", while the
            // age is still counted.
            EXPECT_EQ(RowTexts(row), (std::vector<std::string>{"IDLE-PC01$", "computer",
                                                            "CN=IDLE-PC01,CN=Computers,DC=quellbrook,DC=test",
                                                            "05/06/2026,12:00:00", "N/A", "Never logon",
                                                            "Never logon", "40"}));
        }
        // Day counts must be integer cells and not digits in a text; "Never logon" is the one
        // exception, and the age has none.
        EXPECT_TRUE(row.at(6).IsInteger() || row.at(6).GetDisplayText() == "Never logon");
        EXPECT_TRUE(row.at(7).IsInteger());
    }
}

/// A search as the page runs it: from a domain folder of the test's own.
class InactiveSearch : public ReportSearchTest
{
protected:
    InactiveSearchInputs SalesEastComputers() const
    {
        InactiveSearchInputs inputs = WholeDomain(2);
        inputs.m_strUnitText = "Sales/East";
        inputs.m_unitNames = {"Sales/East"};
        inputs.m_unitDNs = {"OU=Sales/East,DC=quellbrook,DC=test"};
        // The 45 days are given twice, as the number in the period and as the text typed on the
        // page; keep the two equal when changing them.
        inputs.m_period = {ReportPeriod::Kind::Custom, 45};
        inputs.m_strDaysText = "45";
        return inputs;
    }

    // Rows are read from m_rows after this returns, not from the result. Without a token the
    // search runs to its end.
    InactiveSearchResult Run(const InactiveSearchInputs& inputs, StopToken stop = {})
    {
        return SearchInactiveAccounts(inputs, Hooks(stop));
    }
};

TEST_F(InactiveSearch, UnitSearchListsOnlyTheChosenUnitsAccountsOfTheTypeWithTheSearchsValues)
{
    WriteConnection(Administrator());
    const InactiveSearchResult result = Run(SalesEastComputers());
    EXPECT_EQ(result.m_message, InactiveSearchResult::Message::None) << result.m_strMessage;
    EXPECT_TRUE(result.m_bSearched);
    EXPECT_FALSE(result.m_bStopped);
    EXPECT_TRUE(result.m_unavailableDCs.empty());
    // An empty count goes out at the start, then the number of rows at the end.
    EXPECT_EQ(m_counts, (std::vector<std::string>{"", "1"}));
    ASSERT_EQ(m_rows.size(), 1u);
    // Days since 2024-05-05 05:05:05 UTC, counted here from the clock.
    const long nToday = static_cast<long>(std::time(nullptr) / 86400);
    // Integer division turns seconds into UTC day numbers: 1714885505 / 86400 is 19848 and
    // 1699701071 / 86400 is 19672. Days are thus counted from date to date, whatever the time of
    // day.
    const long nLogonDay = 1714885505L / 86400, nCreatedDay = 1699701071L / 86400;
    EXPECT_EQ(RowTexts(m_rows[0]),
              (std::vector<std::string>{"SALES-PC05$", "computer", "CN=SALES-PC05,OU=Sales/East,DC=quellbrook,DC=test",
                                        "11/11/2023,11:11:11", "N/A", "05/05/2024,05:05:05",
                                        std::to_string(nToday - nLogonDay), std::to_string(nToday - nCreatedDay)}));

    // The last argument is the number of rows, which the header shows as its total.
    const ReportHeader header = InactiveReportHeader(result, "QUELLBROOK", 1);
    EXPECT_EQ(header.m_strReportName, "Inactive Accounts Report");
    EXPECT_EQ(header.m_strSelectedUnits, "Sales/East");
    EXPECT_EQ(header.m_strAccountType, "COMPUTER ONLY");
    EXPECT_EQ(header.m_strPeriod, "Last 45 Day(s)");
    EXPECT_EQ(header.m_strTotal, "1");
    EXPECT_TRUE(header.m_strWarning.empty());
    EXPECT_TRUE(wxString(header.m_strGeneratedOn).Matches("?" "?/?" "?/20?" "?,?" "?:?" "?:?" "?")) << header.m_strGeneratedOn;
}

TEST_F(InactiveSearch, FailuresEndWithTheirOwnMessage)
{
    // A bind that fails names the domain of the file; a missing file binds with nothing.
    DomainAccount wrong = Administrator();
    wrong.m_strPassword = "not the password";
    WriteConnection(wrong);
    InactiveSearchResult result = Run(SalesEastComputers());
    EXPECT_EQ(result.m_message, InactiveSearchResult::Message::BindFailed);
    EXPECT_EQ(result.m_strMessage, "\"QUELLBROOK\" Invalid credential !");
    EXPECT_FALSE(result.m_bSearched);

    // With the file gone there is no domain name left to show, hence the empty quotes in the
    // message below.
    std::filesystem::remove(m_temp.Path("QUELLBROOK/AdsSetting/AdsSettingFile"));
    result = Run(SalesEastComputers());
    EXPECT_EQ(result.m_message, InactiveSearchResult::Message::BindFailed);
    EXPECT_EQ(result.m_strMessage, "\"\" Domain either does not exist or could not be contacted !");

    // Users only in a unit of computers: nothing to list.
    WriteConnection(Administrator());
    // Only the DN and the type are changed below; the text and names still say Sales/East, and the
    // search follows the DN.
    InactiveSearchInputs inputs = SalesEastComputers();
    inputs.m_unitDNs = {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test"};
    inputs.m_nAccountType = 1;
    // The hooks add to m_counts, so anything reported by the two runs above would stand before the
    // counts of this one.
    m_counts.clear();
    result = Run(inputs);
    EXPECT_EQ(result.m_message, InactiveSearchResult::Message::NoAccount);
    EXPECT_EQ(result.m_strMessage, "No account found.");
    // The closing count is sent even when nothing was found.
    EXPECT_EQ(m_counts, (std::vector<std::string>{"", "0"}));
    EXPECT_TRUE(m_rows.empty());

    // A query that fails after a good bind is not "nothing found": it says so, with the reason.
    inputs.m_unitDNs = {"OU=Bad,,DC=quellbrook,DC=test"};
    result = Run(inputs);
    EXPECT_EQ(result.m_message, InactiveSearchResult::Message::SearchFailed);
    const std::string expected =
        "The account search failed.\nOU=Bad,,DC=quellbrook,DC=test: An invalid dn syntax has been specified.";
    // Only the beginning is compared, since the server may add details of its own after the
    // reason. substr accepts a length beyond the end, so a shorter message fails the comparison
    // without throwing.
    EXPECT_EQ(result.m_strMessage.utf8_string().substr(0, expected.size()), expected) << result.m_strMessage;
}

// A controller that ends the unit's search with sizeLimitExceeded after its first account: the
// report does not list the one account it read as the unit's, it says the search failed and why.
TEST_F(InactiveSearch, ASearchEndedByALimitIsAFailureWithTheServersReasonNotAShortList)
{
    TQB_REQUIRE_PEER("TQB_CA_CERT");
    // The third number is how many accounts are let through, here one, and 4 is LDAP's result code
    // sizeLimitExceeded.
    ProxiedControllers controllers({"sAMAccountName", 1, 1, 4}, {}, 0);
    ASSERT_TRUE(controllers.Made()) << controllers.Errors();
    DomainAccount proxied = Administrator();
    // The address comes from the running proxy, so the proxy has to be made before the connection
    // file is written.
    proxied.m_strServer = wxString::FromUTF8(controllers.dc1.Server().c_str());
    WriteConnection(proxied);
    InactiveSearchInputs inputs = SalesEastComputers();
    // Both types are asked for because the unit has just one computer; with computers alone, the
    // one account let through could be the full answer.
    inputs.m_nAccountType = 0;
    const InactiveSearchResult result = Run(inputs);
    // Shows that the proxy did cut a search, and did so once, so the failure below is not from
    // another cause.
    EXPECT_EQ(controllers.Cuts(), 1) << controllers.Errors();
    EXPECT_EQ(result.m_message, InactiveSearchResult::Message::SearchFailed);
    EXPECT_EQ(result.m_strMessage, "The account search failed.\nOU=Sales/East,DC=quellbrook,DC=test: The size limit "
                                   "for this request was exceeded.  -- Extended Error --- LDAP Provider : cut by the "
                                   "test's proxy");
    // The account read before the cut must not reach the page either.
    EXPECT_TRUE(m_rows.empty());
}

TEST_F(InactiveSearch, CancelBeforeTheListingEndsWithoutRowsOrMessage)
{
    WriteConnection(Administrator());
    // The token follows this flag, so the flag has to outlive the run. It is already up when the
    // search starts.
    std::atomic<bool> stop{true};
    const InactiveSearchResult result = Run(SalesEastComputers(), StopToken(stop));
    EXPECT_TRUE(result.m_bStopped);
    // No rows after a cancel must not be reported as "No account found."
    EXPECT_EQ(result.m_message, InactiveSearchResult::Message::None);
    EXPECT_TRUE(m_rows.empty());
    EXPECT_EQ(result.m_nRows, 0);
}

using InactiveSearchWithoutDc2 = WithoutDc2<InactiveSearch>;

TEST_F(InactiveSearchWithoutDc2, TheStoppedControllerIsNamedInTheLabelTheMessageAndTheFiles)
{
    WriteConnection(Administrator());
    const InactiveSearchResult result = Run(SalesEastComputers());
    ASSERT_EQ(result.m_unavailableDCs, std::vector<wxString>{kDc2Name});
    // DC1 still answers, so the unit's computer is listed in spite of the warning.
    EXPECT_EQ(m_rows.size(), 1u);
    EXPECT_EQ(UnavailableDCsLabel(result.m_unavailableDCs),
              "* Report may be Inaccurate because some following DCs were unavailable :DC2");
    // The same warning has three forms: the label has a star and no space after the colon, the
    // message has no star and puts the names on a new line, and the file header has a star and a
    // space.
    EXPECT_EQ(UnavailableDCsMessage(result.m_unavailableDCs),
              "Report may be Inaccurate because some following DCs were unavailable :\r\nDC2");
    EXPECT_EQ(InactiveReportHeader(result, "QUELLBROOK", 1).m_strWarning,
              "* Report may be Inaccurate because some following DCs were unavailable : DC2");
    // With no rows the header leaves the warning out, although DC2 is still in the result's list.
    EXPECT_TRUE(InactiveReportHeader(result, "QUELLBROOK", 0).m_strWarning.empty());
}
