#include "core/directory/ControllerLogons.h"

#include <algorithm>

#include "core/directory/AccountFilter.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsSearch.h"
#include "platform/adsi/AdsSession.h"

namespace
{
// The domain's controllers, writable and read-only, whatever else their accounts carry: a writable
// one by the server-trust bit, a read-only one (a branch office's, a workstation trust) by the
// partial-secrets bit or the read-only controllers' primary group 521. Other bits say nothing of
// being a controller: one left with password-not-required by a migration must still be asked, or
// a logon made there alone would be missed.
constexpr const char* kDomainControllerFilter =
    "(&(sAMAccountType=805306369)"
    "(|(userAccountControl:1.2.840.113556.1.4.803:=8192)"
    "(userAccountControl:1.2.840.113556.1.4.803:=67108864)(primaryGroupID=521)))";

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

// One controller's objectGUID and lastLogon of every account of the filter below the base (in
// that scope), each row handed to onRow with its GUID and time. 0 when the controller was asked to
// the end or a stop ended it; its failure otherwise, also for a row that cannot be read (see
// UnreadableGuid): a logon left out of the answer would pass for none.
HRESULT ReadControllerLogons(AdsObject& base, int nScope, const wxString& strFilter, const LogonRow& onRow)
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
        const HRESULT hrGuid = search->GetColumn(size_t(0), guidColumn);
        const HRESULT hrLastLogon = search->GetColumn(size_t(1), lastLogon);
        wxString strUnreadable = UnreadableGuid(hrGuid, guidColumn);
        if (strUnreadable.empty())
            strUnreadable = UnreadableLastLogon(hrLastLogon, lastLogon);
        if (!strUnreadable.empty())
            return UnreadableAnswer(strUnreadable);
        const std::vector<unsigned char>& bytes = guidColumn.m_values.front().m_bytes;
        std::copy(bytes.begin(), bytes.end(), guid.begin());
        CDateTime controllerTime; // no lastLogon: the zero date
        if (hrLastLogon == S_OK)
            controllerTime = CDateTime::FromDirectoryTicks(lastLogon.m_values.front().m_nNumber);
        if (!onRow(guid, controllerTime))
            return S_OK;
    }
    // Rows taken before a break-off stand (they are real values), but the controller was not
    // asked to the end, and the caller must say so.
    return hr == S_ADS_NOMORE_ROWS ? S_OK : hr;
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
}

wxString UnreadableGuid(HRESULT hrColumn, const AdsColumn& column)
{
    if (hrColumn != S_OK || column.m_values.size() != 1 ||
        column.m_values.front().m_bytes.size() != ObjectGuidBytes().size())
        return "an entry without a readable objectGUID";
    return wxString();
}

wxString UnreadableLastLogon(HRESULT hrColumn, const AdsColumn& column)
{
    if (hrColumn == E_ADS_COLUMN_NOT_SET)
        return wxString();
    if (hrColumn != S_OK || column.m_values.size() != 1 || column.m_values.front().m_nNumber < 0)
        return "an entry whose lastLogon is not a non-negative integer";
    return wxString();
}

HRESULT UnreadableAnswer(const wxString& strReason)
{
    ADsSetLastError(static_cast<DWORD>(E_ADS_CANT_CONVERT_DATATYPE), "The controller's answer held " + strReason,
                    kAdsProviderName);
    return E_ADS_CANT_CONVERT_DATATYPE;
}

HRESULT ListControllers(AdsSession& session, const wxString& strNamingContext, std::vector<wxString>& names,
                        std::vector<wxString>& hostNames, std::vector<wxString>* pServerObjects)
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
    hr = domain->ExecuteSearch(kDomainControllerFilter, {"name", "dNSHostName", "serverReferenceBL"}, search);
    if (FAILED(hr))
        return hr;
    for (hr = search->GetNextRow(); hr == S_OK; hr = search->GetNextRow())
    {
        AdsColumn name, host, server;
        if (search->GetColumn("name", name) != S_OK)
            continue;
        if (pServerObjects)
            pServerObjects->push_back(search->GetColumn("serverReferenceBL", server) == S_OK
                                          ? server.m_values.front().m_strText
                                          : wxString());
        // Kept side by side, so that a controller without a host name is still bound by its name.
        names.push_back(name.m_values.front().m_strText);
        hostNames.push_back(search->GetColumn("dNSHostName", host) == S_OK ? host.m_values.front().m_strText
                                                                           : wxString());
    }
    return hr == S_ADS_NOMORE_ROWS ? S_OK : hr;
}

void KeepEachAccountOnce(CSelDomainUsersList& accounts)
{
    GuidSet kept;
    accounts.remove_if([&](const CSelDomainUsersInfo& record) {
        return record.hasGuidKey && !kept.insert(record.guidKey).second;
    });
}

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

HRESULT AskControllerLogons(AdsSession& session, const std::vector<wxString>& bases, int nScope, bool bUnits,
                            const StopToken& stop, std::unique_ptr<AdsObject>& base, const LogonRow& onRow)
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
            if (FAILED(hr) || stop.StopRequested())
                return hr;
        }
        return S_OK;
    });
}

std::vector<ObjectGuidBytes> AccountsNotSeen(const CSelDomainUsersList& accounts, const GuidSet& seen)
{
    std::vector<ObjectGuidBytes> missing;
    GuidSet listed;
    for (const CSelDomainUsersInfo& record : accounts)
        if (record.hasGuidKey && seen.count(record.guidKey) == 0 && listed.insert(record.guidKey).second)
            missing.push_back(record.guidKey);
    return missing;
}

HRESULT AskControllerByGuid(AdsSession& session, const wxString& strNamingContext,
                            const std::vector<ObjectGuidBytes>& guids, const StopToken& stop, const LogonRow& onRow)
{
    for (size_t nFirst = 0; nFirst < guids.size(); nFirst += kGuidsPerSearch)
    {
        if (stop.StopRequested())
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

std::vector<wxString> DistinctBases(const std::vector<wxString>& bases)
{
    std::vector<wxString> distinct;
    for (const wxString& strBase : bases)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const wxString& strKept) { return strKept.CmpNoCase(strBase) == 0; }))
            distinct.push_back(strBase);
    return distinct;
}
