// A pass settling what an earlier one left open in the journal (a change sent, its answer lost)
// by what the directory shows, through the relay that lost the answer.
#include "integration/TorvikQuellbrookSch/AlertEngineFixture.h"

#include "core/directory/DirectoryWrites.h"
#include "TorvikQuellbrookSch/JournalSettle.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "platform/adsi/AdsSession.h"

using namespace alertengine;

namespace
{
/// Arms the relay at the first change of a pass: the answer is lost (the change is not sent
/// again) and the connection opened to read it back is refused, so the change ends "Not confirmed".
class UnconfirmingObserver : public IChangeObserver
{
public:
    explicit UnconfirmingObserver(CountingRelay& relay) : m_relay(relay) {}
    // Runs before each change the pass reports, but acts on the first alone. Later changes of the
    // same pass go through the relay undisturbed.
    void BeforeChange(const wxString&) override
    {
        // The first 1 is the message whose answer is lost, since a reset or a move sends a single
        // one. The second 1 is the number of following connections refused, here the read-back's.
        // With 0 there, the change would be read back and confirmed.
        if (!m_bArmed)
            m_relay.LoseAnswer(1, 1);
        m_bArmed = true;
    }
    void AfterAnswer(const wxString&) override {}

private:
    // Held by reference: the relay belongs to the fixture and has to outlive the observer.
    CountingRelay& m_relay;
    bool m_bArmed = false;
};
} // namespace

namespace
{
/// A reset of one account of the test's own left "Not confirmed" by a pass through the relay, its
/// record open in the journal; what the controller counted of its password before.
struct UnconfirmedReset
{
    std::string sam;
    // Read before the change. It still finds the account after a move has changed its DN, and it
    // is what the journal record, the log line and the reset list are compared with.
    std::string guid;
    // The baseline for "made once": after any number of later passes the count has to be this plus
    // one for a reset, and exactly this for a move.
    int nSetsBefore = 0;
};
} // namespace

// Builds on the relay fixture in two stages: a pass through the relay leaves one record open, then
// a later pass, or a direct call of ReconcileActionJournal, settles it. The tests then compare the
// directory, the journal, the day logs, the reset list and the error file.
class AlertEngineSettleTest : public AlertEngineRelayTest
{
protected:
    // The file reads as empty once every record in it is closed, which is why tests compare its
    // bytes with "" after a settle.
    std::string Journal() const { return m_root.Path("prog/TempData/TQBKjournal/QUELLBROOK"); }
    std::string ResetList() const { return m_root.Path("prog/TempData/TQBKmaildata/QUELLBROOKSetRandomPwdFile"); }

    // A pass that may reset just the accounts named: everyone else goes on the exclusion list, so
    // accounts left by other tests or cases cannot change the counts.
    AlertRunRequest ResetOf(const std::set<std::string>& sams)
    {
        AlertRunRequest request = Request();
        request.m_setPassword = {true, "5", true};
        request.m_strExcluded = W(ExcludeAllBut(sams));
        return request;
    }

    // The counterpart of ResetOf for a move into m_target, so the account is found at
    // DnInTarget(sam) afterwards and no longer at Dn(sam).
    AlertRunRequest MoveOf(const std::set<std::string>& sams)
    {
        AlertRunRequest request = Request();
        request.m_move = {true, "5", true};
        request.m_strMoveTargetOU = W(m_target);
        request.m_strExcluded = W(ExcludeAllBut(sams));
        return request;
    }

    UnconfirmedReset LeaveResetUnconfirmed(const std::string& tag)
    {
        return LeaveUnconfirmed(tag, ActionLogKind::SetRandomPassword);
    }

