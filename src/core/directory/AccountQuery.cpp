#include "core/directory/AccountQuery.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/directory/AdsErrorText.h"
#include "core/directory/DomainConnection.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSearch.h"
#include "platform/adsi/AdsSession.h"

namespace
{
// Controllers that are also domain controllers of the domain: the server-trust and
// trusted-for-delegation bits set, without the password-not-required bit. The negation needs its
// own parentheses to be a filter at all.
constexpr const char* kDomainControllerFilter =
    "(&(sAMAccountType=805306369)(userAccountControl:1.2.840.113556.1.4.803:=532480)"
    "(!(userAccountControl:1.2.840.113556.1.4.803:=532512)))";

using StopCheck = std::function<bool()>;

// The caller's stop flag for the connections of the caller's thread; none when there is no flag.
StopCheck CallerStop(const AccountQueryContext& context)
{
    if (!context.m_pStop)
        return {};
    return [&context] { return context.StopRequested(); };
}

// A connection that a stop of the caller cut short: the query ends as stopped, not failed.
bool Stopped(const AccountQueryContext& context, HRESULT hr)
{
    return hr == E_ABORT && context.StopRequested();
}

// The domain's controllers below its naming context, on the session's connection.
HRESULT ListControllers(AdsSession& session, const wxString& strNamingContext, std::vector<wxString>& names,
                        std::vector<wxString>& hostNames)
{
    std::unique_ptr<AdsObject> domain;
    HRESULT hr = session.Bind(strNamingContext, domain);
    if (FAILED(hr))
        return hr;
    hr = domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
                                      AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE)});
    if (FAILED(hr))
        return hr;
    std::unique_ptr<AdsSearch> search;
    hr = domain->ExecuteSearch(kDomainControllerFilter, {"name", "dNSHostName"}, search);
    if (FAILED(hr))
        return hr;
    for (hr = search->GetNextRow(); hr == S_OK; hr = search->GetNextRow())
    {
        AdsColumn name, host;
        if (search->GetColumn("name", name) != S_OK)
            continue;
        // Kept side by side, so that a controller without a host name is still bound by its name.
        names.push_back(name.m_values.front().m_strText);
        hostNames.push_back(search->GetColumn("dNSHostName", host) == S_OK ? host.m_values.front().m_strText
                                                                           : wxString());
    }
    return hr == S_ADS_NOMORE_ROWS ? S_OK : hr;
}

// A controller's value against the record's: a real time that is later wins; "never" and "no
// value" never replace anything.
void MergeLastLogon(CDateTime& record, const CDateTime& controller)
{
    if (!controller.IsValid())
        return;
    if (!record.IsValid())
    {
        if (!controller.IsZero())
            record = controller;
    }
    else if (controller > record)
        record = controller;
}

// Records are joined to a controller's rows by objectGUID: a DN is not the same on every
// controller until a move or rename has reached them all, and a logon matched by it would be lost.
struct GuidHash
{
    size_t operator()(const ObjectGuidBytes& guid) const
    {
        std::uint64_t nLow = 0, nHigh = 0;
        std::memcpy(&nLow, guid.data(), sizeof nLow);
        std::memcpy(&nHigh, guid.data() + sizeof nLow, sizeof nHigh);
        return static_cast<size_t>(nLow ^ (nHigh * 0x9E3779B97F4A7C15ull));
    }
};
using GuidSet = std::unordered_set<ObjectGuidBytes, GuidHash>;

// The latest real logon the controllers gave, by objectGUID. Only real times are kept: "never"
// and "no value" change no record, and leaving them out keeps the table small.
using LatestLogons = std::unordered_map<ObjectGuidBytes, CDateTime, GuidHash>;

void KeepLatest(LatestLogons& latest, const ObjectGuidBytes& guid, const CDateTime& controller)
{
    if (!controller.IsValid() || controller.IsZero())
        return;
    auto it = latest.find(guid);
    if (it == latest.end())
        latest.emplace(guid, controller);
    else if (controller > it->second)
        it->second = controller;
}

// Which of these rules is applied first makes no difference: every record ends with the latest
// real time of all, or keeps its own state when nobody knows one.
void MergeLatest(CSelDomainUsersList& accounts, const LatestLogons& latest)
{
    if (latest.empty())
        return;
    for (CSelDomainUsersInfo& record : accounts)
    {
        if (!record.hasGuidKey)
            continue;
        const auto it = latest.find(record.guidKey);
        if (it != latest.end())
            MergeLastLogon(record.lastLogonTime, it->second);
    }
}

