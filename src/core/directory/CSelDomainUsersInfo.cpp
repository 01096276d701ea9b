/*
 * Turns the typed columns of a search row into the fields of one account record. A column's name
 * is resolved to a kind, and the kind together with the value's type selects the field and its
 * conversion; the GUID, SID and date helpers do the converting. Columns may come in any order,
 * since nothing but the record is carried from one to the next. A column that does not fit leaves
 * its field alone, so each row needs a fresh record, or values of the previous account would
 * remain.
 */
#include "core/directory/CSelDomainUsersInfo.h"

#include <algorithm>

namespace
{
bool IsText(AdsType type)
{
    return type == AdsType::DNString || type == AdsType::CaseIgnoreString;
}

// whenCreated / whenChanged: the UTC calendar time as local time. A failed conversion leaves
// "None" for the creation text and nothing for the change text.
void ApplyTime(const AdsColumn& column, wxString& strText, CDateTime& date, const wchar_t* pszFailureText)
{
    // Reads the first value unchecked: ApplyAccountColumn has already turned away columns without
    // values.
    const AdsUtcTime& t = column.m_values.front().m_time;
    const CDateTime local = CDateTime::FromUtcFields(t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, t.nSecond);
    if (local.IsValid())
    {
        strText = local.FormatVariantText();
        date = local;
    }
    else
    {
        strText = pszFailureText;
        date = CDateTime::Invalid();
    }
}
}

wxString FormatAccountDateText(const CDateTime& date)
{
    return date.Format(L"%m/%d/%Y,%H:%M:%S");
}

// On a wrong length the old bytes stay in guidKey and only the flag is cleared, so readers must
// test hasGuidKey before they use the key.
void SetGuidKey(const std::vector<unsigned char>& bytes, CSelDomainUsersInfo& record)
{
    record.hasGuidKey = bytes.size() == record.guidKey.size();
    if (record.hasGuidKey)
        std::copy(bytes.begin(), bytes.end(), record.guidKey.begin());
}

