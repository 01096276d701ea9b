#include "core/directory/AccountQuery.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "core/directory/AdsErrorText.h"
#include "core/directory/ControllerLogons.h"
#include "core/directory/DomainConnection.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSearch.h"
#include "platform/adsi/AdsSession.h"

namespace
{
// A connection that a stop of the caller cut short: the query ends as stopped, not failed.
bool StoppedByCaller(const AccountQueryContext& context, HRESULT hr)
{
    return hr == E_ABORT && context.StopRequested();
}

// What the listing of the domain's controllers found, before the last-logon pass starts (beside
// each its server object), and the first search's controller by its server object (empty when it
// names none).
struct ControllerListing
{
    HRESULT m_hr = S_OK;
    std::vector<wxString> m_names, m_hostNames, m_serverObjects;
    wxString m_strBoundServer;
};

// The last-logon pass, started beside the first search: asks each listed controller (but the one
// the first search reads) on its own session, at most a few at a time, for the same bases in the
// same scope as the first search, and keeps the latest real time per account, by objectGUID. When
// the bases are units, Finish asks each controller by GUID for the accounts of the first search its
// rows did not hold (an account moved into a chosen unit on the first controller alone is still
// under its old unit on the others). Finish waits for every controller and merges; the destructor
// abandons what still runs and waits for it, so no thread outlives the query.
class LastLogonPass
{
public:
    /// bUnits: the bases are units chosen by the user, and one the controller does not know is
    /// passed over as the first search passes it over.
    LastLogonPass(const AccountQueryContext& context, AdsSessions& sessions, const wxString& strServer,
                  ControllerListing listing, const wxString& strNamingContext, const std::vector<wxString>& bases,
                  bool bUnits);
    ~LastLogonPass();
    LastLogonPass(const LastLogonPass&) = delete;
    LastLogonPass& operator=(const LastLogonPass&) = delete;

    /// reasons: beside each unavailable controller, why it did not answer.
    void Finish(CSelDomainUsersList& accounts, std::vector<wxString>& unavailableDCs, std::vector<wxString>& reasons);

private:
    bool Stopped() const { return Stop().StopRequested(); }
    /// The caller's stop and the pass's own, given up by the destructor.
    StopToken Stop() const { return m_context.m_stop.And(m_bAbandoned); }
    bool KeepListingFailure(HRESULT hrListing);
    bool PlanAsks(const ControllerListing& listing);
    void NameUnavailable(std::vector<wxString>& unavailableDCs, std::vector<wxString>& reasons) const;
    void KeepResult(size_t nController, HRESULT hr);
    void AskEachAtOnce(const std::function<void(size_t)>& ask);
    void AskForAccountsNotSeen(size_t nController, const CSelDomainUsersList& accounts);
    void AskController(size_t nController);
    HRESULT AskController(const wxString& strHost, const std::vector<wxString>& bases, GuidSet* pSeen);

