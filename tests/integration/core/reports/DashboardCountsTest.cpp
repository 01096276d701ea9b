// The dashboard's counts against the Samba domain, dated from the inactive cases' reference day:
// both kinds over the whole domain by the latest logon of both controllers, the panels' units, a
// count of one kind, the connection failures, and a stopped controller.
#include "ReportSearchFixture.h"

#include "core/reports/DashboardCounts.h"
#include "support/FaultingLdapProxy.h"

using namespace DomainFixture;
using reportsearch::Administrator;

namespace
{
class DashboardCount : public ReportSearchTest
{
protected:
    DashboardCountInputs Inputs(DashboardKind kind = DashboardKind::Both) const
    {
        DashboardCountInputs inputs;
        inputs.m_kind = kind;
        inputs.m_strDomainFolder = Folder();
        inputs.m_now = reportsearch::ReferenceDay();
        return inputs;
    }
};
} // namespace

TEST_F(DashboardCount, BothKindsOverTheWholeDomainCountByTheLatestLogonOfBothControllers)
{
    const DashboardCountResult result = CountDashboard(Inputs(), {});
    ASSERT_TRUE(result.m_connection.m_bConnected) << result.m_connection.m_strBindError;
    EXPECT_EQ(result.m_connection.m_strDomainName, "QUELLBROOK");
    EXPECT_TRUE(result.m_unavailableDCs.empty());
    // 30 days: alice, bob, carol, dave, frank, joerg, idle.never, idle.day30; 60 days: less the two
    // idle ones; 90 days: less bob, whose DC1 logon is later than DC2's. idle.split's logon on DC2
    // keeps it out, as do the accounts younger than a period.
    EXPECT_EQ(result.m_users, (InactiveCounts{8, 6, 5}));
    // WS-OLD01$, LAB-PC04$, SALES-PC05$ for every period, IDLE-PC01$ (40 days old) for 30 only.
    EXPECT_EQ(result.m_computers, (InactiveCounts{4, 3, 3}));
}

