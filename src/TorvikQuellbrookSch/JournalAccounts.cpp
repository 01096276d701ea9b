#include "TorvikQuellbrookSch/JournalAccounts.h"

#include <optional>

#include "core/directory/DomainConnection.h"
#include "TorvikQuellbrookSch/JournalOutcome.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSession.h"

namespace
{
constexpr HRESULT kNoSuchObject = HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT);

AccountResolution Failure(HRESULT hr)
{
    AccountResolution failed;
    failed.m_state = hr == kNoSuchObject ? AccountFound::Gone : AccountFound::Failed;
    failed.m_hr = hr;
    return failed;
}

AccountResolution Resolved(AccountFound state, const DirectoryAccount& account = DirectoryAccount())
{
    AccountResolution resolved;
    resolved.m_state = state;
    resolved.m_account = account;
    return resolved;
}

// Whether the object read is the account the record names: its name (a tombstone may keep none;
// its GUID is what tells it), and its GUID when the record has one.
bool IsNamedAccount(const JournalEntry& entry, const DirectoryAccount& found, const wxString& strGuid)
{
    const CSelDomainUsersInfo& account = found.m_account;
    const bool bNamed = account.sAMAccountName.CmpNoCase(entry.m_record.m_strAccountName) == 0 ||
                        (found.m_bDeleted && account.sAMAccountName.empty());
    return bNamed && (strGuid.empty() || account.objectGUID.CmpNoCase(strGuid) == 0);
}

// Whether the record's GUID can stand for its account. A reset's line and the reset list carry
// its detail: one that is not the record's GUID is planted.
bool HasUsableGuid(const JournalEntry& entry, const wxString& strGuid)
{
    if (!strGuid.empty() && GuidBase(strGuid).empty())
        return false;
    return entry.m_kind != ActionLogKind::SetRandomPassword ||
           (!strGuid.empty() && entry.m_record.m_strDetail.CmpNoCase(strGuid) == 0);
}

// A record with a GUID is read by it alone: what sits at its DN now plays no part.
AccountResolution ResolveByGuid(AdsSession& session, const JournalEntry& entry, const wxString& strGuid)
{
    DirectoryAccount found;
    const HRESULT hr = ReadAccountByGuid(session, strGuid, found);
    if (FAILED(hr))
        return Failure(hr);
    return Resolved(IsNamedAccount(entry, found, strGuid) ? AccountFound::Account : AccountFound::NotTheAccount,
                    found);
}

// The object at a DN, for a record without a GUID: one made after the record is another object
// that took the name, not the account.
AccountResolution ResolveAtDN(AdsSession& session, const JournalEntry& entry, const wxString& strDN,
                              ControllerClock& clock)
{
    DirectoryAccount found;
    HRESULT hr = ReadAccountByDN(session, strDN, found);
    if (FAILED(hr))
        return Failure(hr);
    if (!IsNamedAccount(entry, found, wxString()))
        return Resolved(AccountFound::NotTheAccount, found);
    double dOffset = 0;
    if (hr = RecordClockOffset(entry, clock, dOffset); FAILED(hr))
        return Failure(hr);
    const bool bLater = CreatedAfterRecord(entry.m_record.m_strTimePerformed, found.m_account.whenCreatedTime, dOffset);
    return Resolved(bLater ? AccountFound::CreatedSince : AccountFound::Account, found);
}

// A record of an earlier build, by the DN it names; a move's under its target first.
AccountResolution ResolveByDN(AdsSession& session, const JournalEntry& entry, ControllerClock& clock)
{
    const wxString& strDN = entry.m_record.m_strDN;
    if (entry.m_kind == ActionLogKind::Move)
    {
        wxString strRDN, strParentDN;
        SplitDN(strDN, strRDN, strParentDN);
        AccountResolution moved = ResolveAtDN(session, entry, strRDN + "," + entry.m_record.m_strDetail, clock);
        if (moved.m_state != AccountFound::Gone)
            return moved;
    }
    return ResolveAtDN(session, entry, strDN, clock);
}
}

wxString RecordGuid(const JournalEntry& entry)
{
    if (!entry.m_strGuid.empty() || entry.m_kind != ActionLogKind::SetRandomPassword)
        return entry.m_strGuid;
    return entry.m_record.m_strDetail;
}

HRESULT ControllerClock::Offset(double& dSeconds)
{
    if (!m_bRead)
    {
        const CDateTime before = m_clock.Now();
        CDateTime controller;
        const HRESULT hr = ReadControllerTime(m_session, controller);
        if (FAILED(hr))
            return hr;
        m_dSeconds = ClockOffsetSeconds(before, controller, m_clock.Now());
        m_bRead = true;
    }
    dSeconds = m_dSeconds;
    return S_OK;
}

HRESULT RecordClockOffset(const JournalEntry& entry, ControllerClock& clock, double& dSeconds)
{
    const std::string field = entry.m_strClockOffset.utf8_string();
    if (const std::optional<long long> nCarried = ReadJournalClockOffset(field))
    {
        dSeconds = static_cast<double>(*nCarried);
        return S_OK;
    }
    return clock.Offset(dSeconds);
}

AccountResolution ResolveAccount(AdsSession& session, const JournalEntry& entry, ControllerClock& clock)
{
    const wxString strGuid = RecordGuid(entry);
    if (!HasUsableGuid(entry, strGuid))
        return Resolved(AccountFound::NotTheAccount);
    return strGuid.empty() ? ResolveByDN(session, entry, clock) : ResolveByGuid(session, entry, strGuid);
}

const AccountResolution& ResolvedAccounts::Of(AdsSession& session, const JournalEntry& entry,
                                                ControllerClock& clock)
{
    // Everything the reading and its checks depend on.
    const std::string key = (RecordGuid(entry) + "\t" + entry.m_record.m_strAccountName + "\t" +
                             entry.m_record.m_strDN + "\t" + JournalActionKey(entry.m_kind) + "\t" +
                             entry.m_record.m_strDetail + "\t" + entry.m_record.m_strTimePerformed)
                                .utf8_string();
    const auto found = m_resolved.find(key);
    if (found != m_resolved.end())
        return found->second;
    // Bounded whatever the journal holds.
    if (m_resolved.size() >= 4096)
        m_resolved.clear();
    return m_resolved[key] = ResolveAccount(session, entry, clock);
}

