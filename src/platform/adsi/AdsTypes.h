#pragma once
#include <cstdint>
#include <vector>

#include <wx/string.h>

// The result codes, flags and value types of the directory layer, shaped as ADSI's so that the
// directory code reads as it was designed: an HRESULT is negative on failure, and the layer's
// success codes S_FALSE, S_ADS_NOMORE_ROWS and S_ADS_NOMORE_COLUMNS are not failures.

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code)
{
    return code == 0 ? 0 : static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
}
/// The facility of a code (7 for a Windows error).
constexpr int HRESULT_FACILITY(HRESULT hr) { return static_cast<int>((static_cast<DWORD>(hr) >> 16) & 0x1FFFu); }
constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFFu; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT S_ADS_ERRORSOCCURRED = 0x00005011;
constexpr HRESULT S_ADS_NOMORE_ROWS = 0x00005012;
constexpr HRESULT S_ADS_NOMORE_COLUMNS = 0x00005013;

constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_ADS_BAD_PATHNAME = static_cast<HRESULT>(0x80005000u);
constexpr HRESULT E_ADS_UNKNOWN_OBJECT = static_cast<HRESULT>(0x80005004u);
constexpr HRESULT E_ADS_PROPERTY_NOT_SET = static_cast<HRESULT>(0x80005005u);
constexpr HRESULT E_ADS_BAD_PARAMETER = static_cast<HRESULT>(0x80005008u);
constexpr HRESULT E_ADS_CANT_CONVERT_DATATYPE = static_cast<HRESULT>(0x8000500Cu);
constexpr HRESULT E_ADS_PROPERTY_NOT_FOUND = static_cast<HRESULT>(0x8000500Du);
constexpr HRESULT E_ADS_COLUMN_NOT_SET = static_cast<HRESULT>(0x80005010u);
constexpr HRESULT E_ADS_INVALID_FILTER = static_cast<HRESULT>(0x80005014u);

// Windows error codes the layer reports (as HRESULT_FROM_WIN32 of them).
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_LOGON_FAILURE = 1326; // 0x52E
constexpr DWORD ERROR_DS_NO_SUCH_OBJECT = 8240; // 0x2030
constexpr DWORD ERROR_DS_SERVER_DOWN = 8250; // 0x203A

/// Bind flags of ADsOpenObject. Every bind here is TLS and a simple bind whatever the flags:
/// ADS_SECURE_AUTHENTICATION and ADS_READONLY_SERVER are taken and change nothing;
/// ADS_FAST_BIND skips the read that proves the object exists.
enum AdsBindFlags : unsigned
{
    ADS_SECURE_AUTHENTICATION = 0x1,
    ADS_READONLY_SERVER = 0x4,
    ADS_FAST_BIND = 0x20,
};

/// The value types of search columns and attributes.
enum class AdsType
{
    DNString,
    CaseIgnoreString,
    Boolean,
    Integer,
    LargeInteger,
    UTCTime,
    OctetString,
};

/// A UTC calendar time as the directory gives it (month 1-12).
struct AdsUtcTime
{
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    int nMilliseconds = 0;
};

/// One value of an attribute. m_strText always holds the directory's text of the value (for an
/// octet string it is empty and m_bytes holds it); the typed member of its type is filled as well.
struct AdsValue
{
    AdsType m_type = AdsType::CaseIgnoreString;
    wxString m_strText;
    std::int64_t m_nNumber = 0; ///< Integer, LargeInteger, Boolean (0 or 1)
    std::vector<unsigned char> m_bytes; ///< OctetString
    AdsUtcTime m_time; ///< UTCTime
};

using AdsValues = std::vector<AdsValue>;

/// One column of a search row: the attribute under the name the search asked for, with every
/// value the directory gave.
struct AdsColumn
{
    wxString m_strName;
    AdsType m_type = AdsType::CaseIgnoreString;
    AdsValues m_values;
};

enum AdsSearchPrefType
{
    ADS_SEARCHPREF_SEARCH_SCOPE = 5,
    ADS_SEARCHPREF_PAGESIZE = 7,
    ADS_SEARCHPREF_TOMBSTONE = 13,
};

enum AdsScope
{
    ADS_SCOPE_BASE = 0,
    ADS_SCOPE_ONELEVEL = 1,
    ADS_SCOPE_SUBTREE = 2,
};

/// One search preference: scope and page size take an integer, tombstone a boolean.
struct AdsSearchPref
{
    AdsSearchPrefType m_pref;
    AdsType m_type;
    std::int64_t m_nValue;

    static AdsSearchPref Integer(AdsSearchPrefType pref, std::int64_t n) { return {pref, AdsType::Integer, n}; }
    static AdsSearchPref Boolean(AdsSearchPrefType pref, bool b) { return {pref, AdsType::Boolean, b ? 1 : 0}; }
};