    const AccountQueryContext& m_context;
    AdsSessions& m_sessions;
    const wxString m_strServer;
    const wxString m_strNamingContext;
    const std::vector<wxString> m_bases;
    const bool m_bUnits;
    const int m_nScope;
    std::atomic<bool> m_bAbandoned{false};
    // Written by the constructor before the thread starts, read by the askers and after the join.
    std::vector<wxString> m_names, m_hosts;
    wxString m_strListingFailure;
    std::atomic<size_t> m_nextController{0};
    std::mutex m_mutex; // guards m_results once the workers run, and m_latest
    std::vector<HRESULT> m_results;
    std::vector<wxString> m_reasons; ///< beside each failed result, its text as its asker's thread had it
    LatestLogons m_latest;
    // Sized before the thread starts; each controller's entries written only by its asker.
    std::vector<GuidSet> m_seen; ///< units only: the GUIDs each controller's rows held
    std::vector<bool> m_asked;   ///< false for the controller the first search read
    std::thread m_thread;
};

LastLogonPass::LastLogonPass(const AccountQueryContext& context, AdsSessions& sessions, const wxString& strServer,
                             ControllerListing listing, const wxString& strNamingContext,
                             const std::vector<wxString>& bases, bool bUnits)
    : m_context(context), m_sessions(sessions), m_strServer(strServer), m_strNamingContext(strNamingContext),
      m_bases(DistinctBases(bases)), m_bUnits(bUnits),
      m_nScope(context.m_bSubtree ? ADS_SCOPE_SUBTREE : ADS_SCOPE_ONELEVEL), m_names(std::move(listing.m_names))
{
    if (KeepListingFailure(listing.m_hr) || !PlanAsks(listing))
        return;
    m_thread = std::thread([this] { AskEachAtOnce([this](size_t i) { AskController(i); }); });
}

LastLogonPass::~LastLogonPass()
{
    m_bAbandoned = true;
    if (m_thread.joinable())
        m_thread.join();
}

// The reports warn and the scheduler holds back when a controller is missing; a listing that
// failed must do the same, or one controller's data would pass for the domain's.
bool LastLogonPass::KeepListingFailure(HRESULT hrListing)
{
    if (SUCCEEDED(hrListing) && !m_names.empty())
        return false;
    m_strListingFailure = FAILED(hrListing) ? AdsErrorText(hrListing) : wxString(kNoControllerFoundText);
    return true;
}

// Each listed controller is asked but the one the first search reads, known by the name it was
// bound by or by its server object. False when that leaves none to ask. The bound one answers
// whatever the listing says, so a listing of one other controller still has that one asked.
bool LastLogonPass::PlanAsks(const ControllerListing& listing)
{
    const std::vector<wxString>& hostNames = listing.m_hostNames;
    m_hosts.resize(m_names.size());
    m_results.assign(m_names.size(), E_ABORT);
    m_reasons.resize(m_names.size());
    m_seen.resize(m_bUnits ? m_names.size() : 0);
    m_asked.assign(m_names.size(), true);
    for (size_t i = 0; i < m_names.size(); ++i)
    {
        // The certificate names the host, so that is what is bound; the report names the controller.
        m_hosts[i] = hostNames[i].empty() ? m_names[i] : hostNames[i];
        // The first search's rows already hold that controller's values.
        const wxString& strServerObject = listing.m_serverObjects[i];
        if (m_hosts[i].CmpNoCase(m_strServer) == 0 ||
            (!strServerObject.empty() && strServerObject.CmpNoCase(listing.m_strBoundServer) == 0))
        {
            m_results[i] = S_OK;
            m_asked[i] = false;
        }
    }
    return std::find(m_asked.begin(), m_asked.end(), true) != m_asked.end();
}

void LastLogonPass::Finish(CSelDomainUsersList& accounts, std::vector<wxString>& unavailableDCs,
                           std::vector<wxString>& reasons)
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_bUnits && !m_results.empty())
        AskEachAtOnce([this, &accounts](size_t i) { AskForAccountsNotSeen(i, accounts); });
    MergeLatest(accounts, m_latest);
    NameUnavailable(unavailableDCs, reasons);
}

// The controllers that could not be asked, or the one entry that says why none could be listed.
void LastLogonPass::NameUnavailable(std::vector<wxString>& unavailableDCs, std::vector<wxString>& reasons) const
{
    if (!m_strListingFailure.empty())
    {
        unavailableDCs.push_back(kControllersNotListedText + m_strListingFailure);
        reasons.emplace_back(); // the entry says it
        return;
    }
    for (size_t i = 0; i < m_results.size(); ++i)
        if (FAILED(m_results[i]) && m_results[i] != E_ABORT)
        {
            unavailableDCs.push_back(m_names[i]);
            reasons.push_back(m_reasons[i]);
        }
}

// A controller's result, kept on its asker's thread, whose extended error is the failure's; a stop
// is no failure.
void LastLogonPass::KeepResult(size_t nController, HRESULT hr)
{
    const HRESULT kept = FAILED(hr) && Stopped() ? E_ABORT : hr;
    const wxString strReason = FAILED(kept) && kept != E_ABORT ? AdsFailureWithCode(kept) : wxString();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results[nController] = kept;
    m_reasons[nController] = strReason;
}

