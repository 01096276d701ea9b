// The alert and action engine reaching DC1 through a relay that counts its connections and may
// drop them, lose or hold an answer: one connection a pass, and a change whose answer was lost
// read back, logged and mailed once.
#include "integration/TorvikQuellbrookSch/AlertEngineFixture.h"

#include <algorithm>

#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"

using namespace alertengine;

TEST_F(AlertEngineRelayTest, APassReachesItsServerOnOneConnectionForTheBindBothQueriesAndEveryChange)
{
    const std::string first = AddUser("c");
    const std::string second = AddUser("d");
    // Every action, so that the pass asks the directory twice (the delete's own query).
    RunDaysAhead(10, FourActions({"5", "5", "5", "5"}));

    EXPECT_EQ(m_relay.Connections(), 1);
    LdapAdmin admin(PeerValue("TQB_DC1"));
    for (const std::string& sam : {first, second})
    {
        EXPECT_FALSE(admin.Exists(Dn(sam))) << sam;
        EXPECT_FALSE(admin.Exists(DnInTarget(sam))) << sam;
    }
    for (const char* log : {"DisableAccountLog", "MoveAccountLog", "DeleteAccountLog"})
        EXPECT_EQ(LogLines(DayLog(log)).size(), 2u) << log;
}

namespace
{
/// A clock that cuts the relay's connections when the pass first asks it the time: after the
/// query, before the first change.
class DroppingClock : public ISchedulerClock
{
public:
    DroppingClock(const CDateTime& now, CountingRelay& relay) : m_now(now), m_relay(relay) {}
    CDateTime Now() const override
    {
        if (++m_nCalls == 1)
            m_relay.DropAll();
        return m_now;
    }
    CDateTime m_now;
    CountingRelay& m_relay;
    mutable int m_nCalls = 0;
};
} // namespace

TEST_F(AlertEngineRelayTest, AConnectionDroppedBetweenTheQueryAndTheFirstChangeIsOpenedAgainOnce)
{
    const std::string first = AddUser("e");
    const std::string second = AddUser("f");
    DroppingClock clock(CDateTime::Now().AddDays(6), m_relay);
    CAlertActionEngine engine(clock);
    AlertRunRequest request = Request();
    request.m_units = m_units;
    request.m_disable = {true, "5", true};
    (void)engine.RunAlertAndActions(request, StopToken::Program());

    ASSERT_GE(clock.m_nCalls, 1);
    EXPECT_EQ(m_relay.Connections(), 2);
    for (const std::string& sam : {first, second})
        EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514") << sam;
    m_fakes.m_clock.m_now = clock.m_now;
    EXPECT_EQ(LogLines(DayLog("DisableAccountLog")).size(), 2u);
    EXPECT_EQ(ErrorFile(), "");
}

namespace
{
/// Calls arm once, at the pass's first change.
class FirstChangeObserver : public IChangeObserver
{
public:
    explicit FirstChangeObserver(std::function<void()> arm) : m_arm(std::move(arm)) {}
    void BeforeChange(const wxString&) override
    {
        if (m_arm)
            m_arm();
        m_arm = nullptr;
    }
    void AfterAnswer(const wxString&) override {}

private:
    std::function<void()> m_arm;
};
} // namespace

TEST_F(AlertEngineRelayTest, AChangeWhoseAnswerTheDroppedConnectionTookIsReadBackLoggedAndReportedDone)
{
    // Nothing is sent again on a new connection: the one opened next reads the change back.
    ExpectEachChangeReadBack("w", [&](int nRequests) { m_relay.LoseAnswer(nRequests, 0); },
                             [&] { return m_relay.LostAnswers(); });
}