    /// A reset or a move of one account of the test's own, left "Not confirmed" as above.
    UnconfirmedReset LeaveUnconfirmed(const std::string& tag, ActionLogKind kind)
    {
        // Selects the request, the proof that the change arrived and the log folder. Any kind
        // other than a reset is treated as a move.
        const bool bReset = kind == ActionLogKind::SetRandomPassword;
        UnconfirmedReset reset;
        reset.sam = AddUser(tag);
        // Talks to DC1 itself rather than through the relay, so its counts hold whatever the relay
        // drops or refuses.
        LdapAdmin admin(PeerValue("TQB_DC1"));
        reset.guid = admin.Guid(Dn(reset.sam));
        reset.nSetsBefore = admin.PasswordSets(Dn(reset.sam));
        // 32 hex digits, 4 hyphens and 2 braces make 38; a shorter text would mean the account was
        // not found as expected. The checks here are EXPECTs because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(reset.guid.size(), 38u);
        AlertRunRequest request = bReset ? ResetOf({reset.sam}) : MoveOf({reset.sam});
        UnconfirmingObserver unconfirming(m_relay);
        // The request keeps a plain pointer, so the observer has to live until the pass below has
        // returned.
        request.m_pObserver = &unconfirming;
        // Real times matter here: the settle compares the time in the record with what the
        // directory shows, and a record stamped days ahead could not prove the reset.
        RunDaysAheadAtRealTimes(10, request);
        if (bReset)
        {
            EXPECT_EQ(admin.PasswordSets(Dn(reset.sam)), reset.nSetsBefore + 1) << "the reset did not reach the directory";
        }
        else
        {
            // The same GUID at the new DN shows that the account itself was moved, not that
            // something else has its name there.
            EXPECT_EQ(admin.Guid(DnInTarget(reset.sam)), reset.guid) << "the move did not reach the directory";
        }
        const std::string log = DayLog(bReset ? "SetRandomPassLog" : "MoveAccountLog");
        // A log file that is missing and one that is empty both mean that nothing was logged.
        EXPECT_TRUE(!fs::exists(log) || ReadAllBytes(log).empty());
        const std::vector<JournalEntry> open = OpenJournalEntries(ReadAllBytes(Journal()));
        EXPECT_EQ(open.size(), 1u);
        // The EXPECT above does not stop the function, so the size is tested again before the
        // element is read.
        if (open.size() == 1)
        {
            EXPECT_EQ(open[0].m_strGuid.utf8_string(), reset.guid);
        }
        (void)TakeMails();
        // Clears the "not confirmed" text of this pass, so that the error file later holds just
        // what the settling pass writes.
        fs::remove(Domain("error.txt"));
        return reset;
    }

