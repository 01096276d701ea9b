// The enabled and disabled users report against the Samba domain: every account with its status
// from the disabled bit, the type filter, Cancel in the walk, and no warning without DC2.
#include "ReportSearchFixture.h"

#include "core/reports/EnabledDisabledUsersSearch.h"


// Runs the enabled and disabled users search against the live controllers and checks its rows,
// messages and report text. Expected statuses and mail addresses are taken from the fixture's
// account table, while a few rows are written out in full. Most tests go through
// SearchEnabledDisabledAccounts; the cancel case calls SearchAccounts with a row maker of its own,
// because it has to raise the stop flag in the middle of the walk. The connection file in the
// domain folder is shared state, so a test that changes it writes it before searching. The last
// test carries a result on through the table and header into both file formats.
TEST_F(ReportSearchTest, EnabledDisabledListsEveryAccountWithTheStatusOfItsDisabledBit)
{
    // This page hands its rows over at the end: no progress calls.
    const AccountSearchResult result = SearchEnabledDisabledAccounts(WholeDomain(), AccountSearchHooks());
    EXPECT_EQ(result.m_message, AccountSearchResult::Message::None) << result.m_strMessage;
    auto rows = ByName(result.m_rows);
    EXPECT_EQ(result.m_nRows, static_cast<int>(result.m_rows.size()));
    // The walk goes over the fixture and not over the rows, so an account missing from the report
    // fails here, while accounts the domain holds besides the fixture's do no harm.
    for (const DomainFixture::Account& account : DomainFixture::kAccounts)
    {
        const std::string name = account.samAccountName;
        // The query leaves trust accounts out, by their type or their trust bit.
        if (account.samAccountType == DomainFixture::kTrustAccountType || (account.userAccountControl & 0x800))
        {
            EXPECT_EQ(rows.count(name), 0u) << name;
            continue;
        }
        // This has to be an ASSERT: for a missing name, rows[name] would insert an empty row and
        // at(3) would throw.
        ASSERT_EQ(rows.count(name), 1u) << name;
        // Bit 0x2 alone decides the status: 514 (0x202) gives "Disable", 512 (0x200) gives
        // "Enable".
        EXPECT_EQ(rows[name].at(3), account.userAccountControl & 0x2 ? "Disable" : "Enable") << name;
        // Tests the first character of the mail, so an empty address is expected as "N/A"; the
        // fixture's pointer itself must not be null.
        EXPECT_EQ(rows[name].at(4), *account.mail ? account.mail : "N/A") << name;
    }
    // One user and one computer are compared as whole rows, which fixes the number and order of
    // the columns as well as their texts.
    EXPECT_EQ(rows["alice.archer"],
              (std::vector<std::string>{"alice.archer", "user", "CN=Alice Archer,CN=Users,DC=quellbrook,DC=test",
                                        "Enable", "alice.archer@quellbrook.test", "02/03/2021,08:00:00"}));
    EXPECT_EQ(rows["WS-OLD01$"],
              (std::vector<std::string>{"WS-OLD01$", "computer", "CN=WS-OLD01,CN=Computers,DC=quellbrook,DC=test",
                                        "Disable", "N/A", "04/01/2018,00:00:00"}));
    EXPECT_EQ(result.m_strAccountType, "USER/COMPUTER");
    EXPECT_EQ(result.m_strUnitText, "All");
}