// One controller's objectGUID and lastLogon of every account of the filter below the base (in
// that scope), each row handed to onRow with its GUID and time. 0 when the controller was asked to
// the end or a stop ended it; its failure otherwise. A row without a GUID cannot be joined and is
// passed over.
template <typename OnRow>
HRESULT ReadControllerLogons(AdsObject& base, int nScope, const wxString& strFilter, OnRow onRow)
{
    HRESULT hr = base.SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
                                           AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, nScope)});
    std::unique_ptr<AdsSearch> search;
    if (SUCCEEDED(hr))
        hr = base.ExecuteSearch(strFilter, {"objectGUID", "lastLogon"}, search);
    if (FAILED(hr))
        return hr;
    AdsColumn guidColumn, lastLogon;
    ObjectGuidBytes guid{};
    for (hr = search->GetNextRow(); hr == S_OK; hr = search->GetNextRow())
    {
        if (search->GetColumn(size_t(0), guidColumn) != S_OK)
            continue;
        const std::vector<unsigned char>& bytes = guidColumn.m_values.front().m_bytes;
        if (bytes.size() != guid.size())
            continue;
        std::copy(bytes.begin(), bytes.end(), guid.begin());
        CDateTime controllerTime; // no lastLogon: the zero date
        if (search->GetColumn(size_t(1), lastLogon) == S_OK)
            controllerTime = CDateTime::FromDirectoryTicks(lastLogon.m_values.front().m_nNumber);
        if (!onRow(guid, controllerTime))
            return S_OK;
    }
    // Rows taken before a break-off stand (they are real values), but the controller was not
    // asked to the end, and the caller must say so.
    return hr == S_ADS_NOMORE_ROWS ? S_OK : hr;
}

// One controller's logons below each base (in that scope) through its session, each row handed
// to onRow, the base being searched bound in base. A base the controller does not know is passed
// over when the bases are units the user chose. A kept connection that dropped is opened once more
// and the controller asked again: its rows only ever raise a time, so twice does no harm.
template <typename OnRow>
HRESULT AskControllerLogons(AdsSession& session, const std::vector<wxString>& bases, int nScope, bool bUnits,
                            const StopCheck& stopped, std::unique_ptr<AdsObject>& base, OnRow onRow)
{
    return session.Run([&] {
        for (const wxString& strBase : bases)
        {
            HRESULT hr = session.Bind(strBase, base);
            if (SUCCEEDED(hr))
                hr = ReadControllerLogons(*base, nScope, kAccountFilter, onRow);
            base.reset();
            if (bUnits && hr == HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT))
                continue;
            if (FAILED(hr) || (stopped && stopped()))
                return hr;
        }
        return S_OK;
    });
}

// GUIDs asked for in one search when a controller is asked for accounts by GUID.
constexpr size_t kGuidsPerSearch = 100;

// The accounts of the filter among those GUIDs: each GUID's bytes escaped as a filter needs them.
wxString GuidFilter(std::vector<ObjectGuidBytes>::const_iterator first,
                    std::vector<ObjectGuidBytes>::const_iterator last)
{
    static const char kHex[] = "0123456789abcdef";
    std::string strFilter = std::string("(&") + kAccountFilter + "(|";
    for (auto it = first; it != last; ++it)
    {
        strFilter += "(objectGUID=";
        for (const std::uint8_t b : *it)
        {
            strFilter += '\\';
            strFilter += kHex[b >> 4];
            strFilter += kHex[b & 0x0F];
        }
        strFilter += ')';
    }
    return wxString::FromAscii((strFilter + "))").c_str());
}

// The accounts of the list the controller's rows under the bases did not hold, by GUID (each once):
// moved into a chosen unit on another controller only, or not on that controller yet.
std::vector<ObjectGuidBytes> AccountsNotSeen(const CSelDomainUsersList& accounts, const GuidSet& seen)
{
    std::vector<ObjectGuidBytes> missing;
    GuidSet listed;
    for (const CSelDomainUsersInfo& record : accounts)
        if (record.hasGuidKey && seen.count(record.guidKey) == 0 && listed.insert(record.guidKey).second)
            missing.push_back(record.guidKey);
    return missing;
}

