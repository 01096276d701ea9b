#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/string.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "platform/adsi/AdsTypes.h"
#include "platform/datetime/DateTime.h"
#include "platform/process/StopToken.h"

class AdsObject;
class AdsSession;

// What one domain controller is asked for the account query: the domain's controllers, and each
// account's lastLogon as that controller keeps it, joined to the accounts by objectGUID. The
// query decides whom to ask and when (AccountQuery.h); these only ask one controller.

/// Takes one controller row, its account's GUID and lastLogon (the zero date when it has none);
/// false ends the asking.
using LogonRow = std::function<bool(const ObjectGuidBytes& guid, const CDateTime& lastLogon)>;

/// Records are joined to a controller's rows by objectGUID: a DN is not the same on every
/// controller until a move or rename has reached them all, and a logon matched by it would be lost.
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

/// The latest real logon the controllers gave, by objectGUID. Only real times are kept: "never"
/// and "no value" change no record, and leaving them out keeps the table small.
using LatestLogons = std::unordered_map<ObjectGuidBytes, CDateTime, GuidHash>;

/// The domain's controllers below its naming context, on the session's connection: their names,
/// and beside each its DNS host name (empty when the directory has none) and, with pServerObjects,
/// the DN of its server object (its serverReferenceBL; empty when it has none).
HRESULT ListControllers(AdsSession& session, const wxString& strNamingContext, std::vector<wxString>& names,
                        std::vector<wxString>& hostNames, std::vector<wxString>* pServerObjects = nullptr);

/// Why a row's objectGUID column (as GetColumn gave it, with its result) cannot be the account's
/// key, or empty when it can. Every object has one: an entry without it is not the whole answer.
wxString UnreadableGuid(HRESULT hrColumn, const AdsColumn& column);
/// Why a row's lastLogon column cannot be taken as that controller's logon time: there, but not one
/// non-negative number (the directory keeps a count of time there). Empty when it can, and when
/// it is not there (no logon at that controller).
wxString UnreadableLastLogon(HRESULT hrColumn, const AdsColumn& column);
/// The failure of a search whose answer held an entry that cannot be read, for that reason: the
/// controller did not answer; the reason is the thread's extended error.
HRESULT UnreadableAnswer(const wxString& strReason);

/// Drops each record whose objectGUID an earlier one has, keeping the order.
void KeepEachAccountOnce(CSelDomainUsersList& accounts);

/// Keeps a controller's time for the account when it is real and later than the one kept.
void KeepLatest(LatestLogons& latest, const ObjectGuidBytes& guid, const CDateTime& controller);

/// Raises each record's lastLogonTime to the latest kept for its GUID.
void MergeLatest(CSelDomainUsersList& accounts, const LatestLogons& latest);

/// One controller's logons below each base (in that scope) through its session, each row handed
/// to onRow, the base being searched bound in base. A base the controller does not know is passed
/// over when the bases are units the user chose (bUnits). A kept connection that dropped is opened
/// once more and the controller asked again: its rows only ever raise a time, so twice does no harm.
/// 0 when the controller was asked to the end or a stop ended it; its failure otherwise.
HRESULT AskControllerLogons(AdsSession& session, const std::vector<wxString>& bases, int nScope, bool bUnits,
                            const StopToken& stop, std::unique_ptr<AdsObject>& base, const LogonRow& onRow);

/// The accounts of the list the controller's rows under the bases did not hold, by GUID (each once):
/// moved into a chosen unit on another controller only, or not on that controller yet.
std::vector<ObjectGuidBytes> AccountsNotSeen(const CSelDomainUsersList& accounts, const GuidSet& seen);

/// Asks the controller for those accounts by GUID over its whole domain, wherever it holds them,
/// a batch at a time; each row handed to onRow as AskControllerLogons hands its rows.
HRESULT AskControllerByGuid(AdsSession& session, const wxString& strNamingContext,
                            const std::vector<ObjectGuidBytes>& guids, const StopToken& stop, const LogonRow& onRow);

/// Each base once (letter case ignored), in the order given.
std::vector<wxString> DistinctBases(const std::vector<wxString>& bases);
