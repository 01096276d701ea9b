#include "TorvikQuellbrook/directory/AccountQuery.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "TorvikQuellbrook/directory/AdsErrorText.h"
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

HRESULT OpenSecure(const wxString& strPath, const wxString& strUser, const wxString& strPassword, unsigned nFlags,
                   std::unique_ptr<AdsObject>& object, StopCheck stopRequested = {})
{
    return ADsOpenObject(strPath, strUser, strPassword, ADS_SECURE_AUTHENTICATION | nFlags, object,
                         std::move(stopRequested));
}

// The caller's stop flag for the connections of the caller's thread; none when there is no flag.
StopCheck CallerStop(const AccountQueryContext& context)
{
    if (!context.m_pStop)
        return {};
    return [&context] { return context.StopRequested(); };
}

HRESULT ListControllers(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                        std::vector<wxString>& names, std::vector<wxString>& hostNames, StopCheck stopRequested);

// A connection that a stop of the caller cut short: the query ends as stopped, not failed.
bool Stopped(const AccountQueryContext& context, HRESULT hr)
{
    return hr == E_ABORT && context.StopRequested();
}

// The root object's defaultNamingContext: false when the server cannot be bound, true with an
// empty context when it answers without one.
bool ReadNamingContext(AccountQueryContext& context, const wxString& strServer, const wxString& strUser,
                       const wxString& strPassword, wxString& strNamingContext)
{
    std::unique_ptr<AdsObject> rootDSE;
    const HRESULT hr =
        OpenSecure("LDAP://" + strServer + "/RootDSE", strUser, strPassword, 0, rootDSE, CallerStop(context));
    if (Stopped(context, hr))
        return true;
    if (FAILED(hr))
    {
        context.m_strError = AdsErrorText(hr);
        return false;
    }
    AdsValues values;
    if (SUCCEEDED(rootDSE->Get("defaultNamingContext", values)))
        strNamingContext = values.front().m_strText;
    return true;
}

// Records are matched to a controller's rows by distinguished name without regard to case.
std::string MatchKey(const wxString& strDN)
{
    return strDN.Lower().utf8_string();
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

// The latest real logon the controllers gave, by match key. Only real times are kept: "never"
// and "no value" change no record, and leaving them out keeps the table small.
using LatestLogons = std::unordered_map<std::string, CDateTime>;

void KeepLatest(LatestLogons& latest, std::string strKey, const CDateTime& controller)
{
    if (!controller.IsValid() || controller.IsZero())
        return;
    auto it = latest.find(strKey);
    if (it == latest.end())
        latest.emplace(std::move(strKey), controller);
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
        const auto it = latest.find(MatchKey(record.distinguishedName));
        if (it != latest.end())
            MergeLastLogon(record.lastLogonTime, it->second);
    }
}

// One controller's distinguishedName and lastLogon of every account below the base (in that
// scope), each row handed to onRow. 0 when the controller was asked to the end or a stop ended it;
// its failure otherwise.
template <typename OnRow>
HRESULT ReadControllerLogons(AdsObject& base, int nScope, OnRow onRow)
{
    HRESULT hr = base.SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
                                           AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, nScope)});
    std::unique_ptr<AdsSearch> search;
    if (SUCCEEDED(hr))
        hr = base.ExecuteSearch(kAccountFilter, {"distinguishedName", "lastLogon"}, search);
    if (FAILED(hr))
        return hr;
    AdsColumn dn, lastLogon;
    for (hr = search->GetNextRow(); hr == S_OK; hr = search->GetNextRow())
    {
        if (search->GetColumn(size_t(0), dn) != S_OK)
            continue;
        CDateTime controllerTime; // no lastLogon: the zero date
        if (search->GetColumn(size_t(1), lastLogon) == S_OK)
            controllerTime = CDateTime::FromDirectoryTicks(lastLogon.m_values.front().m_nNumber);
        if (!onRow(dn.m_values.front().m_strText, controllerTime))
            return S_OK;
    }
    // Rows taken before a break-off stand (they are real values), but the controller was not
    // asked to the end, and the caller must say so.
    return hr == S_ADS_NOMORE_ROWS ? S_OK : hr;
}

