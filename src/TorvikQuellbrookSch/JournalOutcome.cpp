/*
 * Judges from the directory whether a journalled change was made, and compares times taken from
 * two clocks. ReadChangeOutcome fetches the account by its GUID and passes it to ChangeOutcomeIn,
 * or, without a GUID, hands the DN to a look-up chosen by action. ClockOffsetSeconds measures how
 * far the controller's clock is ahead of the scheduler's. SetAfterRecord and CreatedAfterRecord
 * use such an offset to move a record's time onto the controller's clock before comparing it with
 * a directory time.
 */
#include "TorvikQuellbrookSch/JournalOutcome.h"

#include <cmath>
#include <cstdio>

#include "core/directory/AdsErrorText.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsSession.h"

namespace
{
// The record's time ("%m/%d/%Y,%H:%M:%S", local) as a date; invalid for any other text.
CDateTime RecordTime(const wxString& strTime)
{
    int nMonth = 0, nDay = 0, nYear = 0, nHour = 0, nMinute = 0, nSecond = 0;
    char cEnd = 0;
    // The trailing %c catches text after the seconds: it would make the count seven, and only six
    // is accepted.
    if (std::sscanf(strTime.utf8_string().c_str(), "%2d/%2d/%4d,%2d:%2d:%2d%c", &nMonth, &nDay, &nYear, &nHour,
                    &nMinute, &nSecond, &cEnd) != 6)
        return CDateTime::Invalid();
    const CDateTime time(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    // sscanf also takes looser forms, such as a month without its leading zero. Formatting the
    // date again and comparing admits only the exact form the log writes.
    return time.IsValid() && ActionLogTime(time) == strTime ? time : CDateTime::Invalid();
}

constexpr double kSecondsPerDay = 24.0 * 60 * 60;

// A scheduler's time moved onto the controller's clock.
CDateTime OnControllerClock(const CDateTime& schedulerTime, double dOffsetSeconds)
{
    // Automation dates count in days, so the seconds are divided: an offset of 43200 adds 0.5.
    return CDateTime(schedulerTime.GetAutomationDate() + dOffsetSeconds / kSecondsPerDay);
}
}

ChangeOutcome ChangeOutcomeIn(const JournalEntry& entry, const DirectoryAccount& found, bool bSetInTime)
{
    // A tombstone proves a deletion, but it no longer shows whether a reset, disable or move took
    // place before it.
    if (found.m_bDeleted)
        return entry.m_kind == ActionLogKind::Delete ? ChangeOutcome::Made : ChangeOutcome::Unknown;
    switch (entry.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        // A reset needs both a pwdLastSet other than the one noted before it and the caller's word
        // on the time. An empty m_strBefore differs from any number, so then bSetInTime alone
        // decides.
        return wxString::Format("%lld", static_cast<long long>(found.m_nPwdLastSet)) != entry.m_strBefore &&
                       bSetInTime
                   ? ChangeOutcome::Made
                   : ChangeOutcome::NotMade;
    case ActionLogKind::Disable:
        return (found.m_account.userAccountControl & kAccountDisabledBit) != 0 ? ChangeOutcome::Made
                                                                               : ChangeOutcome::NotMade;
    case ActionLogKind::Move:
        return IsAccountInOU(found.m_account.distinguishedName, entry.m_record.m_strDetail) ? ChangeOutcome::Made
                                                                                            : ChangeOutcome::NotMade;
    case ActionLogKind::Delete:
        return ChangeOutcome::NotMade;
    }
    return ChangeOutcome::Unknown;
}

bool SetAfterRecord(const wxString& strRecordTime, std::int64_t nPwdLastSet, double dOffsetSeconds)
{
    const CDateTime recorded = RecordTime(strRecordTime);
    const CDateTime set = nPwdLastSet > 0 ? CDateTime::FromDirectoryTicks(nPwdLastSet) : CDateTime::Invalid();
    if (!recorded.IsValid() || !set.IsValid())
        return false;
    // The allowed skew is taken off the offset, which moves the threshold earlier. If the skew
    // were 5 minutes, an offset of 120 seconds would become -180, and for a record of 10:00:00 a
    // password set after 09:57:00 would count.
    return set > OnControllerClock(recorded, dOffsetSeconds - kControllerClockSkewMinutes * 60.0);
}

bool CreatedAfterRecord(const wxString& strRecordTime, const CDateTime& whenCreated, double dOffsetSeconds)
{
    const CDateTime recorded = RecordTime(strRecordTime);
    // A record whose time cannot be read tells nothing against the object: as before, by its DN.
    if (!recorded.IsValid() || !whenCreated.IsValid())
        return false;
    // No skew is allowed for here, and an object created at exactly the moved time does not count
    // as later.
    return whenCreated > OnControllerClock(recorded, dOffsetSeconds);
}

double ClockOffsetSeconds(const CDateTime& before, const CDateTime& controllerTime, const CDateTime& after)
{
    // The controller's time is taken to belong to the middle of the call. With readings of
    // 10:00:00 and 10:00:04 around a controller time of 10:01:02, the offset is 60 seconds; a
    // controller that is behind gives a negative one.
    const double dScheduler = (before.GetAutomationDate() + after.GetAutomationDate()) / 2;
    return (controllerTime.GetAutomationDate() - dScheduler) * kSecondsPerDay;
}

wxString ClockOffsetText(const CDateTime& before, const CDateTime& controllerTime, const CDateTime& after)
{
    if (!before.IsValid() || !controllerTime.IsValid() || !after.IsValid())
        return wxString();
    // Rounded because ReadJournalClockOffset accepts whole seconds only: -90.4 becomes "-90".
    return wxString::Format("%lld", std::llround(ClockOffsetSeconds(before, controllerTime, after)));
}

ReadFault ClassifyReadFailure(HRESULT hr)
{
    // These codes are tested first, so one that IsServerDown accepts is never put down to the
    // record. A code in neither list ends as Other.
    if (IsServerDown(hr) || hr == HRESULT_FROM_WIN32(1460) || hr == HRESULT_FROM_WIN32(8206) ||
        hr == HRESULT_FROM_WIN32(8207) || hr == E_ABORT)
        return ReadFault::Directory;
    if (hr == HRESULT_FROM_WIN32(8242) || hr == HRESULT_FROM_WIN32(8254) || hr == E_ADS_BAD_PATHNAME ||
        hr == E_ADS_INVALID_FILTER)
        return ReadFault::Record;
    return ReadFault::Other;
}

ChangeOutcome ReadChangeOutcome(AdsSession& session, const JournalEntry& entry, wxString& strWhy)
{
    if (!entry.m_strGuid.empty())
    {
        DirectoryAccount found;
        const HRESULT hr = ReadAccountByGuid(session, entry.m_strGuid, found);
        if (FAILED(hr))
        {
            strWhy = AdsFailureText(hr);
            return ChangeOutcome::Unknown;
        }
        // Passing true leaves the time of setting out of it: here a reset is judged by the changed
        // pwdLastSet alone.
        const ChangeOutcome outcome = ChangeOutcomeIn(entry, found, true);
        if (outcome == ChangeOutcome::Unknown)
            strWhy = "the account was deleted";
        return outcome;
    }
    const wxString& strDN = entry.m_record.m_strDN;
    switch (entry.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        return PasswordResetOutcome(session, strDN, entry.m_strBefore, strWhy);
    case ActionLogKind::Disable:
        return DisableOutcome(session, strDN, strWhy);
    case ActionLogKind::Move:
        return MoveOutcome(session, strDN, entry.m_record.m_strDetail, strWhy);
    case ActionLogKind::Delete:
        return DeleteOutcome(session, strDN, strWhy);
    }
    return ChangeOutcome::Unknown;
}