// Asks the controller for those accounts by GUID over its whole domain, wherever it holds them,
// a batch at a time; each row handed to onRow as the base searches hand theirs.
template <typename OnRow>
HRESULT AskControllerByGuid(AdsSession& session, const wxString& strNamingContext,
                            const std::vector<ObjectGuidBytes>& guids, const StopCheck& stopped, OnRow onRow)
{
    for (size_t nFirst = 0; nFirst < guids.size(); nFirst += kGuidsPerSearch)
    {
        if (stopped && stopped())
            return S_OK;
        const auto first = guids.begin() + static_cast<std::ptrdiff_t>(nFirst);
        const auto last = guids.begin() + static_cast<std::ptrdiff_t>(std::min(guids.size(), nFirst + kGuidsPerSearch));
        const wxString strFilter = GuidFilter(first, last);
        const HRESULT hr = session.Run([&] {
            std::unique_ptr<AdsObject> domain;
            HRESULT hrSearch = session.Bind(strNamingContext, domain);
            return SUCCEEDED(hrSearch) ? ReadControllerLogons(*domain, ADS_SCOPE_SUBTREE, strFilter, onRow) : hrSearch;
        });
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Each base once (letter case ignored), in the order given.
std::vector<wxString> DistinctBases(const std::vector<wxString>& bases)
{
    std::vector<wxString> distinct;
    for (const wxString& strBase : bases)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const wxString& strKept) { return strKept.CmpNoCase(strBase) == 0; }))
            distinct.push_back(strBase);
    return distinct;
}

// What the listing of the domain's controllers found, before the last-logon pass starts.
struct ControllerListing
{
    HRESULT m_hr = S_OK;
    std::vector<wxString> m_names, m_hostNames;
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
                  bool bUnits)
        : m_context(context), m_sessions(sessions), m_strServer(strServer), m_strNamingContext(strNamingContext),
          m_bases(DistinctBases(bases)), m_bUnits(bUnits),
          m_nScope(context.m_bSubtree ? ADS_SCOPE_SUBTREE : ADS_SCOPE_ONELEVEL), m_names(std::move(listing.m_names))
    {
        // The reports warn and the scheduler holds back when a controller is missing; a listing
        // that failed must do the same, or one controller's data would pass for the domain's.
        if (FAILED(listing.m_hr) || m_names.empty())
        {
            m_strListingFailure = FAILED(listing.m_hr) ? AdsErrorText(listing.m_hr) : wxString(kNoControllerFoundText);
            return;
        }
        if (m_names.size() == 1)
            return;
        m_hosts.resize(m_names.size());
        m_results.assign(m_names.size(), E_ABORT);
        m_seen.resize(m_bUnits ? m_names.size() : 0);
        m_asked.assign(m_names.size(), true);
        for (size_t i = 0; i < m_names.size(); ++i)
        {
            // The certificate names the host, so that is what is bound; the report names the controller.
            m_hosts[i] = listing.m_hostNames[i].empty() ? m_names[i] : listing.m_hostNames[i];
            // The first search's rows already hold that controller's values.
            if (m_hosts[i].CmpNoCase(m_strServer) == 0)
            {
                m_results[i] = S_OK;
                m_asked[i] = false;
            }
        }
        m_thread = std::thread([this] { Run(); });
    }

    ~LastLogonPass()
    {
        m_bAbandoned = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    LastLogonPass(const LastLogonPass&) = delete;
    LastLogonPass& operator=(const LastLogonPass&) = delete;

    void Finish(CSelDomainUsersList& accounts, std::vector<wxString>& unavailableDCs)
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_bUnits)
            AskForAccountsNotSeen(accounts);
        MergeLatest(accounts, m_latest);
        if (!m_strListingFailure.empty())
        {
            unavailableDCs.push_back(kControllersNotListedText + m_strListingFailure);
            return;
        }
        for (size_t i = 0; i < m_results.size(); ++i)
            if (FAILED(m_results[i]) && m_results[i] != E_ABORT)
                unavailableDCs.push_back(m_names[i]);
    }