// The bytes 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF become
// {33221100-5544-7766-8899-AABBCCDDEEFF}.
wxString FormatObjectGuid(const std::vector<unsigned char>& b)
{
    if (b.size() != 16)
        return wxString();
    // The first three groups are little-endian numbers, the last two plain bytes.
    return wxString::Format("{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                            b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                            b[15]);
}

std::uint32_t SidRid(const std::vector<unsigned char>& b)
{
    // Revision, sub-authority count, six bytes of authority, then the sub-authorities, each four
    // bytes little-endian; the relative identifier is the last.
    if (b.size() < 12 || b[0] != 1 || b[1] == 0 || b.size() != 8 + 4u * b[1])
        return 0;
    // A SID with five sub-authorities has 8 + 4 * 5 = 28 bytes, so the last part starts at 24; F4
    // 01 00 00 there gives 500.
    const size_t at = b.size() - 4;
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The names in the table must match in case, while objectGUID and objectSid are accepted in any
// case. ObjectGuidKey is never returned from here: a caller that wants the key without the text
// has to pass that kind itself.
AccountColumn ResolveAccountColumn(const wxString& strName)
{
    static const struct
    {
        const wxString m_strName;
        AccountColumn m_column;
    } kColumns[] = {
        {"name", AccountColumn::Name},
        {"distinguishedName", AccountColumn::DistinguishedName},
        {"mail", AccountColumn::Mail},
        {"sAMAccountName", AccountColumn::SamAccountName},
        {"lastKnownParent", AccountColumn::LastKnownParent},
        {"objectClass", AccountColumn::ObjectClass},
        {"sAMAccountType", AccountColumn::SamAccountType},
        {"userAccountControl", AccountColumn::UserAccountControl},
        {"isCriticalSystemObject", AccountColumn::IsCriticalSystemObject},
        {"whenCreated", AccountColumn::WhenCreated},
        {"whenChanged", AccountColumn::WhenChanged},
        {"lastLogon", AccountColumn::LastLogon},
        {"accountExpires", AccountColumn::AccountExpires},
    };
    for (const auto& entry : kColumns)
        if (strName == entry.m_strName)
            return entry.m_column;
    if (strName.CmpNoCase("objectGUID") == 0)
        return AccountColumn::ObjectGuid;
    if (strName.CmpNoCase("objectSid") == 0)
        return AccountColumn::ObjectSid;
    return AccountColumn::None;
}

void ApplyAccountColumn(const AdsColumn& column, CSelDomainUsersInfo& record)
{
    ApplyAccountColumn(ResolveAccountColumn(column.m_strName), column, record);
}

void ApplyAccountColumn(AccountColumn kind, const AdsColumn& column, CSelDomainUsersInfo& record)
{
    // Every branch below reads the first value, which an empty list does not have.
    if (column.m_values.empty())
        return;
    const AdsValue& first = column.m_values.front();

    // The type is tested before the kind, so a known column that arrives with another type reaches
    // no assignment.
    if (IsText(column.m_type))
    {
        switch (kind)
        {
        case AccountColumn::Name:
            record.name = first.m_strText;
            break;
        case AccountColumn::DistinguishedName:
            record.distinguishedName = first.m_strText;
            break;
        case AccountColumn::Mail:
            record.mail = first.m_strText;
            break;
        case AccountColumn::SamAccountName:
            record.sAMAccountName = first.m_strText;
            break;
        case AccountColumn::LastKnownParent:
            record.lastKnownParent = first.m_strText;
            break;
        case AccountColumn::ObjectClass:
            // The values run from the general class to the specific one: top, person,
            // organizationalPerson, user, computer gives "computer", where the first value would
            // give "top" for every account.
            record.objectClass = column.m_values.back().m_strText;
            break;
        default:
            break;
        }
    }
    else if (column.m_type == AdsType::Integer)
    {
        if (kind == AccountColumn::SamAccountType)
        {
            // Any other account type leaves the text empty in a fresh record.
            if (first.m_nNumber == kUserAccountTypeValue)
                record.accountType = L"user";
            else if (first.m_nNumber == kComputerAccountTypeValue)
                record.accountType = L"computer";
        }
        else if (kind == AccountColumn::UserAccountControl)
        {
            record.userAccountControl = first.m_nNumber;
            // 514 (0x202) has the bit 0x2 and gives "Disable"; 512 (0x200) gives "Enable".
            record.accountStatus = (first.m_nNumber & kAccountDisabledBit) ? L"Disable" : L"Enable";
        }
    }
    else if (column.m_type == AdsType::Boolean)
    {
        if (kind == AccountColumn::IsCriticalSystemObject)
            record.isCriticalSystemObject = first.m_nNumber != 0;
    }
    else if (column.m_type == AdsType::UTCTime)
    {
        if (kind == AccountColumn::WhenCreated)
            ApplyTime(column, record.whenCreatedText, record.whenCreatedTime, kNoDateText);
        else if (kind == AccountColumn::WhenChanged)
            ApplyTime(column, record.whenChangedText, record.whenChangedTime, L"");
    }
    else if (column.m_type == AdsType::LargeInteger)
    {
        const bool bLastLogon = kind == AccountColumn::LastLogon;
        if (!bLastLogon && kind != AccountColumn::AccountExpires)
            return;
        wxString& strText = bLastLogon ? record.lastLogonText : record.accountExpiresText;
        // Zero is a stored value, not a date: a lastLogon of 0 means no logon, an accountExpires
        // of 0 no expiry. It must be caught before the conversion, which would treat it as a count
        // of ticks.
        if (first.m_nNumber == 0)
        {
            strText = bLastLogon ? kNeverLogonText : kNoDateText;
            // Invalid marks "never logged on", as opposed to the zero date of a record for which
            // no value was read. A later merge can still replace it with a real time from another
            // controller.
            if (bLastLogon)
                record.lastLogonTime = CDateTime::Invalid();
            return;
        }
        // Past the range of dates (an account that never expires): the text says so, the date
        // keeps what it had.
        const CDateTime local = CDateTime::FromDirectoryTicks(first.m_nNumber);
        if (!local.IsValid())
        {
            strText = kNoDateText;
            return;
        }
        strText = FormatAccountDateText(local);
        // Only lastLogon also keeps its time, which the merge over the controllers compares;
        // accountExpires is kept as text alone.
        if (bLastLogon)
            record.lastLogonTime = local;
    }
    else if (column.m_type == AdsType::OctetString && kind == AccountColumn::ObjectGuid)
    {
        // This kind fills both the text and the join key from the same bytes, while ObjectGuidKey
        // below fills the key alone.
        record.objectGUID = FormatObjectGuid(first.m_bytes);
        SetGuidKey(first.m_bytes, record);
    }
    else if (column.m_type == AdsType::OctetString && kind == AccountColumn::ObjectGuidKey)
    {
        SetGuidKey(first.m_bytes, record);
    }
    else if (column.m_type == AdsType::OctetString && kind == AccountColumn::ObjectSid)
    {
        // Bytes that do not form a SID store 0, the same as when objectSid was not read.
        record.objectSidRid = SidRid(first.m_bytes);
    }
}