TEST_F(ReportSearchTest, EnabledDisabledByUnitsAndTypeAndACancelInTheWalkKeepsTheRowsMade)
{
    AccountSearchInputs inputs = WholeDomain(2);
    // Text, names and DNs describe one choice and are kept in the same order.
    inputs.m_strUnitText = "Sales/East;Lab";
    inputs.m_unitNames = {"Sales/East", "Lab"};
    inputs.m_unitDNs = {"OU=Sales/East,DC=quellbrook,DC=test", "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"};
    AccountSearchResult result = SearchEnabledDisabledAccounts(inputs, AccountSearchHooks());
    // Sales/East holds users too; type 2 leaves them out, so one computer from each unit remains.
    EXPECT_EQ(ByName(result.m_rows).size(), 2u);
    EXPECT_EQ(ByName(result.m_rows)["SALES-PC05$"].at(3), "Disable");
    EXPECT_EQ(ByName(result.m_rows)["LAB-PC04$"].at(3), "Enable");
    EXPECT_EQ(result.m_strAccountType, "COMPUTER ONLY");
    EXPECT_EQ(result.m_unitDNs, inputs.m_unitDNs);

    // Users only in a unit of computers.
    inputs.m_nAccountType = 1;
    // Only the DNs change here, while the text and names still say Sales/East and Lab: the search
    // goes by the DNs.
    inputs.m_unitDNs = {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test"};
    result = SearchEnabledDisabledAccounts(inputs, AccountSearchHooks());
    EXPECT_EQ(result.m_message, AccountSearchResult::Message::NoAccount);
    EXPECT_EQ(result.m_strMessage, "No account found.");

    // Cancel pressed while the third row is made: the three made stay, the rest are not walked.
    std::atomic<bool> stop{false};
    // Counts the calls of the row maker apart from the rows kept, so that a fourth account walked
    // after the stop would show even if its row were dropped.
    int nMade = 0;
    AccountSearchHooks hooks;
    hooks.m_stop = StopToken(stop);
    result = SearchAccounts(WholeDomain(), hooks,
                            [&](const CSelDomainUsersInfo& record, const CDateTime&, CReportRow& row) {
                                // Uses the report's own row function, so the rows are the ones the
                                // real search makes; the time argument is not needed for this
                                // report.
                                row = EnabledDisabledRow(record);
                                // The flag goes up before the third call returns. That row is
                                // still kept, and the walk has to notice the flag before it makes
                                // a fourth.
                                if (++nMade == 3)
                                    stop = true;
                                // True keeps the account as a row.
                                return true;
                            });
    EXPECT_TRUE(result.m_bStopped);
    // A cancel is no failure and not "nothing found", so it leaves no message; m_bStopped is what
    // tells it from a finished search.
    EXPECT_EQ(result.m_message, AccountSearchResult::Message::None);
    EXPECT_EQ(result.m_rows.size(), 3u);
    EXPECT_EQ(result.m_nRows, 3);
    EXPECT_EQ(nMade, 3);
}

TEST_F(ReportSearchTest, AUnitThatIsNotThereIsNamedInTheMessageAndTheWarningLineAndAnEmptyUnitIsNot)
{
    // The cases tell a missing unit from an empty one: some rows with a missing unit give
    // UnitsMissing, no rows give NoAccount with the missing units added below, and an existing
    // unit without matching accounts gives NoAccount alone.
    const struct
    {
        const char* name;
        std::vector<wxString> units;
        int nAccountType;
        // The 3 of the first case are the accounts of Sales/East of both types, which shows that a
        // missing unit beside it does not end the search.
        size_t nRows;
        AccountSearchResult::Message message;
        std::string text;
        std::string label;
    } cases[] = {
        {"a unit gone beside one that is there",
         {"OU=Sales/East,DC=quellbrook,DC=test", "OU=Renamed,DC=quellbrook,DC=test"},
         0,
         3,
         AccountSearchResult::Message::UnitsMissing,
         "Units that could not be found were skipped: OU=Renamed,DC=quellbrook,DC=test",
         "* Units that could not be found were skipped: OU=Renamed,DC=quellbrook,DC=test"},
        {"every unit gone",
         {"OU=Renamed,DC=quellbrook,DC=test", "OU=Gone,OU=Staff,DC=quellbrook,DC=test"},
         0,
         0,
         AccountSearchResult::Message::NoAccount,
         "No account found.\nUnits that could not be found were skipped: OU=Renamed,DC=quellbrook,DC=test; "
         "OU=Gone,OU=Staff,DC=quellbrook,DC=test",
         "* Units that could not be found were skipped: OU=Renamed,DC=quellbrook,DC=test; "
         "OU=Gone,OU=Staff,DC=quellbrook,DC=test"},
        {"a unit that is there with no account of the type", {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test"}, 1, 0,
         AccountSearchResult::Message::NoAccount, "No account found.", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AccountSearchInputs inputs = WholeDomain(c.nAccountType);
        // This text names no unit and appears in none of the expected messages, so they must be
        // built from the unit lists.
        inputs.m_strUnitText = "chosen";
        inputs.m_unitDNs = c.units;
        inputs.m_unitNames = c.units;
        const AccountSearchResult result = SearchEnabledDisabledAccounts(inputs, AccountSearchHooks());
        EXPECT_EQ(result.m_rows.size(), c.nRows);
        EXPECT_EQ(result.m_message, c.message);
        EXPECT_EQ(result.m_strMessage.utf8_string(), c.text);
        // A missing unit must not be reported as a controller that did not answer; the two are
        // kept in separate lists.
        EXPECT_TRUE(result.m_unavailableDCs.empty());
        // The label takes both lists and stays empty when both are, as in the last case.
        EXPECT_EQ(SearchWarningLabel(result.m_unavailableDCs, result.m_missingUnits).utf8_string(), c.label);
    }
    // Beside a controller that did not answer, both are in the line.
    EXPECT_EQ(SearchWarningLabel({"DC2"}, {"OU=Renamed,DC=quellbrook,DC=test"}).utf8_string(),
              "* Report may be Inaccurate because some following DCs were unavailable :DC2  "
              "* Units that could not be found were skipped: OU=Renamed,DC=quellbrook,DC=test");
}

// A wrong password must end the search at the bind. m_bSearched stays false, which tells this
// outcome from a search that ran and found nothing, since both have no rows.
TEST_F(ReportSearchTest, EnabledDisabledBindFailureNamesTheDomainOfTheFile)
{
    DomainAccount wrong = reportsearch::Administrator();
    wrong.m_strPassword = "not the password";
    WriteConnection(wrong);
    const AccountSearchResult result = SearchEnabledDisabledAccounts(WholeDomain(), AccountSearchHooks());
    EXPECT_EQ(result.m_message, AccountSearchResult::Message::BindFailed);
    EXPECT_EQ(result.m_strMessage, "\"QUELLBROOK\" Invalid credential !");
    EXPECT_FALSE(result.m_bSearched);
    EXPECT_TRUE(result.m_rows.empty());
}

using EnabledDisabledWithoutDc2 = WithoutDc2<ReportSearchTest>;

TEST_F(EnabledDisabledWithoutDc2, TheFilesCarryNoWarningAlthoughDc2DidNotAnswer)
{
    const AccountSearchResult result = SearchEnabledDisabledAccounts(WholeDomain(2), AccountSearchHooks());
    // Without this the test would prove nothing: a missing warning means something only when DC2
    // really did not answer.
    ASSERT_EQ(result.m_unavailableDCs, std::vector<wxString>{DomainFixture::kDc2Name});
    ASSERT_FALSE(result.m_rows.empty());
    CReportTable table;
    int nColumn = 0;
    for (const ReportColumn& column : ENABLED_DISABLED_COLUMNS)
        table.InsertColumn(nColumn++, column.m_szTitle, column.m_nWidth);
    // The result is const and still needed for the header, so the table is given a copy of its
    // rows.
    table.AddRows(std::vector<CReportRow>(result.m_rows));
    // Built after the rows are added, because the total comes from the table's row count.
    const ReportHeader header =
        EnabledDisabledReportHeader(result, "QUELLBROOK", table.GetRowCount(), CDateTime::Now());
    for (const wxString& text : {CsvReportText(header, table), HtmlReportText(header, table)})
    {
        // The controllers' own accounts are rows; the header before the titles names no controller.
        ASSERT_NE(text.Find("SAM Account Name"), wxNOT_FOUND);
        // Cuts the text at the first column title. DC2 is looked for in this part alone, since its
        // own computer account may stand in the rows below, while "unavailable" must be missing
        // from the whole text.
        const wxString strHeader = text.Left(text.Find("SAM Account Name"));
        EXPECT_EQ(text.Find("unavailable"), wxNOT_FOUND) << text;
        EXPECT_EQ(strHeader.Find("DC2"), wxNOT_FOUND) << strHeader;
    }
}