// Once the askers are done: a controller asked to the end is asked for the first search's accounts
// its rows did not hold; one that fails now is unavailable. Each controller on its own session, so
// they are asked at once as in the pass itself.
void LastLogonPass::AskForAccountsNotSeen(size_t nController, const CSelDomainUsersList& accounts)
{
    if (!m_asked[nController] || FAILED(m_results[nController]))
        return;
    const std::vector<ObjectGuidBytes> missing = AccountsNotSeen(accounts, m_seen[nController]);
    if (missing.empty())
        return;
    // Texts of this thread's own: a text's conversion buffers are not for sharing.
    const wxString strHost(m_hosts[nController].wc_str());
    const wxString strNamingContext(m_strNamingContext.wc_str());
    const StopToken stop = Stop();
    AdsSession& session = m_sessions.For(strHost);
    AdsSession::StopScope scope(session, stop);
    const HRESULT hr = AskControllerByGuid(session, strNamingContext, missing, stop,
                                           [this](const ObjectGuidBytes& guid, const CDateTime& time) {
                                               std::lock_guard<std::mutex> lock(m_mutex);
                                               KeepLatest(m_latest, guid, time);
                                               return !Stopped();
                                           });
    if (FAILED(hr))
        KeepResult(nController, hr);
}

// Calls ask for each controller, at most a few at once. This thread is one of the askers; a thread
// the system refuses only means fewer at once.
void LastLogonPass::AskEachAtOnce(const std::function<void(size_t)>& ask)
{
    m_nextController = 0;
    const auto asker = [this, &ask] {
        for (size_t i = m_nextController++; i < m_names.size() && !Stopped(); i = m_nextController++)
            ask(i);
    };
    std::vector<std::thread> workers;
    try
    {
        for (size_t n = 1; n < std::min(kMaxControllerConnections, m_names.size()); ++n)
            workers.emplace_back(asker);
    }
    catch (const std::system_error&)
    {
    }
    asker();
    for (std::thread& worker : workers)
        worker.join();
}

void LastLogonPass::AskController(size_t nController)
{
    if (m_results[nController] == S_OK)
        return;
    // Texts of this thread's own: a text's conversion buffers are not for sharing.
    std::vector<wxString> bases;
    for (const wxString& strBase : m_bases)
        bases.emplace_back(strBase.wc_str());
    KeepResult(nController, AskController(wxString(m_hosts[nController].wc_str()), bases,
                                           m_bUnits ? &m_seen[nController] : nullptr));
}

// E_ABORT when a stop ended it before the controller answered: not asked, so not unavailable.
// The session is opened even without a base, so that a controller that cannot be reached is named.
// pSeen, when given, gets the GUID of every row, this thread's controller's alone.
HRESULT LastLogonPass::AskController(const wxString& strHost, const std::vector<wxString>& bases, GuidSet* pSeen)
{
    AdsSession& session = m_sessions.For(strHost);
    const StopToken stop = Stop();
    AdsSession::StopScope scope(session, stop);
    std::unique_ptr<AdsObject> base;
    const HRESULT hr = AskControllerLogons(session, bases, m_nScope, m_bUnits, stop, base,
                                           [this, pSeen](const ObjectGuidBytes& guid, const CDateTime& time) {
                                               if (Stopped())
                                                   return false;
                                               if (pSeen)
                                                   pSeen->insert(guid);
                                               if (!time.IsValid() || time.IsZero())
                                                   return true;
                                               std::lock_guard<std::mutex> lock(m_mutex);
                                               KeepLatest(m_latest, guid, time);
                                               return true;
                                           });
    return FAILED(hr) && Stopped() ? E_ABORT : hr;
}