TEST_F(AlertEngineRelayTest, AResetWhoseAnswerWasLostWithItsConnectionIsSentOnceAndLoggedOnce)
{
    const std::string sam = AddUser("ws");
    const int nSetsBefore = PasswordSets(Dn(sam));
    ASSERT_GE(nSetsBefore, 1);
    AlertRunRequest request = Request();
    request.m_setPassword = {true, "5", true};
    request.m_strExcluded = W(ExcludeAllBut({sam}));
    // The answer is cut with its connection, and a new connection is taken at once.
    FirstChangeObserver observer([&] { m_relay.LoseAnswer(1, 0); });
    request.m_pObserver = &observer;
    const int nConnectionsBefore = m_relay.Connections();
    RunDaysAheadAtRealTimes(10, request);

    ASSERT_EQ(m_relay.LostAnswers(), 1) << "no answer was lost";
    EXPECT_EQ(PasswordSets(Dn(sam)), nSetsBefore + 1) << "the password was not set once";
    // The pass's own, then the one that read the reset back.
    EXPECT_EQ(m_relay.Connections(), nConnectionsBefore + 2);
    const auto lines = LogLines(DayLog("SetRandomPassLog"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at(0), sam);
    const auto mails = TakeMails();
    ASSERT_EQ(mails.count(kResetSubject), 1u);
    const std::string status = RowOf(TableRows(mails.at(kResetSubject).body), sam).at(5);
    EXPECT_TRUE(std::regex_match(status, std::regex("\\{[0-9A-F-]{36}\\}"))) << status;
    // The password shown is the one the account has.
    std::unique_ptr<AdsObject> bound;
    EXPECT_EQ(ADsOpenObject(BuildAdsPath(Peer("TQB_DC1"), W(Dn(sam))), W(sam + "@" + PeerValue("TQB_DOMAIN_DNS")),
                            W(status), ADS_SECURE_AUTHENTICATION, bound),
              S_OK);
    EXPECT_EQ(ErrorFile(), "");
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
}

TEST_F(AlertEngineRelayTest, AChangeWhoseAnswerTimedOutIsReadBackLoggedOnceAndReportedDone)
{
    // Answered after the connection gave up waiting: the server made the change all the same.
    ExpectEachChangeReadBack("h",
                             [&](int nRequests) { m_relay.HoldAnswer(nRequests, ReplyLimitSeconds() + 2); },
                             [&] { return m_relay.HeldAnswers(); });
}

TEST_F(AlertEngineRelayTest, AResetWhoseOutcomeCannotBeReadShowsItsPasswordAndIsLoggedByTheNextPass)
{
    const std::string sam = AddUser("wu");
    const std::string before = Attribute(Dn(sam), "pwdLastSet");
    AlertRunRequest request = Request();
    request.m_setPassword = {true, "5", true};
    // The reset is not sent again; the connection opened to read it back is refused.
    struct RefusingTheReadBack : IChangeObserver
    {
        explicit RefusingTheReadBack(CountingRelay& relay) : m_relay(relay) {}
        void BeforeChange(const wxString&) override { m_relay.LoseAnswer(1, 1); }
        void AfterAnswer(const wxString&) override {}
        CountingRelay& m_relay;
    } refusing(m_relay);
    request.m_pObserver = &refusing;
    // Its record's time is what proves the reset made when the next pass settles it.
    RunDaysAheadAtRealTimes(10, request);

    ASSERT_EQ(m_relay.LostAnswers(), 1);
    EXPECT_NE(Attribute(Dn(sam), "pwdLastSet"), before) << "the reset did not reach the directory";
    auto mails = TakeMails();
    ASSERT_EQ(mails.count(kResetSubject), 1u);
    const std::string status = RowOf(TableRows(mails.at(kResetSubject).body), sam).at(5);
    const std::string serverDown = "The server is not operational.  -- Extended Error --- LDAP Provider : Can't contact "
                                   "LDAP server";
    const std::smatch shown = [&] {
        std::smatch match;
        std::regex_match(status, match,
                         std::regex("Not confirmed \\((.*)\\): if the password was reset, it is (\\{[0-9A-F-]{36}\\})"));
        return match;
    }();
    ASSERT_EQ(shown.size(), 3u) << status;
    EXPECT_EQ(shown[1], serverDown);
    EXPECT_EQ(ReadAllBytes(DayLog("SetRandomPassLog")), "");
    EXPECT_EQ(ErrorFile(), "The change \"Set Random Password\" to the account \"" + sam +
                               "\" may have been made: its answer was lost and the account could not be read (" +
                               serverDown + "). The next pass looks again and logs it if it was made.\r\n");

    // The next pass reads it back, logs it once and resets the account no more.
    fs::remove(Domain("error.txt"));
    request.m_pObserver = nullptr;
    const std::string after = Attribute(Dn(sam), "pwdLastSet");
    RunDaysAhead(10, request);
    const auto lines = LogLines(DayLog("SetRandomPassLog"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at(0), sam);
    EXPECT_EQ(lines[0].at(4).substr(0, 1), "{");
    EXPECT_NE(lines[0].at(4), std::string(shown[2]));
    EXPECT_EQ(Attribute(Dn(sam), "pwdLastSet"), after);
    EXPECT_EQ(ErrorFile(), "The change \"Set Random Password\" to the account \"" + sam +
                               "\" was made but not logged when its pass stopped; it is logged now. Its new password "
                               "is only in the set-password mail of that pass, if it sent one.\r\n");
    (void)TakeMails();
}

namespace
{
/// Holds the directory's answers from the first change of each account named (after the number of
/// messages given) long enough that the change and the read of its outcome both time out.
class HoldingObserver : public IChangeObserver
{
public:
    HoldingObserver(CountingRelay& relay, std::map<std::string, int> requests)
        : m_relay(relay), m_requests(std::move(requests))
    {
    }
    void BeforeChange(const wxString& strAccount) override
    {
        const auto found = m_requests.find(strAccount.utf8_string());
        if (found == m_requests.end())
            return;
        m_relay.HoldAnswer(found->second, 2 * ReplyLimitSeconds() + 3);
        m_requests.erase(found);
    }
    void AfterAnswer(const wxString&) override {}

private:
    CountingRelay& m_relay;
    std::map<std::string, int> m_requests;
};
} // namespace

// Two changes whose answers and read-backs time out, twice the reply limit each: the longest part of
// the test.
TEST_F(AlertEngineRelayTest, AnAccountWhoseChangeIsNotConfirmedIsLeftAloneForThePassAndEachChangeIsMadeOnce)
{
    // A user whose reset stalls, then disabled and moved by the same template; a computer, which
    // takes no reset, whose disable stalls, then moved.
    const std::string user = AddUser("nu");
    const std::string computer = AddComputer("NC");
    const std::string computerName = computer.substr(0, computer.size() - 1);
    const std::string computerDn = "CN=" + computerName + "," + m_unit;
    const std::string computerMoved = "CN=" + computerName + "," + m_target;
    const int nSetsBefore = PasswordSets(Dn(user));
    ASSERT_GE(nSetsBefore, 1);
    AlertRunRequest request = Request();
    request.m_setPassword = {true, "5", true};
    request.m_disable = {true, "5", true};
    request.m_move = {true, "5", true};
    request.m_strMoveTargetOU = W(m_target);
    request.m_strExcluded = W(ExcludeAllBut({user, computer}));
    // A reset sends one message; a disable reads the account first.
    HoldingObserver holding(m_relay, {{user, 1}, {computer, 2}});
    request.m_pObserver = &holding;
    RunDaysAheadAtRealTimes(10, request);

    ASSERT_EQ(m_relay.HeldAnswers(), 2) << "the answers were not held";
    // Nothing more was done to either account once its change was not confirmed.
    EXPECT_EQ(Attribute(Dn(user), "userAccountControl"), "512");
    EXPECT_EQ(Attribute(computerDn, "userAccountControl"), "4098");
    for (const char* log : {"SetRandomPassLog", "DisableAccountLog", "MoveAccountLog"})
        EXPECT_TRUE(!fs::exists(DayLog(log)) || ReadAllBytes(DayLog(log)).empty()) << log;
    const std::string earlier = "Not performed: an earlier change of this account in this pass is not confirmed";
    auto mails = TakeMails();
    ASSERT_EQ(mails.count(kResetSubject), 1u);
    ASSERT_EQ(mails.count(kDisableSubject), 1u);
    ASSERT_EQ(mails.count(kMoveSubject), 1u);
    EXPECT_EQ(RowOf(TableRows(mails[kResetSubject].body), user).at(5).substr(0, 14), "Not confirmed ");
    const auto disableRows = TableRows(mails[kDisableSubject].body);
    EXPECT_EQ(RowOf(disableRows, user).at(5), earlier);
    EXPECT_EQ(RowOf(disableRows, computer).at(5).substr(0, 14), "Not confirmed ");
    const auto moveRows = TableRows(mails[kMoveSubject].body);
    EXPECT_EQ(RowOf(moveRows, user).at(5), earlier);
    EXPECT_EQ(RowOf(moveRows, computer).at(5), earlier);

    // The next pass settles both changes, then does what is left, each once.
    request.m_pObserver = nullptr;
    RunDaysAhead(10, request);
    EXPECT_EQ(PasswordSets(DnInTarget(user)), nSetsBefore + 1);
    EXPECT_EQ(Attribute(DnInTarget(user), "userAccountControl"), "514");
    EXPECT_EQ(Attribute(computerMoved, "userAccountControl"), "4098");
    const auto accountsOf = [&](const char* log) {
        std::multiset<std::string> sams;
        for (const auto& line : LogLines(DayLog(log)))
            sams.insert(line.at(0));
        return sams;
    };
    EXPECT_EQ(accountsOf("SetRandomPassLog"), (std::multiset<std::string>{user}));
    EXPECT_EQ(accountsOf("DisableAccountLog"), (std::multiset<std::string>{user, computer}));
    EXPECT_EQ(accountsOf("MoveAccountLog"), (std::multiset<std::string>{user, computer}));
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK")), "");
    (void)TakeMails();
}

namespace
{
/// The real engine on the scheduler's seam; while refusing, the relay hangs up on the connection of
/// the run's own bind, which the pass's test bind went through just before.
class RefusingEngine : public IAlertEngine
{
public:
    RefusingEngine(IAlertEngine& engine, CountingRelay& relay) : m_engine(engine), m_relay(relay) {}
    AlertRunResult RunAlertAndActions(const AlertRunRequest& request, const StopToken& stop) override
    {
        ++m_nRuns;
        if (m_bRefusing)
            m_relay.RefuseNext(1);
        return m_engine.RunAlertAndActions(request, stop);
    }
    bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) override
    {
        return m_engine.TestDomainBind(account, stop, strError);
    }
    bool m_bRefusing = true;
    int m_nRuns = 0;

private:
    IAlertEngine& m_engine;
    CountingRelay& m_relay;
};
} // namespace

TEST_F(AlertEngineRelayTest, ARunWhoseOwnBindIsRefusedIsNamedOnceAndLeavesTheDayToTheNextPass)
{
    const std::string sam = AddUser("rb");
    WriteAlertSettings("Disable");
    fs::create_directories(Domain("ActionSetting"));
    WriteAllBytes(Domain("ActionSetting/Disable"),
                  LeBytes("USER/COMPUTER\nSetRandPass No\nDisAcc Yes\n5\n1\nMoveOUs No\nDelAcc No\n"));
    RefusingEngine engine(m_engine, m_relay);
    SchedulerSeams seams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, engine, m_fakes.m_runner};
    const CDateTime day = CDateTime::Now().AddDays(20);
    const auto passAt = [&](CTorvikQuellbrookSchDlg& dlg, int nDays, int nMinute) {
        const CDateTime at = day.AddDays(nDays);
        m_fakes.m_clock.m_now = CDateTime(at.GetYear(), at.GetMonth(), at.GetDay(), 12, nMinute, 0);
        dlg.OnTimer(kAlertTimerId);
    };
    const std::string refused = "The alert and its actions did not run: the bind to \"127.0.0.1:" +
                                std::to_string(m_relay.Port()) +
                                "\" failed (Domain either does not exist or could not be contacted !). A later "
                                "pass tries again.\r\n";
    const std::string runLog = m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile");
    m_fakes.m_clock.m_now = CDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), 11, 0, 0);
    CTorvikQuellbrookSchDlg dlg(seams);
    dlg.OnInitDialog();

    // Refused twice: named once, nothing done, and the day not run.
    passAt(dlg, 0, 0);
    passAt(dlg, 0, 1);
    EXPECT_EQ(engine.m_nRuns, 2);
    EXPECT_EQ(ErrorFile(), refused);
    EXPECT_TRUE(dlg.AlertRuns().Rows().empty());
    EXPECT_EQ(Narrow(ReadAllBytes(runLog)).find("QUELLBROOK"), std::string::npos);
    EXPECT_TRUE(m_store.Messages().empty());
    EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "512");

    // Bound again, the next pass runs the day, once.
    engine.m_bRefusing = false;
    passAt(dlg, 0, 2);
    passAt(dlg, 0, 3);
    EXPECT_TRUE(PassUntilRunsTaken(dlg, 1));
    EXPECT_EQ(engine.m_nRuns, 3);
    EXPECT_EQ(dlg.AlertRuns().Rows().size(), 1u);
    EXPECT_NE(Narrow(ReadAllBytes(runLog)).find("QUELLBROOK"), std::string::npos);
    EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514");
    m_fakes.m_clock.m_now = CDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), 12, 2, 0);
    EXPECT_EQ(LogLines(DayLog("DisableAccountLog")).size(), 1u);
    auto mails = TakeMails();
    EXPECT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails.count(kAlertSubject), 1u);
    EXPECT_EQ(mails.count(kDisableSubject), 1u);
    EXPECT_EQ(ErrorFile(), refused);

    // Having worked in between, a refusal the next day is named again.
    engine.m_bRefusing = true;
    passAt(dlg, 1, 0);
    EXPECT_EQ(ErrorFile(), refused + refused);
    EXPECT_TRUE(dlg.AlertRuns().Rows().empty());
    EXPECT_TRUE(m_store.Messages().empty());
}