private:
    bool Stopped() const { return m_bAbandoned || m_context.StopRequested(); }

    // On the caller's thread, once the askers are done: each controller asked to the end is asked
    // for the first search's accounts its rows did not hold; one that fails now is unavailable.
    void AskForAccountsNotSeen(const CSelDomainUsersList& accounts)
    {
        const StopCheck stopped = [this] { return Stopped(); };
        for (size_t i = 0; i < m_results.size() && !Stopped(); ++i)
        {
            if (!m_asked[i] || FAILED(m_results[i]))
                continue;
            const std::vector<ObjectGuidBytes> missing = AccountsNotSeen(accounts, m_seen[i]);
            if (missing.empty())
                continue;
            AdsSession& session = m_sessions.For(m_hosts[i]);
            AdsSession::StopScope scope(session, stopped);
            const HRESULT hr = AskControllerByGuid(session, m_strNamingContext, missing, stopped,
                                                   [this](const ObjectGuidBytes& guid, const CDateTime& time) {
                                                       KeepLatest(m_latest, guid, time);
                                                       return !Stopped();
                                                   });
            if (FAILED(hr))
                m_results[i] = Stopped() ? E_ABORT : hr;
        }
    }

    void Run()
    {
        // This thread is one of the askers; a thread the system refuses only means fewer at once.
        std::vector<std::thread> workers;
        try
        {
            for (size_t n = 1; n < std::min(kMaxControllerConnections, m_names.size()); ++n)
                workers.emplace_back([this] { AskControllers(); });
        }
        catch (const std::system_error&)
        {
        }
        AskControllers();
        for (std::thread& worker : workers)
            worker.join();
    }

    void AskControllers()
    {
        // Texts of this thread's own: a text's conversion buffers are not for sharing.
        std::vector<wxString> bases;
        for (const wxString& strBase : m_bases)
            bases.emplace_back(strBase.wc_str());
        for (size_t i = m_nextController++; i < m_names.size(); i = m_nextController++)
        {
            if (m_results[i] == S_OK)
                continue;
            if (Stopped())
                break;
            const HRESULT hr = AskController(wxString(m_hosts[i].wc_str()), bases, m_bUnits ? &m_seen[i] : nullptr);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_results[i] = hr;
        }
    }

    // E_ABORT when a stop ended it before the controller answered: not asked, so not unavailable.
    // The session is opened even without a base, so that a controller that cannot be reached is named.
    // pSeen, when given, gets the GUID of every row, this thread's controller's alone.
    HRESULT AskController(const wxString& strHost, const std::vector<wxString>& bases, GuidSet* pSeen)
    {
        AdsSession& session = m_sessions.For(strHost);
        const StopCheck stopped = [this] { return Stopped(); };
        AdsSession::StopScope scope(session, stopped);
        std::unique_ptr<AdsObject> base;
        const HRESULT hr = AskControllerLogons(session, bases, m_nScope, m_bUnits, stopped, base,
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
    LatestLogons m_latest;
    // Sized before the thread starts; each controller's entries written only by its asker.
    std::vector<GuidSet> m_seen; ///< units only: the GUIDs each controller's rows held
    std::vector<bool> m_asked;   ///< false for the controller the first search read
    std::thread m_thread;
};

// The start every query shares, on the first search's session (the caller's stop reaching it):
// the naming context, then the controllers. False with the reason in the context when the
// server cannot be bound; true with an empty naming context when a stop ended it or the server
// has none, and there is nothing to search.
bool StartQuery(AccountQueryContext& context, AdsSession& session, wxString& strNamingContext,
                ControllerListing& listing)
{
    const HRESULT hr = ReadNamingContext(session, strNamingContext);
    if (Stopped(context, hr))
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
    listing.m_hr = ListControllers(session, strNamingContext, listing.m_names, listing.m_hostNames);
    if (context.StopRequested())
        strNamingContext.clear();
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
        for (size_t i = 0; i < kinds.size(); ++i)
        {
            if (search->GetColumn(i, column) != S_OK)
                continue;
            ApplyAccountColumn(kinds[i], column, record);
            if (column.m_type == AdsType::Integer && kinds[i] == AccountColumn::UserAccountControl)
                bTrust = (column.m_values.front().m_nNumber & kInterdomainTrustBit) != 0;
        }
        if (!bTrust)
            context.m_accounts.push_back(std::move(record));
        hr = search->GetNextRow();
    }
    // A stop while the server was still answering is a stop, not a failure, whatever error the
    // cut-short search gave.
    if (hr == S_ADS_NOMORE_ROWS || Stopped(context, hr) || context.StopRequested())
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
    AdsSession session(strController, strUser, strPassword, CallerStop(context));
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
                                 context.m_bUnits, CallerStop(context), context.m_pController, onRow);
    if (SUCCEEDED(hr) && context.m_bUnits && !strNamingContext.empty())
        hr = AskControllerByGuid(session, strNamingContext, AccountsNotSeen(context.m_accounts, seen),
                                 CallerStop(context), onRow);
    if (Stopped(context, hr))
        hr = S_OK;
    context.m_pController.reset();
    MergeLatest(context.m_accounts, latest);
    context.m_hrController = hr;
    return hr;
}