unsigned ControllerBindFlags(AccountQueryProgram program)
{
    return ADS_READONLY_SERVER | (program == AccountQueryProgram::Main ? ADS_FAST_BIND : 0u);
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

// The last-logon pass, started beside the first search: lists the controllers, asks each of them
// (but the one the first search read) on a connection of its own, at most a few at a time, for
// the same bases in the same scope as the first search, and keeps the latest real time per
// account. Finish waits for every controller and merges; the destructor abandons what still runs
// and waits for it, so no thread outlives the query.
class LastLogonPass
{
public:
    /// bUnits: the bases are units chosen by the user, and one the controller does not know is
    /// passed over as the first search passes it over.
    LastLogonPass(const AccountQueryContext& context, const wxString& strServer, const wxString& strUser,
                  const wxString& strPassword, const std::vector<wxString>& bases, bool bUnits)
        : m_context(context), m_strServer(strServer), m_strUser(strUser), m_strPassword(strPassword),
          m_bases(DistinctBases(bases)), m_bUnits(bUnits),
          m_nScope(context.m_bSubtree ? ADS_SCOPE_SUBTREE : ADS_SCOPE_ONELEVEL)
    {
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
        m_thread.join();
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

    void Run()
    {
        if (Stopped())
            return;
        std::vector<wxString> hostNames;
        const HRESULT hr =
            ListControllers(m_strServer, m_strUser, m_strPassword, m_names, hostNames, [this] { return Stopped(); });
        if (Stopped())
            return;
        // The reports warn and the scheduler holds back when a controller is missing; a listing
        // that failed must do the same, or one controller's data would pass for the domain's.
        if (FAILED(hr) || m_names.empty())
        {
            m_strListingFailure = FAILED(hr) ? AdsErrorText(hr) : wxString(kNoControllerFoundText);
            return;
        }
        if (m_names.size() == 1)
            return;
        m_hosts.resize(m_names.size());
        m_results.assign(m_names.size(), E_ABORT);
        for (size_t i = 0; i < m_names.size(); ++i)
        {
            // The certificate names the host, so that is what is bound; the report names the controller.
            m_hosts[i] = hostNames[i].empty() ? m_names[i] : hostNames[i];
            // The first search's rows already hold that controller's values.
            if (m_hosts[i].CmpNoCase(m_strServer) == 0)
                m_results[i] = S_OK;
        }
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
        const wxString strUser(m_strUser.wc_str()), strPassword(m_strPassword.wc_str());
        std::vector<wxString> bases;
        for (const wxString& strBase : m_bases)
            bases.emplace_back(strBase.wc_str());
        for (size_t i = m_nextController++; i < m_names.size(); i = m_nextController++)
        {
            if (m_results[i] == S_OK)
                continue;
            if (Stopped())
                break;
            const HRESULT hr = AskController(wxString(m_hosts[i].wc_str()), strUser, strPassword, bases);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_results[i] = hr;
        }
    }

    // E_ABORT when a stop ended it before the controller answered: not asked, so not unavailable.
    HRESULT AskController(const wxString& strHost, const wxString& strUser, const wxString& strPassword,
                          const std::vector<wxString>& bases)
    {
        AdsSession session(strHost, strUser, strPassword, [this] { return Stopped(); });
        // Opened even without a base, so that a controller that cannot be reached is named.
        HRESULT hr = session.Open();
        if (FAILED(hr))
            return Stopped() ? E_ABORT : hr;
        for (const wxString& strBase : bases)
        {
            std::unique_ptr<AdsObject> base;
            hr = session.Bind(strBase, base);
            if (SUCCEEDED(hr))
                hr = ReadControllerLogons(*base, m_nScope, [this](const wxString& strDN, const CDateTime& time) {
                    if (Stopped())
                        return false;
                    if (!time.IsValid() || time.IsZero())
                        return true;
                    std::string strKey = MatchKey(strDN);
                    std::lock_guard<std::mutex> lock(m_mutex);
                    KeepLatest(m_latest, std::move(strKey), time);
                    return true;
                });
            if (m_bUnits && hr == HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT))
                continue;
            if (FAILED(hr) || Stopped())
                return hr;
        }
        return S_OK;
    }

    const AccountQueryContext& m_context;
    const wxString m_strServer, m_strUser, m_strPassword;
    const std::vector<wxString> m_bases;
    const bool m_bUnits;
    const int m_nScope;
    std::atomic<bool> m_bAbandoned{false};
    // Written by Run before the workers start, read by them and after the join.
    std::vector<wxString> m_names, m_hosts;
    wxString m_strListingFailure;
    std::atomic<size_t> m_nextController{0};
    std::mutex m_mutex; // guards m_results once the workers run, and m_latest
    std::vector<HRESULT> m_results;
    LatestLogons m_latest;
    std::thread m_thread;
};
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
        "userAccountControl", "whenCreated", "whenChanged",     "mail",      "accountExpires"};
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
    std::vector<AccountColumn> kinds;
    for (const wxString& strName : attributes)
        kinds.push_back(ResolveAccountColumn(strName));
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