    /// What the reset list holds, one text per line.
    std::vector<std::string> ListLines() const
    {
        // No file gives no lines, the same result as an empty list, so callers need not tell the
        // two apart.
        std::vector<std::string> lines;
        if (!fs::exists(ResetList()))
            return lines;
        std::string text = Narrow(ReadAllBytes(ResetList()));
        // Each line ends at its newline: "A\nB\n" gives A and B. Text after the last newline is
        // left out, so "A\nB" gives A alone.
        for (size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
            lines.push_back(text.substr(at, next - at));
        return lines;
    }
};

// The record holds both the old DN and the GUID. After the move the DN leads nowhere, so a settle
// that went by it would miss the reset, and the next pass would make it a second time.
TEST_F(AlertEngineSettleTest, AnUnconfirmedResetOfAnAccountSomeoneMovedIsSettledByItsGuidLoggedOnceAndNotMadeAgain)
{
    const UnconfirmedReset reset = LeaveResetUnconfirmed("mv");
    LdapAdmin admin(PeerValue("TQB_DC1"));
    ASSERT_TRUE(admin.Move(Dn(reset.sam), m_target)) << admin.LastError();

    // The first pass settles the record; the second shows that nothing is left to repeat. Log,
    // list and counts must be the same after both.
    for (int nPass = 1; nPass <= 2; ++nPass)
    {
        SCOPED_TRACE("pass " + std::to_string(nPass));
        RunDaysAhead(10, ResetOf({reset.sam}));
        // Read at the new place, where the account's history went with it: the one reset through
        // the relay and none from these passes.
        EXPECT_EQ(admin.PasswordSets(DnInTarget(reset.sam)), reset.nSetsBefore + 1) << "reset twice";
        const auto lines = LogLines(DayLog("SetRandomPassLog"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].at(0), reset.sam);
        EXPECT_EQ(lines[0].at(2), Dn(reset.sam)) << "the line names the account where the change found it";
        // The settling pass does not know the password that was set, so the GUID stands in that
        // column of the line.
        EXPECT_EQ(lines[0].at(4), reset.guid);
        EXPECT_EQ(ListLines(), std::vector<std::string>{reset.guid});
        EXPECT_EQ(ReadAllBytes(Journal()), "");
        (void)TakeMails();
    }
    // Compared once after both passes and as a whole, so a second note from the second pass would
    // fail here.
    EXPECT_EQ(ErrorFile(), "The change \"Set Random Password\" to the account \"" + reset.sam +
                               "\" was made but not logged when its pass stopped; it is logged now. Its new password "
                               "is only in the set-password mail of that pass, if it sent one.\r\n");
    (void)TakeMails();
}

// Covers a settle that gets no answer. The outcome stays unknown, so the record has to stay open
// and the account be held; closing it or resetting again would each be a guess.
TEST_F(AlertEngineSettleTest, ASettleWhoseReadIsAnsweredLateOrDroppedKeepsTheRecordOpenAndHoldsTheReset)
{
    const struct
    {
        const char* name;
        std::function<void(CountingRelay&)> arm;
        // How the reason inside the note's parentheses begins; the provider's own text that
        // follows is not compared.
        std::string why;
    } cases[] = {
        {"answered late", [](CountingRelay& relay) { relay.HoldAnswer(1, ReplyLimitSeconds() + 2); },
         "the read timed out: "},
        {"a dropped connection", [](CountingRelay& relay) { relay.LoseAnswer(1, 1); },
         "the connection dropped or the server could not be reached: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Takes four letters of the reason as the account's tag: "read" for the first case and
        // "conn" for the second, so each case has its own account.
        const UnconfirmedReset reset = LeaveResetUnconfirmed(c.why.substr(4, 4));
        // The settle as the pass starts it, on a connection to the relay already open.
        AdsSession session(wxString::Format("127.0.0.1:%d", m_relay.Port()), Peer("TQB_ADMIN_USER"),
                           Peer("TQB_ADMIN_PASSWORD"));
        // Opened before the relay is armed. Otherwise the bind's answer would be the one held or
        // lost, and the read under test would not be reached.
        ASSERT_EQ(session.Open(), S_OK);
        // Either way the settle goes without its answer: held two seconds past the reply limit, or
        // lost with its connection and the next connection refused.
        c.arm(m_relay);
        std::vector<std::string> notes;
        // The folder reference takes the path without its last character, hence the substr on
        // Domain(""). The real system clock is used, as the record was stamped in real time.
        const JournalReconciliation settled = ReconcileActionJournal(
            W(Journal()), DomainFolderRef{"QUELLBROOK", W(Domain("").substr(0, Domain("").size() - 1))}, session, CSystemClock(),
            [&](const wxString& strNote) { notes.push_back(strNote.utf8_string()); });
        EXPECT_EQ(settled.m_nKept, 1);
        // Neither outcome may be counted: one kept record is the whole result.
        EXPECT_EQ(settled.m_nLogged + settled.m_nDropped, 0);
        EXPECT_EQ(settled.m_heldResets, std::vector<wxString>{W(reset.guid)});
        // Held for every change of the pass, not only another reset.
        ASSERT_EQ(settled.m_heldAccounts.size(), 1u);
        // The held accounts map the GUID to the DN from the record, so a later step can recognise
        // the account by either.
        EXPECT_EQ(settled.m_heldAccounts.begin()->first.utf8_string(), reset.guid);
        EXPECT_EQ(settled.m_heldAccounts.begin()->second.utf8_string(), Dn(reset.sam));
        ASSERT_EQ(notes.size(), 1u);
        const std::string prefix = "What became of the change \"Set Random Password\" to the account \"" + reset.sam +
                                   "\" cannot be read from the directory now (" + c.why;
        EXPECT_EQ(notes[0].substr(0, prefix.size()), prefix) << notes[0];
        // The closing words are exactly 50 characters long. Together with the prefix they pin both
        // ends of the note and leave the provider's text between them free.
        EXPECT_EQ(notes[0].substr(notes[0].size() - 50), "), so it stays open and the next pass looks again.");
        EXPECT_EQ(OpenJournalEntries(ReadAllBytes(Journal())).size(), 1u);
        EXPECT_EQ(ReadAllBytes(DayLog("SetRandomPassLog")), "");
        EXPECT_TRUE(ListLines().empty());

        // A pass the directory answers settles it once and makes no second reset.
        RunDaysAhead(10, ResetOf({reset.sam}));
        LdapAdmin admin(PeerValue("TQB_DC1"));
        // The pass was asked for a reset of this very account. The count stays at one more than
        // before because settling comes first and takes the account off the work to do.
        EXPECT_EQ(admin.PasswordSets(Dn(reset.sam)), reset.nSetsBefore + 1) << "reset twice";
        EXPECT_EQ(LoggedAccounts(LogLines(DayLog("SetRandomPassLog"))), std::multiset<std::string>{reset.sam});
        EXPECT_EQ(ListLines(), std::vector<std::string>{reset.guid});
        EXPECT_EQ(ReadAllBytes(Journal()), "");
        (void)TakeMails();
        // The next case reads the same day log, list and error file, and a line left from this
        // account would spoil its counts.
        fs::remove(DayLog("SetRandomPassLog"));
        fs::remove(ResetList());
        fs::remove(Domain("error.txt"));
    }
}

// The old DN is worse than empty here: it leads to a different object. Going by DN would judge the
// change by the wrong account, or even act on it.
TEST_F(AlertEngineSettleTest, AnUnconfirmedChangeWhoseOldDnAnotherObjectTookIsSettledByItsGuidOnceWithItsLine)
{
    const struct
    {
        const char* name;
        ActionLogKind kind;
        const char* log;
        const char* action;
    } cases[] = {
        {"a reset, the account moved since", ActionLogKind::SetRandomPassword, "SetRandomPassLog",
         "Set Random Password"},
        {"a move", ActionLogKind::Move, "MoveAccountLog", "Move To OU"},
    };
    LdapAdmin admin(PeerValue("TQB_DC1"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool bReset = c.kind == ActionLogKind::SetRandomPassword;
        const UnconfirmedReset changed = LeaveUnconfirmed(bReset ? "gr" : "gm", c.kind);
        if (bReset)
        {
            // Brings the reset case to the state the move case is already in: the account in the
            // target unit and its old DN free.
            ASSERT_TRUE(admin.Move(Dn(changed.sam), m_target)) << admin.LastError();
        }
        // An administrator makes another object of that name in the old unit.
        const std::string other = changed.sam + "x";
        // The object takes the same DN but another sAMAccountName, which has to be unique in the
        // domain and is still in use by the moved account. 514 is a normal account (512) with the
        // disabled flag (2).
        ASSERT_TRUE(admin.Add(Dn(changed.sam), {{"objectClass", {"user"}}, {"sAMAccountName", {other}},
                                                {"userAccountControl", {"514"}}}))
            << admin.LastError();
        const std::string otherGuid = admin.Guid(Dn(changed.sam));
        ASSERT_EQ(otherGuid.size(), 38u);
        ASSERT_NE(otherGuid, changed.guid);
        // A baseline of its own, as creating the object may itself count as a password set.
        const int nOtherSets = admin.PasswordSets(Dn(changed.sam));

        for (int nPass = 1; nPass <= 2; ++nPass)
        {
            SCOPED_TRACE("pass " + std::to_string(nPass));
            RunDaysAhead(10, bReset ? ResetOf({changed.sam}) : MoveOf({changed.sam}));
            EXPECT_EQ(admin.Guid(DnInTarget(changed.sam)), changed.guid);
            EXPECT_EQ(admin.Guid(Dn(changed.sam)), otherGuid) << "the other object was touched";
            EXPECT_EQ(admin.PasswordSets(Dn(changed.sam)), nOtherSets);
            // A reset case expects one set more, made by the unconfirmed pass; a move case expects
            // none.
            EXPECT_EQ(admin.PasswordSets(DnInTarget(changed.sam)), changed.nSetsBefore + (bReset ? 1 : 0))
                << "the password was set twice";
            const auto lines = LogLines(DayLog(c.log));
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].at(0), changed.sam);
            EXPECT_EQ(lines[0].at(2), Dn(changed.sam));
            // The list takes resets alone, so a settled move must leave it empty.
            EXPECT_EQ(ListLines(), bReset ? std::vector<std::string>{changed.guid} : std::vector<std::string>{});
            EXPECT_EQ(ReadAllBytes(Journal()), "");
            (void)TakeMails();
        }
        EXPECT_EQ(ErrorFile(), "The change \"" + std::string(c.action) + "\" to the account \"" + changed.sam +
                                   "\" was made but not logged when its pass stopped; it is logged now." +
                                   (bReset ? " Its new password is only in the set-password mail of that pass, if it "
                                             "sent one."
                                           : "") +
                                   "\r\n");
        fs::remove(Domain("error.txt"));
        // Removes the whole log tree, since the two cases write to different log folders.
        fs::remove_all(Domain("LogData"));
        fs::remove(ResetList());
    }
}

// Two records are put in the journal, the unreadable one first. The second can be settled only if
// the failure of the first does not end the loop.
TEST_F(AlertEngineSettleTest, ARecordWhoseReadTheServerRefusesIsClosedWithANoteAndTheRecordsAfterItAreSettled)
{
    const struct
    {
        const char* name;
        std::string dn;
        std::string why;
    } cases[] = {
        {"a DN of invalid syntax", "CN=bad,,OU=Nowhere", "An invalid dn syntax has been specified."},
        {"a DN no path can be made of", "<GUID=0DDBA11C-0000-4000-8000-000000000001>", "E_ADS_BAD_PATHNAME"},
    };
    LdapAdmin admin(PeerValue("TQB_DC1"));
    AdsSession session(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"));
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string sam = AddUser("rf" + std::to_string(++nCase));
        const std::string guid = admin.Guid(Dn(sam));
        // Counts writes of userAccountControl. The value alone would not show a second disable,
        // because 514 written over 514 looks the same.
        const int nWritesBefore = admin.AccountControlWrites(Dn(sam));
        ASSERT_GT(nWritesBefore, 0);
        m_fakes.m_clock.m_now = CDateTime::Now().AddDays(10);
        // The pass's day is ten days ahead, but the time of the record is the real one, because
        // the controller stamps its changes in real time.
        const std::string recorded = ActionLogTime(CDateTime::Now()).utf8_string();
        // A record of the earlier build (no GUID) the directory cannot read, then a disable a
        // killed pass made and never logged.
        JournalEntry refused = RecordOf(ActionLogKind::Disable, "tqbrefused", c.dn, "Disable", m_fakes.m_clock.m_now,
                                        recorded.c_str());
        JournalEntry disable =
            RecordOf(ActionLogKind::Disable, sam, Dn(sam), "Disable", m_fakes.m_clock.m_now, recorded.c_str());
        disable.m_strGuid = W(guid);
        {
            CActionJournal journal(W(Journal()));
            // The order of the two Begin calls is the order in which the records are settled, and
            // so the order of the notes checked below.
            ASSERT_TRUE(journal.Begin(refused));
            ASSERT_TRUE(journal.Begin(disable));
        }
        // Made after the record was written, as in a pass that was killed between sending the
        // change and logging it.
        ASSERT_EQ(DisableAccount(session, W(Dn(sam))), S_OK);
        // The killed pass's disable is the one write of the account's flags from here on.
        const int nWritesDisabled = admin.AccountControlWrites(Dn(sam));
        ASSERT_GT(nWritesDisabled, nWritesBefore);

        AlertRunRequest request = Request();
        request.m_disable = {true, "5", true};
        request.m_strExcluded = W(ExcludeAllBut({sam}));
        for (int nPass = 1; nPass <= 2; ++nPass)
        {
            SCOPED_TRACE("pass " + std::to_string(nPass));
            RunDaysAhead(10, request);
            EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514");
            EXPECT_EQ(admin.AccountControlWrites(Dn(sam)), nWritesDisabled) << "disabled twice";
            // Just the real account is logged; the closed record of "tqbrefused" leaves no line.
            EXPECT_EQ(LoggedAccounts(LogLines(DayLog("DisableAccountLog"))), std::multiset<std::string>{sam});
            EXPECT_EQ(ReadAllBytes(Journal()), "");
            (void)TakeMails();
        }
        const std::string error = ErrorFile();
        const std::string prefix = "The change \"Disable Account\" to the account \"tqbrefused\" is in the journal "
                                   "with the DN \"" + c.dn + "\", which cannot be read (";
        EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        const std::string rest = "), so it is closed and nothing is logged for it.\r\n"
                                 "The change \"Disable Account\" to the account \"" + sam +
                                 "\" was made but not logged when its pass stopped; it is logged now.\r\n";
        ASSERT_GE(error.size(), rest.size());
        // Comparing the end of the file proves the order: the refused record's note first, then
        // the disable's, and nothing added by the second pass.
        EXPECT_EQ(error.substr(error.size() - rest.size()), rest);
        fs::remove(Domain("error.txt"));
        fs::remove_all(Domain("LogData"));
    }
}

// With no GUID in the record, the DN and the creation time are all there is to go by. The object
// there is disabled, just as the recorded change would have left it, so its state alone would be
// mistaken for the change.
TEST_F(AlertEngineSettleTest, ARecordByItsDnAloneIsNotTakenForAnObjectCreatedThereAfterIt)
{
    // An earlier build's disable, recorded an hour ago; the account then deleted and another made,
    // disabled, under its name and DN.
    LdapAdmin admin(PeerValue("TQB_DC1"));
    const std::string sam = AddUser("dn");
    // The name and DN have to be free before the new object can take both.
    ASSERT_TRUE(admin.DeleteTree(Dn(sam))) << admin.LastError();
    ASSERT_TRUE(admin.Add(Dn(sam), {{"objectClass", {"user"}}, {"sAMAccountName", {sam}},
                                    {"userAccountControl", {"514"}}}))
        << admin.LastError();
    m_fakes.m_clock.m_now = CDateTime::Now().AddDays(10);
    // Automation dates count in days, so 1.0 / 24 is one hour. That puts the record clearly before
    // the new object's creation, which happened a moment ago.
    const std::string recorded =
        ActionLogTime(CDateTime(CDateTime::Now().GetAutomationDate() - 1.0 / 24)).utf8_string();
    JournalEntry e = RecordOf(ActionLogKind::Disable, sam, Dn(sam), "Disable", m_fakes.m_clock.m_now, recorded.c_str());
    {
        CActionJournal journal(W(Journal()));
        ASSERT_TRUE(journal.Begin(e));
    }
    AdsSession session(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"));
    std::vector<std::string> notes;
    FakeClock clock;
    // Set to the present, unlike the fixture's clock ten days ahead, so the scheduler and the
    // controller agree on the time.
    clock.m_now = CDateTime::Now();
    const JournalReconciliation settled = ReconcileActionJournal(
        W(Journal()), DomainFolderRef{"QUELLBROOK", W(Domain("").substr(0, Domain("").size() - 1))}, session, clock,
        [&](const wxString& strNote) { notes.push_back(strNote.utf8_string()); });
    EXPECT_EQ(settled.m_nLogged, 0);
    // Dropped means closed without a log line, in contrast to a kept record, which would stay in
    // the journal.
    EXPECT_EQ(settled.m_nDropped, 1);
    EXPECT_EQ(notes, std::vector<std::string>{"The change \"Disable Account\" to the account \"" + sam +
                                              "\" is in the journal by its DN \"" + Dn(sam) +
                                              "\" alone, and the object there now was created after the change was "
                                              "recorded, so nothing is logged for it."});
    EXPECT_FALSE(fs::exists(DayLog("DisableAccountLog")));
    EXPECT_EQ(ReadAllBytes(Journal()), "");
}

// The record's time comes from the scheduler's clock and the reset's from the controller's.
// Compared as they stand, a clock two hours ahead would date the record after its own reset, and
// the reset would look unmade and be repeated.
TEST_F(AlertEngineSettleTest, AResetSettledWithTheSchedulersClockFarOffIsToldMadeByTheControllersAndMadeOnce)
{
    const struct
    {
        const char* name;
        int nSeconds;       ///< how far the scheduler's clock was ahead of the controllers' at the record
        int nSettleSeconds; ///< and at the settle
        // Seconds to add to the record's time to get the controllers': 7200 ahead needs -7200. It
        // is given in the cases where the clock changed in between, as the difference read at the
        // settle would then be 0 and no longer fit the record.
        const char* clock;  ///< the record's clock field: empty, the settle reads the difference itself
    } cases[] = {
        {"10 minutes ahead", 600, 600, ""},
        {"2 hours ahead", 7200, 7200, ""},
        {"10 minutes behind", -600, -600, ""},
        {"2 hours behind", -7200, -7200, ""},
        {"2 hours ahead, set right before the settle", 7200, 0, "-7200"},
        {"2 hours behind, set right before the settle", -7200, 0, "7200"},
    };
    LdapAdmin admin(PeerValue("TQB_DC1"));
    AdsSession session(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"));
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string sam = AddUser("ck" + std::to_string(++nCase));
        const std::string guid = admin.Guid(Dn(sam));
        const int nSetsBefore = admin.PasswordSets(Dn(sam));
        // A day has 86400 seconds, so 7200 becomes 7200 / 86400 = 1/12 of a day, or two hours.
        const CDateTime atRecord(CDateTime::Now().GetAutomationDate() + c.nSeconds / 86400.0);
        // The killed pass's record, timed by its clock, then its reset.
        JournalEntry e = RecordOf(ActionLogKind::SetRandomPassword, sam, Dn(sam), guid.c_str(), atRecord,
                                  ActionLogTime(atRecord).utf8_string().c_str(), Attribute(Dn(sam), "pwdLastSet"));
        e.m_strGuid = W(guid);
        e.m_strClockOffset = c.clock;
        FakeClock clock;
        // The settle's clock is set apart from the record's, which is what lets the last two cases
        // put it right in between.
        clock.m_now = CDateTime(CDateTime::Now().GetAutomationDate() + c.nSettleSeconds / 86400.0);
        {
            CActionJournal journal(W(Journal()));
            ASSERT_TRUE(journal.Begin(e));
        }
        wxString strPassword;
        // Sent after the record was begun and its pwdLastSet taken, so the directory's value is
        // now newer than the recorded one. The password itself is not needed.
        ASSERT_EQ(SetRandomPassword(session, W(Dn(sam)), strPassword), S_OK);

        std::vector<std::string> notes;
        const JournalReconciliation settled = ReconcileActionJournal(
            W(Journal()), DomainFolderRef{"QUELLBROOK", W(Domain("").substr(0, Domain("").size() - 1))}, session, clock,
            [&](const wxString& strNote) { notes.push_back(strNote.utf8_string()); });
        // One record logged in every case, whichever way the clock was off.
        EXPECT_EQ(settled.m_nLogged, 1);
        EXPECT_EQ(notes, std::vector<std::string>{"The change \"Set Random Password\" to the account \"" + sam +
                                                  "\" was made but not logged when its pass stopped; it is logged "
                                                  "now. Its new password is only in the set-password mail of that "
                                                  "pass, if it sent one."});
        EXPECT_EQ(ListLines(), std::vector<std::string>{guid});
        // The pass after it resets the account no more.
        RunDaysAhead(10, ResetOf({sam}));
        EXPECT_EQ(admin.PasswordSets(Dn(sam)), nSetsBefore + 1) << "reset twice";
        // The path comes from the record's day file and not from DayLog, because RunDaysAhead has
        // moved the fixture's clock. Near midnight the shift can also change the day: at 23:00,
        // two hours ahead is already tomorrow.
        const std::string day = Domain("LogData/SetRandomPassLog/" + e.m_strDayFile.utf8_string());
        EXPECT_EQ(LoggedAccounts(LogLines(day)), std::multiset<std::string>{sam});
        EXPECT_EQ(ReadAllBytes(Journal()), "");
        (void)TakeMails();
        fs::remove(Domain("error.txt"));
        fs::remove_all(Domain("LogData"));
        fs::remove(ResetList());
    }
}
