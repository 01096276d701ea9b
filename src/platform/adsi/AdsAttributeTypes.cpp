/*
 * Converts directory values between their raw bytes and a typed AdsValue. An attribute's name
 * gives its type, the type selects how ConvertAdsValue parses the raw value, and
 * AdsValueToDirectory uses the type stored in the value to write it back.
 */
#include "platform/adsi/AdsAttributeTypes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
struct AttributeType
{
    const char* m_pszName;
    AdsType m_type;
};

// An attribute missing here is treated as text, so one that needs a number, time, flag or raw
// bytes has to be listed. Letter case in the names does not matter.
const AttributeType kAttributeTypes[] = {
    {"distinguishedName", AdsType::DNString},
    {"lastKnownParent", AdsType::DNString},
    {"defaultNamingContext", AdsType::DNString},
    {"configurationNamingContext", AdsType::DNString},
    {"rootDomainNamingContext", AdsType::DNString},
    {"schemaNamingContext", AdsType::DNString},
    {"nCName", AdsType::DNString},
    {"name", AdsType::CaseIgnoreString},
    {"mail", AdsType::CaseIgnoreString},
    {"sAMAccountName", AdsType::CaseIgnoreString},
    {"dNSHostName", AdsType::CaseIgnoreString},
    {"nETBIOSName", AdsType::CaseIgnoreString},
    {"objectClass", AdsType::CaseIgnoreString},
    {"sAMAccountType", AdsType::Integer},
    {"userAccountControl", AdsType::Integer},
    {"isDeleted", AdsType::Boolean},
    {"isCriticalSystemObject", AdsType::Boolean},
    {"lastLogon", AdsType::LargeInteger},
    {"lastLogonTimestamp", AdsType::LargeInteger},
    {"accountExpires", AdsType::LargeInteger},
    {"pwdLastSet", AdsType::LargeInteger},
    {"whenCreated", AdsType::UTCTime},
    {"whenChanged", AdsType::UTCTime},
    {"objectGUID", AdsType::OctetString},
    {"objectSid", AdsType::OctetString},
};

bool ParseInteger(const std::string& raw, std::int64_t& n)
{
    if (raw.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(raw.c_str(), &end, 10);
    // The end must be reached exactly: "12x" fails, and so does a value with a zero byte inside,
    // because strtoll stops there. n is written on success alone.
    if (errno != 0 || end != raw.c_str() + raw.size())
        return false;
    n = v;
    return true;
}

bool ParseDigits(const std::string& raw, size_t at, size_t count, int& n)
{
    // Guards the reads below, so a value that is too short fails instead of being read past its
    // end.
    if (at + count > raw.size())
        return false;
    n = 0;
    for (size_t i = at; i < at + count; ++i)
    {
        if (raw[i] < '0' || raw[i] > '9')
            return false;
        n = n * 10 + (raw[i] - '0');
    }
    return true;
}

// GeneralizedTime in UTC as the directory writes it: YYYYMMDDHHMMSS, an optional fraction, "Z".
bool ParseUtcTime(const std::string& raw, AdsUtcTime& t)
{
    if (!ParseDigits(raw, 0, 4, t.nYear) || !ParseDigits(raw, 4, 2, t.nMonth) || !ParseDigits(raw, 6, 2, t.nDay) ||
        !ParseDigits(raw, 8, 2, t.nHour) || !ParseDigits(raw, 10, 2, t.nMinute) ||
        !ParseDigits(raw, 12, 2, t.nSecond))
        return false;
    size_t at = 14;
    t.nMilliseconds = 0;
    if (at < raw.size() && (raw[at] == '.' || raw[at] == ','))
    {
        ++at;
        // The first fraction digit is worth 100 ms, the next 10, then 1. ".25" gives 2 * 100 + 5 *
        // 10 = 250; from the fourth digit on the scale is 0, so further digits are accepted but
        // add nothing.
        int nScale = 100;
        const size_t nStart = at;
        while (at < raw.size() && raw[at] >= '0' && raw[at] <= '9')
        {
            t.nMilliseconds += (raw[at] - '0') * nScale;
            nScale /= 10;
            ++at;
        }
        // A separator without a digit after it is refused.
        if (at == nStart)
            return false;
    }
    // The length is compared first, which keeps raw[at] in range. "Z" must be the last character,
    // so a time with an offset such as "+0100" is refused.
    if (at + 1 != raw.size() || raw[at] != 'Z')
        return false;
    // The fields come from digits alone and cannot be negative, so hour, minute and second need
    // just an upper limit. Second 60 allows for a leap second.
    return t.nMonth >= 1 && t.nMonth <= 12 && t.nDay >= 1 && t.nDay <= 31 && t.nHour <= 23 && t.nMinute <= 59 &&
           t.nSecond <= 60;
}
}

