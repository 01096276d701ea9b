// The alert and action engine when a controller ends one of its searches by a limit.
#include "integration/TorvikQuellbrookSch/AlertEngineFixture.h"

#include "support/Dc2Copies.h"
#include "support/FaultingLdapProxy.h"
#include "support/LimitCuts.h"

using namespace alertengine;

/// The domain's connection file names DC1 through a proxy that may cut one of the query's searches
/// as a controller that enforces a limit does; DC2 is asked through a proxy of its own.
using AlertEngineLimitTest = AlertEngineTest;

// A search ended by a limit, wherever it is and whatever came before, changes no account: the
// first search or the controller list failing is the query's failure, named in the alert and the
// error file; DC2's last-logon search failing makes DC2 unavailable, and the alert and the disable
// mail say so. The test's unit holds nine users, on DC2 as well, so that its search has pages.
TEST_F(AlertEngineLimitTest, ASearchEndedByALimitChangesNoAccountAndIsNamedInTheAlert)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    TQB_REQUIRE_PEER("TQB_CA_CERT");
    std::set<std::string> sams;
    std::vector<std::string> dns;
    for (int i = 0; i < 9; ++i)
    {
        const std::string sam = AddUser("l" + std::to_string(i));
        sams.insert(sam);
        dns.push_back(Dn(sam));
    }
    Dc2Copies units({s_suiteUnit, m_unit, m_target});
    ASSERT_TRUE(units.Made());
    ASSERT_TRUE(dc2copies::CopyToDc2(dns));
    AlertRunRequest request = Request();
    request.m_units = m_units;
    request.m_disable = {true, "5", true};
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
    std::map<std::string, std::string> usns;
    for (const std::string& sam : sams)
        usns[sam] = Attribute(Dn(sam), "uSNChanged");

    for (const CutPlace& place : kCutPlaces)
        for (const LimitCode& code : kLimitCodes)
        {
            SCOPED_TRACE(std::string(place.name) + ", result " + std::to_string(code.nCode));
            fs::remove(Domain("error.txt"));
            const std::unique_ptr<ProxiedControllers> controllers = CutControllers(place, code);
            ASSERT_TRUE(controllers->Made()) << controllers->Errors();
            ConnectTo(controllers->dc1.Server());
            m_lastResult = m_engine.RunAlertAndActions(request, StopToken::Program());

            EXPECT_EQ(controllers->Cuts(), 1) << controllers->Errors();
            for (const std::string& sam : sams)
                EXPECT_EQ(Attribute(Dn(sam), "uSNChanged"), usns[sam]) << sam;
            EXPECT_TRUE(LogLines(DayLog("DisableAccountLog")).empty());
            auto mails = TakeMails();
            const std::string alert = mails[kAlertSubject].body;
            if (place.search != CutSearch::LastLogonPass)
            {
                const std::string line =
                    std::string("The account query failed, so no action was performed: ") +
                    (place.search == CutSearch::ControllerList ? "Domain controllers could not be listed: "
                                                               : m_unit + ": ") +
                    code.text + kCutExtendedError;
                EXPECT_NE(alert.find(line), std::string::npos) << alert;
                EXPECT_TRUE(TableRows(alert).empty()) << alert;
                EXPECT_EQ(ErrorFile(), line + "\r\n");
                EXPECT_EQ(mails.size(), 1u);
                continue;
            }
            EXPECT_NE(alert.find("<font color=red>* Report may be Inaccurate because some following DCs were "
                                 "unavailable : DC2</font>"),
                      std::string::npos)
                << alert;
            // Why DC2 did not answer: its code, the text for it and the server's own words.
            EXPECT_EQ(ErrorFile(), "The domain controller DC2 did not answer the account query: error 0x" +
                                       std::string(code.hex) + ": " + code.text + kCutExtendedError + "\r\n");
            ASSERT_EQ(mails.size(), 2u);
            const auto rows = TableRows(mails[kDisableSubject].body);
            EXPECT_EQ(rows.size(), sams.size());
            for (const std::string& sam : sams)
                EXPECT_EQ(RowOf(rows, sam).at(5),
                          "No action perform because some DCs are unavailable so inactivity time may be wrong.")
                    << sam;
        }
}

namespace
{
/// Says stop from the moment the proxy has seen that many account searches: a stop that comes
/// while the nth search is answered.
class StopFromSearch : public StopSource
{
public:
    StopFromSearch(const FaultingLdapProxy& proxy, int nSearch) : m_proxy(proxy), m_nSearch(nSearch) {}
    bool StopRequested() const override { return m_proxy.MatchingRequests() >= m_nSearch; }

private:
    const FaultingLdapProxy& m_proxy;
    int m_nSearch;
};
} // namespace

// The delete asks the directory again; a stop that ends that query leaves the delete to the pass
// that finishes the day, which deletes the accounts and mails them, and says no failure of the query.
TEST_F(AlertEngineLimitTest, AStopThatEndsTheDeletesQueryLeavesTheDayToThePassThatFinishesIt)
{
    TQB_REQUIRE_PEER("TQB_CA_CERT");
    const std::set<std::string> sams = {AddUser("d1"), AddUser("d2")};
    AlertRunRequest request = Request();
    request.m_units = m_units;
    request.m_delete = {true, "5", true};
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
    // The first query searches the two units; the delete's first search is the third.
    ProxiedControllers controllers({"sAMAccountName", 3, 0, 51}, {}, 0);
    ASSERT_TRUE(controllers.Made()) << controllers.Errors();
    ConnectTo(controllers.dc1.Server());
    const StopFromSearch stop(controllers.dc1, 3);

    const AlertRunResult cut = m_engine.RunAlertAndActions(request, StopToken(stop));
    EXPECT_EQ(controllers.Cuts(), 1) << controllers.Errors();
    EXPECT_TRUE(cut.m_bCut && !cut.m_bDayDone) << "the stopped pass marked its day";
    EXPECT_EQ(ErrorFile(), "");
    for (const std::string& sam : sams)
        EXPECT_EQ(Attribute(Dn(sam), "sAMAccountName"), sam);
    auto mails = TakeMails();
    EXPECT_EQ(mails.count(kAlertSubject), 1u);
    EXPECT_EQ(mails.count(kDeleteSubject), 0u);

    ConnectTo(PeerValue("TQB_DC1"));
    const AlertRunResult finished = m_engine.RunAlertAndActions(request, StopToken::Program());
    EXPECT_TRUE(finished.m_bDayDone);
    for (const std::string& sam : sams)
        EXPECT_EQ(Attribute(Dn(sam), "sAMAccountName"), "") << sam;
    mails = TakeMails();
    EXPECT_EQ(mails.count(kAlertSubject), 0u) << "the alert mail went twice";
    ASSERT_EQ(mails.count(kDeleteSubject), 1u);
    const auto rows = TableRows(mails.at(kDeleteSubject).body);
    for (const std::string& sam : sams)
        EXPECT_EQ(RowOf(rows, sam).at(5), "Delete Successfully") << sam;
}