TEST_F(DashboardCount, EachKindCountsUnderItsOwnUnitsAndOneKindLeavesTheOtherAlone)
{
    DashboardCountInputs inputs = Inputs();
    inputs.m_userUnits.m_strText = "Sales/East";
    inputs.m_userUnits.m_names = {"Sales/East"};
    inputs.m_userUnits.m_DNs = {"OU=Sales/East,DC=quellbrook,DC=test"};
    // A choice named "all" in another case still means the whole domain.
    inputs.m_computerUnits.m_strText = "all";
    inputs.m_computerUnits.m_DNs = {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test"};
    DashboardCountResult result = CountDashboard(inputs, {});
    // joerg.jaeger; grace.green's logon on DC2 is after the reference day.
    EXPECT_EQ(result.m_users, (InactiveCounts{1, 1, 1}));
    EXPECT_EQ(result.m_computers, (InactiveCounts{4, 3, 3}));

    inputs.m_kind = DashboardKind::Computers;
    inputs.m_computerUnits.m_strText = "Lab";
    result = CountDashboard(inputs, {});
    EXPECT_EQ(result.m_users, (InactiveCounts{0, 0, 0}));
    EXPECT_EQ(result.m_computers, (InactiveCounts{1, 1, 1})); // LAB-PC04$
    EXPECT_TRUE(result.m_missingUnits.empty());
}

TEST_F(DashboardCount, UnitsThatAreNotThereAreNamedOnceOverBothKinds)
{
    DashboardCountInputs inputs = Inputs();
    inputs.m_userUnits.m_strText = "Sales/East;Gone";
    inputs.m_userUnits.m_DNs = {"OU=Sales/East,DC=quellbrook,DC=test", "OU=Gone,DC=quellbrook,DC=test"};
    inputs.m_computerUnits.m_strText = "Gone;Old";
    inputs.m_computerUnits.m_DNs = {"OU=Gone,DC=quellbrook,DC=test", "OU=Old,DC=quellbrook,DC=test"};
    const DashboardCountResult result = CountDashboard(inputs, {});
    ASSERT_TRUE(result.m_connection.m_bConnected);
    EXPECT_EQ(result.m_users, (InactiveCounts{1, 1, 1}));
    EXPECT_EQ(result.m_computers, (InactiveCounts{0, 0, 0}));
    EXPECT_TRUE(result.m_unavailableDCs.empty());
    EXPECT_EQ(DashboardWarningText(result.m_unavailableDCs, result.m_missingUnits),
              "Units that could not be found were skipped: OU=Gone,DC=quellbrook,DC=test; OU=Old,DC=quellbrook,DC=test");
}

TEST_F(DashboardCount, ConnectionFailuresCountNothingAndSayWhyWithTheFilesDomainName)
{
    DomainAccount wrong = Administrator();
    wrong.m_strPassword = "not the password";
    WriteConnection(wrong);
    DashboardCountResult result = CountDashboard(Inputs(), {});
    EXPECT_FALSE(result.m_connection.m_bConnected);
    EXPECT_EQ(result.m_connection.FailureText(), "\"QUELLBROOK\" Invalid credential !");
    EXPECT_EQ(result.m_users, (InactiveCounts{0, 0, 0}));
    EXPECT_EQ(result.m_computers, (InactiveCounts{0, 0, 0}));

    // No user name: nothing is tried, and the error of the attempt before is not repeated.
    DomainAccount noUser = Administrator();
    noUser.m_strUser.clear();
    WriteConnection(noUser);
    result = CountDashboard(Inputs(), {});
    EXPECT_FALSE(result.m_connection.m_bConnected);
    EXPECT_EQ(result.m_connection.FailureText(),
              "\"QUELLBROOK\" Domain either does not exist or could not be contacted !");

    std::filesystem::remove(m_temp.Path("QUELLBROOK/AdsSetting/AdsSettingFile"));
    EXPECT_EQ(ConnectDashboardDomain(Folder()).FailureText(),
              "\"\" Domain either does not exist or could not be contacted !");

    // Put right, the next count binds with the file as it is now.
    WriteConnection(Administrator());
    result = CountDashboard(Inputs(DashboardKind::Users), {});
    EXPECT_TRUE(result.m_connection.m_bConnected);
    EXPECT_EQ(result.m_connection.m_strBindError, "");
    EXPECT_EQ(result.m_users, (InactiveCounts{8, 6, 5}));
}

// A controller that ends the first account search with sizeLimitExceeded after five accounts:
// the accounts read before are not counted as the domain's, and the warning says why.
TEST_F(DashboardCount, AQueryEndedByALimitCountsNothingAndSaysWhy)
{
    TQB_REQUIRE_PEER("TQB_CA_CERT");
    ProxiedControllers controllers({"sAMAccountName", 1, 5, 4}, {}, 0);
    ASSERT_TRUE(controllers.Made()) << controllers.Errors();
    DomainAccount proxied = Administrator();
    proxied.m_strServer = wxString::FromUTF8(controllers.dc1.Server().c_str());
    WriteConnection(proxied);
    const DashboardCountResult result = CountDashboard(Inputs(DashboardKind::Users), {});
    EXPECT_EQ(controllers.Cuts(), 1) << controllers.Errors();
    ASSERT_TRUE(result.m_connection.m_bConnected) << result.m_connection.m_strBindError;
    EXPECT_EQ(result.m_users, (InactiveCounts{0, 0, 0}));
    EXPECT_EQ(DashboardWarningText(result.m_unavailableDCs, result.m_missingUnits),
              "Dashboard may be Inaccurate because some following DCs are Unavailable :The account search failed. "
              "The size limit for this request was exceeded.  -- Extended Error --- LDAP Provider : cut by the "
              "test's proxy");
}

TEST_F(DashboardCount, AStopBeforeTheCountCountsNothing)
{
    std::atomic<bool> stop{true};
    const DashboardCountResult result = CountDashboard(Inputs(), StopToken(stop));
    EXPECT_TRUE(result.m_connection.m_bConnected);
    EXPECT_EQ(result.m_users, (InactiveCounts{0, 0, 0}));
    EXPECT_EQ(result.m_computers, (InactiveCounts{0, 0, 0}));
}

using DashboardCountWithoutDc2 = WithoutDc2<DashboardCount>;

TEST_F(DashboardCountWithoutDc2, TheStoppedControllerIsNamedOnceAndTheCountsAreDC1s)
{
    const DashboardCountResult result = CountDashboard(Inputs(), {});
    ASSERT_TRUE(result.m_connection.m_bConnected);
    EXPECT_EQ(result.m_unavailableDCs, std::vector<wxString>{kDc2Name});
    EXPECT_EQ(DashboardWarningText(result.m_unavailableDCs, result.m_missingUnits),
              "Dashboard may be Inaccurate because some following DCs are Unavailable :DC2");
    // Without DC2's logons grace.green, idle.split and idle.day29 count as well, WS-ENG03$ too.
    EXPECT_EQ(result.m_users, (InactiveCounts{11, 7, 6}));
    EXPECT_EQ(result.m_computers, (InactiveCounts{5, 4, 4}));
}