namespace
{
HRESULT ListControllers(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                        std::vector<wxString>& names, std::vector<wxString>& hostNames, StopCheck stopRequested)
{
    std::unique_ptr<AdsObject> domain;
    HRESULT hr =
        OpenSecure("LDAP://" + strServer, strUser, strPassword, ADS_READONLY_SERVER, domain, std::move(stopRequested));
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
}

HRESULT GetDomainControllers(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                             std::vector<wxString>& names, std::vector<wxString>& hostNames)
{
    return ListControllers(strServer, strUser, strPassword, names, hostNames, {});
}

HRESULT QueryLastLogonOnDC(AccountQueryContext& context, const wxString& strUser, const wxString& strPassword,
                           const wxString& strController)
{
    HRESULT hr = OpenSecure("LDAP://" + strController, strUser, strPassword, ControllerBindFlags(context.Program()),
                            context.m_pController, CallerStop(context));
    if (Stopped(context, hr))
        hr = S_OK;
    LatestLogons latest;
    if (SUCCEEDED(hr) && context.m_pController)
    {
        const auto onRow = [&](const wxString& strDN, const CDateTime& time) {
            if (context.StopRequested())
                return false;
            if (time.IsValid() && !time.IsZero())
                KeepLatest(latest, MatchKey(strDN), time);
            return true;
        };
        hr = ReadControllerLogons(*context.m_pController, ADS_SCOPE_SUBTREE, onRow);
        if (Stopped(context, hr))
            hr = S_OK;
    }
    context.m_pController.reset();
    MergeLatest(context.m_accounts, latest);
    context.m_hrController = hr;
    return hr;
}

bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           const wxString& /*strDomain*/, const DomainAccount& account)
{
    const wxString& strServer = account.m_strServer;
    const wxString& strUser = account.m_strUser;
    const wxString& strPassword = account.m_strPassword;
    unavailableDCs.clear();
    context.m_strError.clear();
    wxString strNamingContext;
    if (!ReadNamingContext(context, strServer, strUser, strPassword, strNamingContext))
        return false;
    if (strNamingContext.empty())
        return true;
    LastLogonPass pass(context, strServer, strUser, strPassword, {strNamingContext}, false);
    std::unique_ptr<AdsObject> domain;
    const HRESULT hr =
        OpenSecure(BuildAdsPath(strServer, strNamingContext), strUser, strPassword, 0, domain, CallerStop(context));
    if (Stopped(context, hr))
        return true;
    if (FAILED(hr))
    {
        context.m_strError = AdsErrorText(hr);
        return false;
    }
    if (!SearchAccounts(*domain, context))
        return false;
    domain.reset();
    pass.Finish(context.m_accounts, unavailableDCs);
    return true;
}

bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, const wxString& /*strDomain*/,
                       const DomainAccount& account)
{
    const wxString& strServer = account.m_strServer;
    const wxString& strUser = account.m_strUser;
    const wxString& strPassword = account.m_strPassword;
    unavailableDCs.clear();
    context.m_strError.clear();
    wxString strNamingContext;
    if (!ReadNamingContext(context, strServer, strUser, strPassword, strNamingContext))
        return false;
    if (strNamingContext.empty())
        return true;
    LastLogonPass pass(context, strServer, strUser, strPassword, ouDNs, true);
    for (const wxString& strDN : ouDNs)
    {
        if (context.StopRequested())
            break;
        // BuildAdsPath writes "/" as "\/"; the layer reads it back as "/".
        std::unique_ptr<AdsObject> unit;
        const HRESULT hr = OpenSecure(BuildAdsPath(strServer, strDN), strUser, strPassword, 0, unit, CallerStop(context));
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
    pass.Finish(context.m_accounts, unavailableDCs);
    return true;
}
