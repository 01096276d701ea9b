#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"
#include "platform/datetime/DateTime.h"

/// An objectGUID's 16 bytes as the directory sends them.
using ObjectGuidBytes = std::array<std::uint8_t, 16>;

/// One directory account (a user or a computer) as both programs read it. A plain value: copied
/// into the account list and out of it. objectClass and objectGUID are filled only when the search
/// asked for them (the scheduler's).
class CSelDomainUsersInfo
{
public:
    wxString name;
    wxString distinguishedName;
    wxString mail;
    wxString sAMAccountName;
    wxString lastKnownParent;
    wxString accountType;      ///< "user", "computer" or empty
    wxString objectClass;      ///< the last value, the most specific class
    wxString objectGUID;       ///< braced, upper-case: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    wxString lastLogonText;    ///< the first search's own text; the merge never changes it
    wxString accountExpiresText;
    wxString whenCreatedText;
    wxString whenChangedText;
    wxString accountStatus;    ///< "Enable" or "Disable"
    CDateTime lastLogonTime;   ///< invalid: never logged on; the zero date: no value was read
    CDateTime whenChangedTime;
    CDateTime whenCreatedTime;
    // The scheduler's query only: what tells an account it must never act on.
    std::int64_t userAccountControl = 0;
    bool isCriticalSystemObject = false;
    std::uint32_t objectSidRid = 0; ///< the last part of objectSid; 0 when not read
    /// The account's objectGUID, by which every controller's answer is joined to the record: a DN
    /// differs between controllers until a move or rename has reached them all. Both programs.
    ObjectGuidBytes guidKey{};
    bool hasGuidKey = false;
};

/// The records of one query, in the order the directory returned them. A list, so that a record
/// keeps its address while more are appended.
using CSelDomainUsersList = std::list<CSelDomainUsersInfo>;

constexpr std::int64_t kUserAccountTypeValue = 805306368;     // SAM_NORMAL_USER_ACCOUNT
constexpr std::int64_t kComputerAccountTypeValue = 805306369; // SAM_MACHINE_ACCOUNT
constexpr std::int64_t kAccountDisabledBit = 0x2;

/// The lastLogon text of an account that never logged on.
constexpr const wchar_t* kNeverLogonText = L"Never Logon";
/// The text of a date that is not set or cannot be shown.
constexpr const wchar_t* kNoDateText = L"None";

/// Puts one column of a search row into the record, by the name the search asked for; a column
/// of an unexpected type or without a usable value leaves the record as it was. Dates are local
/// times of their own instant.
void ApplyAccountColumn(const AdsColumn& column, CSelDomainUsersInfo& record);

/// The record's field a column fills, told once per search rather than by the name in each row.
enum class AccountColumn
{
    None,
    Name,
    DistinguishedName,
    Mail,
    SamAccountName,
    LastKnownParent,
    ObjectClass,
    SamAccountType,
    UserAccountControl,
    IsCriticalSystemObject,
    WhenCreated,
    WhenChanged,
    LastLogon,
    AccountExpires,
    ObjectGuid,
    /// objectGUID for the join alone: the record's text stays empty (the main program's).
    ObjectGuidKey,
    ObjectSid,
};

/// The field of a column by the name the search asked for, as ApplyAccountColumn tells it.
AccountColumn ResolveAccountColumn(const wxString& strName);

/// ApplyAccountColumn with the field already told.
void ApplyAccountColumn(AccountColumn kind, const AdsColumn& column, CSelDomainUsersInfo& record);

/// The relative identifier of a binary SID (its last sub-authority); 0 when the bytes are no SID.
std::uint32_t SidRid(const std::vector<unsigned char>& bytes);

/// Puts 16 bytes into the record's join key; any other length leaves the record without one.
void SetGuidKey(const std::vector<unsigned char>& bytes, CSelDomainUsersInfo& record);

/// A 16-byte GUID as the braced registry text; empty for any other length.
wxString FormatObjectGuid(const std::vector<unsigned char>& bytes);

/// A local time as the record's lastLogon and accountExpires texts: "MM/DD/YYYY,HH:MM:SS".
wxString FormatAccountDateText(const CDateTime& date);