// Why a column of a first-search row that decides an account's inactivity cannot be read, or empty
// when it can (or decides nothing: such a column unreadable is only left out).
wxString UnreadableDecidingColumn(AccountColumn kind, HRESULT hrColumn, const AdsColumn& column)
{
    if (kind == AccountColumn::ObjectGuid || kind == AccountColumn::ObjectGuidKey)
        return UnreadableGuid(hrColumn, column);
    if (kind == AccountColumn::LastLogon)
        return UnreadableLastLogon(hrColumn, column);
    return wxString();
}

// The start every query shares, on the first search's session (the caller's stop reaching it):
// the naming context, then the controllers. False with the reason in the context when the
// server cannot be bound; true with an empty naming context when a stop ended it or the server
// has none, and there is nothing to search.
bool StartQuery(AccountQueryContext& context, AdsSession& session, wxString& strNamingContext,
                ControllerListing& listing)
{
    const HRESULT hr = ReadNamingContext(session, strNamingContext, &listing.m_strBoundServer);
    if (StoppedByCaller(context, hr))
    {
        strNamingContext.clear();
        return true;
    }
    if (FAILED(hr))
    {
        context.m_strError = AdsErrorText(hr);
        return false;
    }
    if (strNamingContext.empty() || context.StopRequested())
    {
        strNamingContext.clear();
        return true;
    }
    // One short search before the first: so that the pass can ask the other controllers beside
    // it, and the first search's connection is the one the listing used.
    listing.m_hr =
        ListControllers(session, strNamingContext, listing.m_names, listing.m_hostNames, &listing.m_serverObjects);
    if (context.StopRequested())
    {
        strNamingContext.clear();
        return true;
    }
    // A listing cut short names only some controllers: the ones it left out would never be asked.
    if (FAILED(listing.m_hr))
    {
        context.m_strError = kControllersNotListedText + AdsErrorText(listing.m_hr);
        return false;
    }
    return true;
}

// The first search of a domain query: every account under the naming context.
bool SearchDomain(AccountQueryContext& context, AdsSession& session, const wxString& strNamingContext)
{
    std::unique_ptr<AdsObject> domain;
    const HRESULT hr = session.Bind(strNamingContext, domain);
    if (FAILED(hr))
    {
        context.m_strError = AdsErrorText(hr);
        return false;
    }
    return SearchAccounts(*domain, context);
}

// The first search of a unit query: the accounts of each unit in turn.
bool SearchUnits(AccountQueryContext& context, AdsSession& session, const std::vector<wxString>& ouDNs)
{
    for (const wxString& strDN : ouDNs)
    {
        if (context.StopRequested())
            break;
        // Read once, which proves the unit is there before its accounts are asked for.
        std::unique_ptr<AdsObject> unit;
        HRESULT hr = session.Bind(strDN, unit);
        if (SUCCEEDED(hr))
            hr = unit->GetInfoEx({});
        // A unit removed since it was chosen is passed over, but named: its accounts are not in the
        // answer. A server that stops answering between units must not pass for a unit that is empty.
        if (hr == HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT))
        {
            context.m_missingUnits.push_back(strDN);
            continue;
        }
        if (StoppedByCaller(context, hr))
            break;
        if (FAILED(hr))
            context.m_strError = AdsErrorText(hr);
        if (FAILED(hr) || !SearchAccounts(*unit, context))
        {
            context.m_strError = strDN + ": " + context.m_strError;
            return false;
        }
    }
    return true;
}

