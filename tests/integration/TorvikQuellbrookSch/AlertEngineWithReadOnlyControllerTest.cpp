// The alert and action engine with a read-only controller in the domain.
#include "integration/TorvikQuellbrookSch/AlertEngineFixture.h"

#include <algorithm>

#include "support/Dc2Copies.h"
#include "support/WithoutDc2.h"

using namespace alertengine;

/// A read-only controller (a branch office's) joined to the domain for the test, after the test's
/// first account was made, so that it holds that account, with a logon there of its own: the day
/// before the run. It is taken out of the domain again whatever the test came to; no other test
/// sees a third controller.
class AlertEngineWithReadOnlyController : public AlertEngineTest
{
protected:
    void SetUp() override
    {
        AlertEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
        TQB_REQUIRE_PEER("TQB_RODC");
        m_strBranchUser = AddUser("b");
        const std::string ldif = m_root.Path("rodc-lastlogon.ldif");
        WriteAllBytes(ldif, "dn: " + Dn(m_strBranchUser) + "\nchangetype: modify\nreplace: lastLogon\nlastLogon: " +
                                std::to_string(dc2copies::TicksDaysFromNow(59)) + "\n");
        m_bJoined = true;
        ASSERT_EQ(RunSambaCtl(("join-rodc '" + ldif + "'").c_str()), 0);
    }
    void TearDown() override
    {
        if (m_bJoined)
        {
            EXPECT_EQ(RunSambaCtl("remove-rodc"), 0);
        }
        AlertEngineTest::TearDown();
    }

    std::string m_strBranchUser;
    bool m_bJoined = false;
};

TEST_F(AlertEngineWithReadOnlyController, ItsLogonIsTakenAndWhenItIsDownItIsNamedAndNothingIsActedOn)
{
    std::vector<wxString> names, hosts;
    ASSERT_EQ(GetDomainControllers(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), names, hosts),
              S_OK);
    std::map<std::string, std::string> byName;
    for (size_t i = 0; i < names.size() && i < hosts.size(); ++i)
        byName[names[i].utf8_string()] = hosts[i].Lower().utf8_string();
    EXPECT_EQ(byName, (std::map<std::string, std::string>{{"DC1", PeerValue("TQB_DC1")},
                                                          {"DC2", PeerValue("TQB_DC2")},
                                                          {"RODC", PeerValue("TQB_RODC")}}));

    // Asked: the logon made at the branch office alone keeps its account; one that never logged
    // on anywhere is disabled.
    const std::string idle = AddUser("i");
    AlertRunRequest request = Request();
    request.m_disable = {true, "5", true};
    RunDaysAhead(60, request);
    EXPECT_EQ(Attribute(Dn(m_strBranchUser), "userAccountControl"), "512");
    EXPECT_EQ(Attribute(Dn(idle), "userAccountControl"), "514");
    auto mails = TakeMails();
    EXPECT_EQ(mails[kAlertSubject].body.find("DCs were unavailable"), std::string::npos) << mails[kAlertSubject].body;
    const auto disabled = TableRows(mails[kDisableSubject].body);
    ASSERT_EQ(disabled.size(), 1u) << mails[kDisableSubject].body;
    EXPECT_EQ(disabled[0].at(0), idle);

    // Down: it is named, and the account whose logon only it knows is left as it was.
    ASSERT_EQ(RunSambaCtl("stop-rodc"), 0);
    const std::string usn = Attribute(Dn(m_strBranchUser), "uSNChanged");
    RunDaysAhead(61, request);
    EXPECT_EQ(Attribute(Dn(m_strBranchUser), "uSNChanged"), usn);
    EXPECT_EQ(Attribute(Dn(m_strBranchUser), "userAccountControl"), "512");
    mails = TakeMails();
    EXPECT_NE(mails[kAlertSubject].body.find(
                  "<font color=red>* Report may be Inaccurate because some following DCs were unavailable : RODC</font>"),
              std::string::npos)
        << mails[kAlertSubject].body;
    EXPECT_EQ(RowOf(TableRows(mails[kDisableSubject].body), m_strBranchUser).at(5),
              "No action perform because some DCs are unavailable so inactivity time may be wrong.");
    for (const auto& line : LogLines(DayLog("DisableAccountLog")))
        EXPECT_EQ(std::find(line.begin(), line.end(), m_strBranchUser), line.end());
}
