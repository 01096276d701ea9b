// The alert and action engine when a controller answers in part, played by a proxy in front of a
// real controller: an entry it cannot read, a page without its paging answer, every entry twice;
// and when a controller's account carries bits beside the ones that make it a controller.
#include "integration/TorvikQuellbrookSch/AlertEngineFixture.h"

#include "support/Dc2Copies.h"
#include "support/FaultingLdapProxy.h"

using namespace alertengine;

namespace
{
/// What a run over a faulted answer comes to.
enum class Outcome
{
    QueryFailed,     ///< the first search failed: nothing acted on, the alert says why
    Dc2Unavailable,  ///< DC2 is named unavailable: nothing acted on
    Whole,           ///< the answer is whole: the stale accounts alone disabled, each once
};

constexpr char kDc2Warning[] =
    "<font color=red>* Report may be Inaccurate because some following DCs were unavailable : DC2</font>";
constexpr char kNoActionText[] = "No action perform because some DCs are unavailable so inactivity time may be wrong.";
constexpr char kUnreadablePrefix[] =
    "E_ADS_CANT_CONVERT_DATATYPE  -- Extended Error --- LDAP Provider : The controller's answer held ";
} // namespace

/// Seven users of the test's unit that logged on at DC2 the day before the run's today (one of them
/// under a unit the alert does not take on DC2, where a move on DC1 has not reached, so that DC2 is
/// asked for it by GUID) and two stale ones that never logged on anywhere; DC1 and DC2 each behind a
/// proxy, the connection naming DC1's.
class AlertEngineWholeAnswerTest : public AlertEngineTest
{
protected:
    void SetUp() override
    {
        AlertEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
        const std::string away = "OU=Away," + m_unit;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.Add(away, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        std::vector<std::string> dns;
        for (int i = 0; i < 6; ++i)
        {
            m_active.insert(AddUser("a" + std::to_string(i)));
            dns.push_back(Dn(*m_active.rbegin()));
        }
        // Made under the unit apart, copied so to DC2, then moved on DC1 alone.
        const std::string moved = AddUser("g");
        ASSERT_TRUE(admin.Move(Dn(moved), away)) << admin.LastError();
        m_dc2 = std::make_unique<Dc2Copies>(std::vector<std::string>{s_suiteUnit, m_unit, m_target, away});
        ASSERT_TRUE(m_dc2->Made());
        dns.push_back("CN=" + moved + "," + away);
        ASSERT_TRUE(dc2copies::CopyToDc2(dns));
        ASSERT_TRUE(admin.Move("CN=" + moved + "," + away, m_unit)) << admin.LastError();
        m_active.insert(moved);
        std::vector<std::pair<std::string, std::int64_t>> logons;
        for (std::string dn : dns)
            logons.emplace_back(dn, dc2copies::TicksDaysFromNow(5));
        ASSERT_TRUE(dc2copies::SetLastLogons("dc2", logons));
        for (const char* tag : {"s0", "s1"})
            m_stale.insert(AddUser(tag));
        m_request = Request();
        m_request.m_units = m_units;
        m_request.m_disable = {true, "5", true};
        m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
        ReadChanges();
    }

    std::set<std::string> All() const
    {
        std::set<std::string> all = m_active;
        all.insert(m_stale.begin(), m_stale.end());
        return all;
    }

    void ReadChanges()
    {
        for (const std::string& sam : All())
            m_usns[sam] = Attribute(Dn(sam), "uSNChanged");
    }

    /// Every account enabled again, as the next case needs them, whatever this one did.
    void EnableAll()
    {
        std::string ldif, error;
        for (const std::string& sam : All())
            ldif += "dn: " + Dn(sam) + "\nchangetype: modify\nreplace: userAccountControl\nuserAccountControl: 512\n\n";
        ASSERT_TRUE(ModifyOnDc1(ldif, error)) << error;
        ReadChanges();
    }

    std::set<std::string> m_active, m_stale;
    std::unique_ptr<Dc2Copies> m_dc2;
    AlertRunRequest m_request;
    std::map<std::string, std::string> m_usns;
};

// Where a controller's answer decides inactivity (the first search, DC2's unit searches, DC2's
// look-up by GUID), an entry that cannot be read, or a page that ends without its paging answer
// after a cookie, is no answer: the query fails or DC2 is unavailable, named in the alert and the
// error file, and no account changes. A first page without the paging answer (the server ignored
// the control) and an entry sent twice are whole answers: each stale account is disabled once.
TEST_F(AlertEngineWholeAnswerTest, OnlyAWholeAnswerIsActedOnAndEachAccountOnce)
{
    const auto fault = [](const char* asksFor, int nRequest, int nEntries, LdapFault f, const char* value = "") {
        LdapCut cut{asksFor, nRequest, nEntries, 0};
        cut.fault = f;
        cut.value = value;
        return cut;
    };
    const struct
    {
        const char* name;
        bool bDc2;      ///< the fault is DC2's, else DC1's
        int nPageSize;  ///< the proxies' page size, 0: the client's
        LdapCut cut;
        Outcome outcome;
        const char* reason; ///< after the unreadable text or in place of it, the query's or DC2's
    } cases[] = {
        {"the first search, an entry without objectGUID", false, 0,
         fault("sAMAccountName", 1, 2, LdapFault::WithoutGuid), Outcome::QueryFailed,
         "an entry without a readable objectGUID: CN="},
        {"the first search, a lastLogon not a number", false, 0,
         fault("sAMAccountName", 1, 2, LdapFault::LastLogonValue, "abc"), Outcome::QueryFailed,
         "an entry whose lastLogon is not a non-negative integer: CN="},
        {"the first search, a negative lastLogon", false, 0,
         fault("sAMAccountName", 1, 2, LdapFault::LastLogonValue, "-5"), Outcome::QueryFailed,
         "an entry whose lastLogon is not a non-negative integer: CN="},
        {"the first search, its second page of 2 without paging", false, 2,
         fault("sAMAccountName", 2, 0, LdapFault::WithoutPaging), Outcome::QueryFailed, nullptr},
        {"DC2's unit search, an entry without objectGUID", true, 0, fault("lastLogon", 1, 2, LdapFault::WithoutGuid),
         Outcome::Dc2Unavailable, "an entry without a readable objectGUID"},
        {"DC2's unit search, a lastLogon not a number", true, 0,
         fault("lastLogon", 1, 2, LdapFault::LastLogonValue, "abc"), Outcome::Dc2Unavailable,
         "an entry whose lastLogon is not a non-negative integer"},
        {"DC2's unit search, a negative lastLogon", true, 0, fault("lastLogon", 1, 0, LdapFault::LastLogonValue, "-5"),
         Outcome::Dc2Unavailable, "an entry whose lastLogon is not a non-negative integer"},
        {"DC2's unit search, its second page of 2 without paging", true, 2,
         fault("lastLogon", 2, 0, LdapFault::WithoutPaging), Outcome::Dc2Unavailable, nullptr},
        // The unit's search on DC2 is the first request that asks for lastLogon, the target's the
        // second, the look-up the third.
        {"DC2's look-up by GUID, an entry without objectGUID", true, 0, fault("lastLogon", 3, 0, LdapFault::WithoutGuid),
         Outcome::Dc2Unavailable, "an entry without a readable objectGUID"},
        {"DC2's look-up by GUID, a lastLogon not a number", true, 0,
         fault("lastLogon", 3, 0, LdapFault::LastLogonValue, "abc"), Outcome::Dc2Unavailable,
         "an entry whose lastLogon is not a non-negative integer"},
        {"DC2's look-up by GUID, a negative lastLogon", true, 0,
         fault("lastLogon", 3, 0, LdapFault::LastLogonValue, "-5"), Outcome::Dc2Unavailable,
         "an entry whose lastLogon is not a non-negative integer"},
        {"DC2's unit search, its first page without paging", true, 2,
         fault("lastLogon", 1, 0, LdapFault::PagingIgnored), Outcome::Whole, nullptr},
        {"DC2 sends each entry twice", true, 0, fault("lastLogon", 1, 0, LdapFault::EachEntryTwice), Outcome::Whole,
         nullptr},
        {"the first search sends each entry twice", false, 0, fault("sAMAccountName", 1, 0, LdapFault::EachEntryTwice),
         Outcome::Whole, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnableAll();
        fs::remove(Domain("error.txt"));
        fs::remove(DayLog("DisableAccountLog"));
        ProxiedControllers controllers(c.bDc2 ? LdapCut{} : c.cut, c.bDc2 ? c.cut : LdapCut{}, c.nPageSize);
        ASSERT_TRUE(controllers.Made()) << controllers.Errors();
        ConnectTo(controllers.dc1.Server());
        m_lastResult = m_engine.RunAlertAndActions(m_request, StopToken::Program());

        EXPECT_EQ(controllers.Cuts(), 1) << controllers.Errors();
        auto mails = TakeMails();
        const std::string alert = mails[kAlertSubject].body;
        const std::vector<std::vector<std::string>> logged = LogLines(DayLog("DisableAccountLog"));
        if (c.outcome == Outcome::Whole)
        {
            EXPECT_EQ(alert.find("DCs were unavailable"), std::string::npos) << alert;
            EXPECT_EQ(ErrorFile(), "");
            EXPECT_EQ(LoggedAccounts(logged), std::multiset<std::string>(m_stale.begin(), m_stale.end()));
            const auto rows = TableRows(mails[kDisableSubject].body);
            EXPECT_EQ(rows.size(), m_stale.size()) << mails[kDisableSubject].body;
            for (const std::string& sam : m_active)
                EXPECT_EQ(Attribute(Dn(sam), "uSNChanged"), m_usns[sam]) << sam;
            for (const std::string& sam : m_stale)
            {
                EXPECT_EQ(Attribute(Dn(sam), "userAccountControl"), "514") << sam;
                EXPECT_NE(Attribute(Dn(sam), "uSNChanged"), m_usns[sam]) << sam;
            }
            continue;
        }
        for (const std::string& sam : All())
            EXPECT_EQ(Attribute(Dn(sam), "uSNChanged"), m_usns[sam]) << sam;
        EXPECT_TRUE(logged.empty());
        const std::string reason =
            c.reason ? kUnreadablePrefix + std::string(c.reason)
                     : "A protocol error occurred.  -- Extended Error --- LDAP Provider : the server ended a page "
                       "without the paged-results control after it had given a cookie";
        if (c.outcome == Outcome::QueryFailed)
        {
            const std::string line =
                "The account query failed, so no action was performed: " + m_unit + ": " + reason;
            EXPECT_NE(alert.find(line), std::string::npos) << alert;
            EXPECT_EQ(ErrorFile().rfind(line, 0), 0u) << ErrorFile();
            EXPECT_EQ(mails.size(), 1u);
            continue;
        }
        EXPECT_NE(alert.find(kDc2Warning), std::string::npos) << alert;
        const std::string errors = ErrorFile();
        EXPECT_EQ(errors.rfind("The domain controller DC2 did not answer the account query: error 0x", 0), 0u)
            << errors;
        EXPECT_NE(errors.find(": " + reason + "\r\n"), std::string::npos) << errors;
        const auto rows = TableRows(mails[kDisableSubject].body);
        for (const std::string& sam : m_stale)
            EXPECT_FALSE(RowOf(rows, sam).empty()) << sam;
        for (const auto& row : rows)
            EXPECT_EQ(row.at(5), kNoActionText) << row.at(0);
    }
}

namespace
{
/// A controller's computer account on DC1, the database's, with password-not-required set beside its
/// own bits for a while: the bits as they were come back when this goes.
class PasswordNotRequiredOn
{
public:
    explicit PasswordNotRequiredOn(const std::string& controller)
        : m_dn("CN=" + controller + ",OU=Domain Controllers," + DomainBaseDN())
    {
        const std::vector<std::string> values = LdapAdmin(PeerValue("TQB_DC1")).Read(m_dn, "userAccountControl");
        m_strBefore = values.empty() ? std::string() : values[0];
        m_bSet = !m_strBefore.empty() && Write(std::to_string(std::stol(m_strBefore) | 0x20));
    }
    ~PasswordNotRequiredOn()
    {
        if (m_bSet)
        {
            EXPECT_TRUE(Write(m_strBefore)) << m_strError;
        }
    }
    PasswordNotRequiredOn(const PasswordNotRequiredOn&) = delete;
    PasswordNotRequiredOn& operator=(const PasswordNotRequiredOn&) = delete;

    bool IsSet() const { return m_bSet; }
    const std::string& Error() const { return m_strError; }

private:
    bool Write(const std::string& value)
    {
        return ModifyOnDc1("dn: " + m_dn + "\nchangetype: modify\nreplace: userAccountControl\nuserAccountControl: " +
                               value + "\n",
                           m_strError);
    }

    std::string m_dn;
    std::string m_strBefore;
    std::string m_strError;
    bool m_bSet = false;
};
} // namespace

/// A suite of its own: the suite's unit is copied to DC2 once a suite.
using AlertEngineControllerMarks = AlertEngineWholeAnswerTest;

// A controller is one by its server-trust bit whatever else its account carries: with
// password-not-required on DC2's account DC2 is still asked, and with it on DC1's (the bound one)
// DC2 is not taken for the only controller. The accounts that logged on at DC2 are kept.
TEST_F(AlertEngineControllerMarks, AControllerWhoseAccountNeedsNoPasswordIsStillAsked)
{
    for (const char* controller : {"DC2", "DC1"})
    {
        SCOPED_TRACE(std::string(controller) + " needs no password");
        EnableAll();
        fs::remove(Domain("error.txt"));
        fs::remove(DayLog("DisableAccountLog"));
        const PasswordNotRequiredOn marked(controller);
        ASSERT_TRUE(marked.IsSet()) << marked.Error();
        std::vector<wxString> names, hosts;
        ASSERT_EQ(GetDomainControllers(Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), names,
                                       hosts),
                  S_OK);
        EXPECT_EQ(std::set<wxString>(names.begin(), names.end()), (std::set<wxString>{"DC1", "DC2"}));
        m_lastResult = m_engine.RunAlertAndActions(m_request, StopToken::Program());

        auto mails = TakeMails();
        EXPECT_EQ(mails[kAlertSubject].body.find("DCs were unavailable"), std::string::npos)
            << mails[kAlertSubject].body;
        EXPECT_EQ(ErrorFile(), "");
        for (const std::string& sam : m_active)
            EXPECT_EQ(Attribute(Dn(sam), "uSNChanged"), m_usns[sam]) << sam;
        EXPECT_EQ(LoggedAccounts(LogLines(DayLog("DisableAccountLog"))),
                  std::multiset<std::string>(m_stale.begin(), m_stale.end()));
    }
}