// The query on the caller's sessions: the domain's accounts, or with pUnits those of the units.
// bOneOff: the sessions end with the query, and the first search's connection is closed as soon
// as its rows are in rather than kept while the other controllers are still asked.
bool QueryAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs, AdsSessions& sessions,
                   const wxString& strServer, bool bOneOff, const std::vector<wxString>* pUnits)
{
    unavailableDCs.clear();
    context.m_unavailableReasons.clear();
    context.m_strError.clear();
    context.m_bases.clear();
    context.m_missingUnits.clear();
    context.m_bUnits = pUnits != nullptr;
    AdsSession& session = sessions.For(strServer);
    AdsSession::StopScope scope(session, context.m_stop);
    wxString strNamingContext;
    ControllerListing listing;
    if (!StartQuery(context, session, strNamingContext, listing))
        return false;
    if (strNamingContext.empty())
        return true;
    context.m_bases = pUnits ? *pUnits : std::vector<wxString>{strNamingContext};
    LastLogonPass pass(context, sessions, strServer, std::move(listing), strNamingContext, context.m_bases,
                       context.m_bUnits);
    const bool bSearched = pUnits ? SearchUnits(context, session, *pUnits)
                                  : SearchDomain(context, session, strNamingContext);
    // A unit given twice is named once.
    context.m_missingUnits = DistinctBases(context.m_missingUnits);
    if (!bSearched)
        return false;
    // An account the server sent twice (or under two units) is one account, acted on once.
    KeepEachAccountOnce(context.m_accounts);
    if (bOneOff)
        session.Close();
    pass.Finish(context.m_accounts, unavailableDCs, context.m_unavailableReasons);
    return true;
}
}

AccountQueryContext::AccountQueryContext(AccountQueryProgram program) : m_program(program)
{
}

AccountQueryContext::~AccountQueryContext()
{
    m_accounts.clear();
}

wxString UnavailableControllerLine(const wxString& strEntry, const wxString& strReason)
{
    return strReason.empty() ? strEntry
                             : "The domain controller " + strEntry + " did not answer the account query: " + strReason;
}

bool FoundNoUnit(const AccountQueryContext& context)
{
    return context.m_bUnits && !context.m_bases.empty() &&
           context.m_missingUnits.size() == DistinctBases(context.m_bases).size();
}

const std::vector<wxString>& AccountSearchAttributes(AccountQueryProgram program)
{
    static const std::vector<wxString> kMain = {
        "name",          "sAMAccountType", "distinguishedName", "lastLogon", "sAMAccountName", "lastKnownParent",
        "userAccountControl", "whenCreated", "whenChanged",     "mail",      "accountExpires", "objectGUID"};
    static const std::vector<wxString> kScheduler = {
        "name",           "objectGUID",      "objectClass",        "sAMAccountType", "distinguishedName",
        "lastLogon",      "sAMAccountName",  "lastKnownParent",    "userAccountControl", "whenCreated",
        "whenChanged",    "mail",            "accountExpires",     "isCriticalSystemObject", "objectSid"};
    return program == AccountQueryProgram::Scheduler ? kScheduler : kMain;
}

bool SearchAccounts(AdsObject& base, AccountQueryContext& context)
{
    const std::vector<AdsSearchPref> prefs = {
        AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
        AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, context.m_bSubtree ? ADS_SCOPE_SUBTREE : ADS_SCOPE_ONELEVEL),
        AdsSearchPref::Boolean(ADS_SEARCHPREF_TOMBSTONE, true),
    };
    HRESULT hr = base.SetSearchPreference(prefs);
    std::unique_ptr<AdsSearch> search;
    const std::vector<wxString>& attributes = AccountSearchAttributes(context.Program());
    if (SUCCEEDED(hr))
        hr = base.ExecuteSearch(kAccountFilter, attributes, search);
    // Each column's field told once for the whole search, not by its name in every row.
    // The main program's record keeps no GUID text: its objectGUID is only the join's key.
    std::vector<AccountColumn> kinds;
    for (const wxString& strName : attributes)
        kinds.push_back(context.Program() == AccountQueryProgram::Main && strName == "objectGUID"
                            ? AccountColumn::ObjectGuidKey
                            : ResolveAccountColumn(strName));
    AdsColumn column;
    if (SUCCEEDED(hr))
        hr = search->GetFirstRow();
    while (hr == S_OK)
    {
        if (context.StopRequested())
            return true;
        CSelDomainUsersInfo record;
        bool bTrust = false;
        wxString strUnreadable;
        for (size_t i = 0; i < kinds.size(); ++i)
        {
            const HRESULT hrColumn = search->GetColumn(i, column);
            if (strUnreadable.empty())
                strUnreadable = UnreadableDecidingColumn(kinds[i], hrColumn, column);
            if (hrColumn != S_OK)
                continue;
            ApplyAccountColumn(kinds[i], column, record);
            if (column.m_type == AdsType::Integer && kinds[i] == AccountColumn::UserAccountControl)
                bTrust = (column.m_values.front().m_nNumber & kInterdomainTrustBit) != 0;
        }
        if (!strUnreadable.empty())
        {
            hr = UnreadableAnswer(strUnreadable + ": " + record.distinguishedName);
            break;
        }
        if (!bTrust)
            context.m_accounts.push_back(std::move(record));
        hr = search->GetNextRow();
    }
    // A stop while the server was still answering is a stop, not a failure, whatever error the
    // cut-short search gave.
    if (hr == S_ADS_NOMORE_ROWS || StoppedByCaller(context, hr) || context.StopRequested())
        return true;
    // A search that breaks off part-way has not listed the domain: that is a failure, not the end.
    context.m_strError = AdsErrorText(hr);
    return false;
}