AdsType AdsAttributeType(const wxString& strAttribute)
{
    return AdsAttributeTypeUtf8(strAttribute.utf8_string());
}

AdsType AdsAttributeTypeUtf8(const std::string& strAttribute)
{
    // The names are ASCII, so a byte-wise comparison ignoring case is the same as wxString's.
    for (const AttributeType& entry : kAttributeTypes)
        if (strcasecmp(strAttribute.c_str(), entry.m_pszName) == 0)
            return entry.m_type;
    return AdsType::CaseIgnoreString;
}

HRESULT ConvertAdsValue(AdsType type, const std::string& raw, AdsValue& value)
{
    // Clears what an earlier conversion left. After a failure the value can still hold the type
    // and text, so callers go by the result code.
    value = AdsValue();
    value.m_type = type;
    // Handled before the text conversion, because raw bytes need not be valid UTF-8.
    if (type == AdsType::OctetString)
    {
        value.m_bytes.assign(raw.begin(), raw.end());
        return S_OK;
    }
    // FromUTF8 gives an empty string for invalid input, so an empty result from a non-empty value
    // means failure.
    value.m_strText = wxString::FromUTF8(raw.data(), raw.size());
    if (value.m_strText.empty() && !raw.empty())
        return E_ADS_CANT_CONVERT_DATATYPE; // not UTF-8
    switch (type)
    {
    case AdsType::Integer:
        // The range takes in both the signed and the unsigned reading of 32 bits: -2147483648 and
        // 4294967295 both pass, and the number is kept as written.
        if (!ParseInteger(raw, value.m_nNumber) || value.m_nNumber < INT32_MIN || value.m_nNumber > UINT32_MAX)
            return E_ADS_CANT_CONVERT_DATATYPE;
        break;
    case AdsType::LargeInteger:
        if (!ParseInteger(raw, value.m_nNumber))
            return E_ADS_CANT_CONVERT_DATATYPE;
        break;
    case AdsType::Boolean:
        if (raw == "TRUE")
            value.m_nNumber = 1;
        else if (raw == "FALSE")
            value.m_nNumber = 0;
        else
            return E_ADS_CANT_CONVERT_DATATYPE;
        break;
    case AdsType::UTCTime:
        if (!ParseUtcTime(raw, value.m_time))
            return E_ADS_CANT_CONVERT_DATATYPE;
        break;
    default:
        break;
    }
    return S_OK;
}

std::string AdsValueToDirectory(const AdsValue& value)
{
    // Numbers are written from m_nNumber, so a value read as "007" goes back as "7". Times fall
    // under default and go back as their text; m_time is not consulted.
    switch (value.m_type)
    {
    case AdsType::OctetString:
        return std::string(value.m_bytes.begin(), value.m_bytes.end());
    case AdsType::Integer:
    case AdsType::LargeInteger:
        return std::to_string(value.m_nNumber);
    case AdsType::Boolean:
        return value.m_nNumber ? "TRUE" : "FALSE";
    default:
        return value.m_strText.utf8_string();
    }
}