namespace
{
// The domain query on the caller's sessions. bOneOff: the sessions end with the query, and the
// first search's connection is closed as soon as its rows are in rather than kept while the
// other controllers are still asked.
bool QueryDomain(AccountQueryContext& context, std::vector<wxString>& unavailableDCs, AdsSessions& sessions,
                 const wxString& strServer, bool bOneOff)
{
    unavailableDCs.clear();
    context.m_strError.clear();
    context.m_bases.clear();
    context.m_bUnits = false;
    AdsSession& session = sessions.For(strServer);
    AdsSession::StopScope scope(session, CallerStop(context));
    wxString strNamingContext;
    ControllerListing listing;
    if (!StartQuery(context, session, strNamingContext, listing))
        return false;
    if (strNamingContext.empty())
        return true;
    context.m_bases = {strNamingContext};
    LastLogonPass pass(context, sessions, strServer, std::move(listing), strNamingContext, context.m_bases, false);
    std::unique_ptr<AdsObject> domain;
    const HRESULT hr = session.Bind(strNamingContext, domain);
    if (FAILED(hr))
    {
        context.m_strError = AdsErrorText(hr);
        return false;
    }
    if (!SearchAccounts(*domain, context))
        return false;
    domain.reset();
    if (bOneOff)
        session.Close();
    pass.Finish(context.m_accounts, unavailableDCs);
    return true;
}

// The unit query on the caller's sessions; bOneOff as QueryDomain takes it.
bool QueryUnits(AccountQueryContext& context, std::vector<wxString>& unavailableDCs, const std::vector<wxString>& ouDNs,
                AdsSessions& sessions, const wxString& strServer, bool bOneOff)
{
    unavailableDCs.clear();
    context.m_strError.clear();
    context.m_bases.clear();
    context.m_bUnits = true;
    AdsSession& session = sessions.For(strServer);
    AdsSession::StopScope scope(session, CallerStop(context));
    wxString strNamingContext;
    ControllerListing listing;
    if (!StartQuery(context, session, strNamingContext, listing))
        return false;
    if (strNamingContext.empty())
        return true;
    context.m_bases = ouDNs;
    LastLogonPass pass(context, sessions, strServer, std::move(listing), strNamingContext, ouDNs, true);
    for (const wxString& strDN : ouDNs)
    {
        if (context.StopRequested())
            break;
        // Read once, which proves the unit is there before its accounts are asked for.
        std::unique_ptr<AdsObject> unit;
        HRESULT hr = session.Bind(strDN, unit);
        if (SUCCEEDED(hr))
            hr = unit->GetInfoEx({});
        // A unit removed since it was chosen is passed over; a server that stops answering between
        // units must not pass for a unit that is empty.
        if (hr == HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT))
            continue;
        if (Stopped(context, hr))
            break;
        if (FAILED(hr))
            context.m_strError = AdsErrorText(hr);
        if (FAILED(hr) || !SearchAccounts(*unit, context))
        {
            context.m_strError = strDN + ": " + context.m_strError;
            return false;
        }
    }
    if (bOneOff)
        session.Close();
    pass.Finish(context.m_accounts, unavailableDCs);
    return true;
}
}

bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           const wxString& /*strDomain*/, const DomainAccount& account)
{
    AdsSessions sessions(account.m_strUser, account.m_strPassword);
    return QueryDomain(context, unavailableDCs, sessions, account.m_strServer, true);
}

bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           AdsSessions& sessions, const wxString& strServer)
{
    return QueryDomain(context, unavailableDCs, sessions, strServer, false);
}

bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, const wxString& /*strDomain*/,
                       const DomainAccount& account)
{
    AdsSessions sessions(account.m_strUser, account.m_strPassword);
    return QueryUnits(context, unavailableDCs, ouDNs, sessions, account.m_strServer, true);
}

bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, AdsSessions& sessions, const wxString& strServer)
{
    return QueryUnits(context, unavailableDCs, ouDNs, sessions, strServer, false);
}