void AlertEngineRelayTest::ExpectEachChangeReadBack(const std::string& tag, const std::function<void(int)>& arm,
                                                    const std::function<int()>& kept)
{
    const std::string target = m_target;
    const struct
    {
        const char* name;
        AlertActionChoice AlertRunRequest::*action;
        int requests; ///< what the change sends
        const char* logFolder;
        const char* subject;
        std::function<bool(const std::string& sam, const std::string& before)> made;
        std::function<std::string(const std::string& status)> expected;
    } cases[] = {
        {"disable", &AlertRunRequest::m_disable, 2, "DisableAccountLog", kDisableSubject,
         [&](const std::string& sam, const std::string&) { return Attribute(Dn(sam), "userAccountControl") == "514"; },
         [](const std::string&) { return std::string("Successfully Disable"); }},
        {"move", &AlertRunRequest::m_move, 1, "MoveAccountLog", kMoveSubject,
         [&](const std::string& sam, const std::string&) { return LdapAdmin(PeerValue("TQB_DC1")).Exists(DnInTarget(sam)); },
         [&](const std::string&) { return "Successfully Moved to:-" + target; }},
        {"delete", &AlertRunRequest::m_delete, 2, "DeleteAccountLog", kDeleteSubject,
         [&](const std::string& sam, const std::string&) { return !LdapAdmin(PeerValue("TQB_DC1")).Exists(Dn(sam)); },
         [](const std::string&) { return std::string("Delete Successfully"); }},
        {"reset", &AlertRunRequest::m_setPassword, 1, "SetRandomPassLog", kResetSubject,
         [&](const std::string& sam, const std::string& before) { return Attribute(Dn(sam), "pwdLastSet") != before; },
         [](const std::string& status) {
             return std::regex_match(status, std::regex("\\{[0-9A-F-]{36}\\}")) ? status : "a password, not " + status;
         }},
    };
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string sam = AddUser(tag + std::to_string(++nCase));
        const std::string before = Attribute(Dn(sam), "pwdLastSet");
        AlertRunRequest request = Request();
        request.*c.action = {true, "5", true};
        request.m_strMoveTargetOU = W(m_target);
        request.m_strExcluded = W(ExcludeAllBut({sam}));
        FirstChangeObserver observer([&] { arm(c.requests); });
        request.m_pObserver = &observer;
        const int nKeptBefore = kept();
        fs::remove(Domain("error.txt"));
        RunDaysAhead(10, request);

        ASSERT_EQ(kept(), nKeptBefore + 1) << "no answer was kept back";
        EXPECT_TRUE(c.made(sam, before)) << "the change did not reach the directory";
        const auto lines = LogLines(DayLog(c.logFolder));
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.at(0) == sam; }), 1);
        const auto mails = TakeMails();
        ASSERT_EQ(mails.count(c.subject), 1u);
        const std::string status = RowOf(TableRows(mails.at(c.subject).body), sam).at(5);
        EXPECT_EQ(status, c.expected(status));
        EXPECT_EQ(ErrorFile(), "");
    }
}
