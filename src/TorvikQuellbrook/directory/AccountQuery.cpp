#include "TorvikQuellbrook/directory/AccountQuery.h"

#include <string>
#include <unordered_map>

#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSearch.h"

namespace
{
// Controllers that are also domain controllers of the domain: the server-trust and
// trusted-for-delegation bits set, without the password-not-required bit. The negation needs its
// own parentheses to be a filter at all.
constexpr const char* kDomainControllerFilter =
    "(&(sAMAccountType=805306369)(userAccountControl:1.2.840.113556.1.4.803:=532480)"
    "(!(userAccountControl:1.2.840.113556.1.4.803:=532512)))";

HRESULT OpenSecure(const wxString& strPath, const wxString& strUser, const wxString& strPassword, unsigned nFlags,
                   std::unique_ptr<AdsObject>& object)
{
    return ADsOpenObject(strPath, strUser, strPassword, ADS_SECURE_AUTHENTICATION | nFlags, object);
}

// The root object's defaultNamingContext: false when the server cannot be bound, true with an
// empty context when it answers without one.
bool ReadNamingContext(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                       wxString& strNamingContext)
{
    std::unique_ptr<AdsObject> rootDSE;
    if (FAILED(OpenSecure("LDAP://" + strServer + "/RootDSE", strUser, strPassword, 0, rootDSE)))
        return false;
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

void RunLastLogonPass(AccountQueryContext& context, std::vector<wxString>& unavailableDCs, const wxString& strServer,
                      const wxString& strUser, const wxString& strPassword)
{
    if (context.StopRequested())
        return;
    std::vector<wxString> names, hostNames;
    GetDomainControllers(strServer, strUser, strPassword, names, hostNames);
    if (names.size() == 1)
        return;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (context.StopRequested())
            break;
        // The certificate names the host, so that is what is bound; the report names the controller.
        const wxString& strHost = hostNames[i].empty() ? names[i] : hostNames[i];
        if (QueryLastLogonOnDC(context, strUser, strPassword, strHost) != S_OK)
            unavailableDCs.push_back(names[i]);
    }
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
        "userAccountControl", "whenCreated", "whenChanged",     "mail",      "accountExpires"};
    static const std::vector<wxString> kScheduler = {
        "name",           "objectGUID",      "objectClass",        "sAMAccountType", "distinguishedName",
        "lastLogon",      "sAMAccountName",  "lastKnownParent",    "userAccountControl", "whenCreated",
        "whenChanged",    "mail",            "accountExpires"};
    return program == AccountQueryProgram::Scheduler ? kScheduler : kMain;
}

bool SearchAccounts(AdsObject& base, AccountQueryContext& context)
{
    const std::vector<AdsSearchPref> prefs = {
        AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
        AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, context.m_bSubtree ? ADS_SCOPE_SUBTREE : ADS_SCOPE_ONELEVEL),
        AdsSearchPref::Boolean(ADS_SEARCHPREF_TOMBSTONE, true),
    };
    if (FAILED(base.SetSearchPreference(prefs)))
        return false;
    std::unique_ptr<AdsSearch> search;
    if (FAILED(base.ExecuteSearch(kAccountFilter, AccountSearchAttributes(context.Program()), search)))
        return false;
    HRESULT hr = search->GetFirstRow();
    while (hr == S_OK)
    {
        if (context.StopRequested())
            return true;
        CSelDomainUsersInfo record;
        bool bTrust = false;
        wxString strColumn;
        while (search->GetNextColumnName(strColumn) == S_OK)
        {
            AdsColumn column;
            if (search->GetColumn(strColumn, column) != S_OK)
                continue;
            ApplyAccountColumn(column, record);
            if (column.m_type == AdsType::Integer && strColumn == "userAccountControl")
                bTrust = (column.m_values.front().m_nNumber & kInterdomainTrustBit) != 0;
        }
        if (!bTrust)
            context.m_accounts.push_back(std::move(record));
        hr = search->GetNextRow();
    }
    // A search that breaks off part-way has not listed the domain: that is a failure, not the end.
    return hr == S_ADS_NOMORE_ROWS;
}