HRESULT GetDomainControllers(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                             std::vector<wxString>& names, std::vector<wxString>& hostNames)
{
    AdsSession session(strServer, strUser, strPassword);
    wxString strNamingContext;
    HRESULT hr = ReadNamingContext(session, strNamingContext);
    if (SUCCEEDED(hr) && strNamingContext.empty())
        hr = HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT);
    return SUCCEEDED(hr) ? ListControllers(session, strNamingContext, names, hostNames) : hr;
}

HRESULT QueryLastLogonOnDC(AccountQueryContext& context, const wxString& strUser, const wxString& strPassword,
                           const wxString& strController)
{
    AdsSession session(strController, strUser, strPassword, context.m_stop);
    std::vector<wxString> bases = DistinctBases(context.m_bases);
    // The whole domain when no query filled the context; the accounts the units did not hold are
    // asked for by GUID over it.
    wxString strNamingContext;
    HRESULT hr = S_OK;
    if (bases.empty() || context.m_bUnits)
        hr = ReadNamingContext(session, strNamingContext);
    if (SUCCEEDED(hr) && bases.empty() && !strNamingContext.empty())
        bases.push_back(strNamingContext);
    LatestLogons latest;
    GuidSet seen;
    const auto onRow = [&](const ObjectGuidBytes& guid, const CDateTime& time) {
        if (context.StopRequested())
            return false;
        seen.insert(guid);
        KeepLatest(latest, guid, time);
        return true;
    };
    if (SUCCEEDED(hr))
        hr = AskControllerLogons(session, bases, context.m_bSubtree ? ADS_SCOPE_SUBTREE : ADS_SCOPE_ONELEVEL,
                                 context.m_bUnits, context.m_stop, context.m_pController, onRow);
    if (SUCCEEDED(hr) && context.m_bUnits && !strNamingContext.empty())
        hr = AskControllerByGuid(session, strNamingContext, AccountsNotSeen(context.m_accounts, seen),
                                 context.m_stop, onRow);
    if (StoppedByCaller(context, hr))
        hr = S_OK;
    context.m_pController.reset();
    MergeLatest(context.m_accounts, latest);
    context.m_hrController = hr;
    return hr;
}

bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           const wxString& /*strDomain*/, const DomainAccount& account)
{
    AdsSessions sessions(account.m_strUser, account.m_strPassword);
    return QueryAccounts(context, unavailableDCs, sessions, account.m_strServer, true, nullptr);
}

bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           AdsSessions& sessions, const wxString& strServer)
{
    return QueryAccounts(context, unavailableDCs, sessions, strServer, false, nullptr);
}

bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, const wxString& /*strDomain*/,
                       const DomainAccount& account)
{
    AdsSessions sessions(account.m_strUser, account.m_strPassword);
    return QueryAccounts(context, unavailableDCs, sessions, account.m_strServer, true, &ouDNs);
}

bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, AdsSessions& sessions, const wxString& strServer)
{
    return QueryAccounts(context, unavailableDCs, sessions, strServer, false, &ouDNs);
}