HRESULT GetDomainControllers(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                             std::vector<wxString>& names, std::vector<wxString>& hostNames)
{
    std::unique_ptr<AdsObject> domain;
    HRESULT hr = OpenSecure("LDAP://" + strServer, strUser, strPassword, ADS_READONLY_SERVER, domain);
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

HRESULT QueryLastLogonOnDC(AccountQueryContext& context, const wxString& strUser, const wxString& strPassword,
                           const wxString& strController)
{
    const unsigned nFlags =
        ADS_READONLY_SERVER | (context.Program() == AccountQueryProgram::Main ? ADS_FAST_BIND : 0u);
    std::unique_ptr<AdsSearch> search;
    HRESULT hr = OpenSecure("LDAP://" + strController, strUser, strPassword, nFlags, context.m_pController);
    if (SUCCEEDED(hr))
        hr = context.m_pController->SetSearchPreference(
            {AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
             AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE)});
    if (SUCCEEDED(hr))
        hr = context.m_pController->ExecuteSearch(kAccountFilter, {"distinguishedName", "lastLogon"}, search);
    if (FAILED(hr))
    {
        context.m_pController.reset();
        context.m_hrController = hr;
        return hr;
    }

    // One look-up per row instead of a walk of the whole list; several records of one account
    // (a unit given twice) all take the same rule.
    std::unordered_multimap<std::string, CSelDomainUsersInfo*> index;
    index.reserve(context.m_accounts.size());
    for (CSelDomainUsersInfo& record : context.m_accounts)
        index.emplace(MatchKey(record.distinguishedName), &record);

    for (hr = search->GetNextRow(); hr == S_OK; hr = search->GetNextRow())
    {
        if (context.StopRequested())
        {
            hr = S_ADS_NOMORE_ROWS;
            break;
        }
        AdsColumn dn, lastLogon;
        if (search->GetColumn("distinguishedName", dn) != S_OK)
            continue;
        CDateTime controllerTime; // no lastLogon: the zero date
        if (search->GetColumn("lastLogon", lastLogon) == S_OK)
            controllerTime = CDateTime::FromDirectoryTicks(lastLogon.m_values.front().m_nNumber);
        const auto range = index.equal_range(MatchKey(dn.m_values.front().m_strText));
        for (auto it = range.first; it != range.second; ++it)
            MergeLastLogon(it->second->lastLogonTime, controllerTime);
    }
    search.reset();
    context.m_pController.reset();
    // Rows merged before a break-off stand (they are real values), but the controller was not
    // asked to the end, and the caller must say so.
    context.m_hrController = hr == S_ADS_NOMORE_ROWS ? S_OK : hr;
    return context.m_hrController;
}

bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           const wxString& /*strDomain*/, const DomainAccount& account)
{
    const wxString& strServer = account.m_strServer;
    const wxString& strUser = account.m_strUser;
    const wxString& strPassword = account.m_strPassword;
    unavailableDCs.clear();
    wxString strNamingContext;
    if (!ReadNamingContext(strServer, strUser, strPassword, strNamingContext))
        return false;
    if (strNamingContext.empty())
        return true;
    std::unique_ptr<AdsObject> domain;
    if (FAILED(OpenSecure(BuildAdsPath(strServer, strNamingContext), strUser, strPassword, 0, domain)))
        return false;
    if (!SearchAccounts(*domain, context))
        return false;
    domain.reset();
    RunLastLogonPass(context, unavailableDCs, strServer, strUser, strPassword);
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
    wxString strNamingContext;
    if (!ReadNamingContext(strServer, strUser, strPassword, strNamingContext))
        return false;
    if (strNamingContext.empty())
        return true;
    for (const wxString& strDN : ouDNs)
    {
        if (context.StopRequested())
            break;
        // BuildAdsPath writes "/" as "\/"; the layer reads it back as "/".
        std::unique_ptr<AdsObject> unit;
        if (FAILED(OpenSecure(BuildAdsPath(strServer, strDN), strUser, strPassword, 0, unit)))
            continue;
        if (!SearchAccounts(*unit, context))
            return false;
    }
    RunLastLogonPass(context, unavailableDCs, strServer, strUser, strPassword);
    return true;
}
