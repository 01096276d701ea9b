/*
 * Turns the HRESULT of a directory call into text for people to read. AdsErrorText does the work:
 * it chooses the wording by the bits of the code, then may add the thread's extended error. The
 * two functions after it wrap its answer, one filling in for an empty text and one putting the
 * code in front. The text should be asked for before the thread makes another directory call,
 * which can replace the extended error.
 */
#include "core/directory/AdsErrorText.h"

#include "platform/adsi/AdsErrors.h"

namespace
{
struct AdsErrorEntry
{
    DWORD m_nCode;
    const char* m_pszName;
};

const AdsErrorEntry kAdsErrorNames[] = {
    {0x80005000u, "E_ADS_BAD_PATHNAME"},
    {0x80005001u, "E_ADS_INVALID_DOMAIN_OBJECT"},
    {0x80005002u, "E_ADS_INVALID_USER_OBJECT"},
    {0x80005003u, "E_ADS_INVALID_COMPUTER_OBJECT"},
    {0x80005004u, "E_ADS_UNKNOWN_OBJECT"},
    {0x80005005u, "E_ADS_PROPERTY_NOT_SET"},
    {0x80005006u, "E_ADS_PROPERTY_NOT_SUPPORTED"},
    {0x80005007u, "E_ADS_PROPERTY_INVALID"},
    {0x80005008u, "E_ADS_BAD_PARAMETER"},
    {0x80005009u, "E_ADS_OBJECT_UNBOUND"},
    {0x8000500Au, "E_ADS_PROPERTY_NOT_MODIFIED"},
    {0x8000500Bu, "E_ADS_PROPERTY_MODIFIED"},
    {0x8000500Cu, "E_ADS_CANT_CONVERT_DATATYPE"},
    {0x8000500Du, "E_ADS_PROPERTY_NOT_FOUND"},
    {0x8000500Eu, "E_ADS_OBJECT_EXISTS"},
    {0x8000500Fu, "E_ADS_SCHEMA_VIOLATION"},
    {0x80005010u, "E_ADS_COLUMN_NOT_SET"},
    {0x80005014u, "E_ADS_INVALID_FILTER"},
};

// ERROR_INVALID_DATA: an extended error of that number carries nothing worth showing.
constexpr DWORD kIgnoredExtendedError = 13;
}

wxString AdsErrorName(HRESULT hr)
{
    for (const AdsErrorEntry& entry : kAdsErrorNames)
        if (entry.m_nCode == static_cast<DWORD>(hr))
            return entry.m_pszName;
    return wxString();
}

wxString AdsErrorText(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return "Success";
    wxString strText;
    // This test comes before the facility test. 0x80072023 passes it by, since 0x2023 shares no
    // bit with 0x5000, and is then worded as Windows error 0x2023.
    if (static_cast<DWORD>(hr) & 0x5000u)
    {
        strText = AdsErrorName(hr);
    }
    else if (HRESULT_FACILITY(hr) == 7)
    {
        strText = Win32MessageText(HRESULT_CODE(hr));
        if (strText.empty())
            strText = wxString::Format("Error %ld", static_cast<long>(hr));
    }
    else
    {
        // Returns at once, so no extended error follows: 0x80040154 gives just "80040154".
        return wxString::Format("%X", static_cast<unsigned>(hr));
    }

    DWORD nError = 0;
    wxString strError, strProvider;
    if (SUCCEEDED(ADsGetLastError(nError, strError, strProvider)) && nError != kIgnoredExtendedError &&
        !strError.empty())
        strText += "  -- Extended Error --- " + strProvider + " : " + strError;
    return strText;
}

wxString AdsFailureText(HRESULT hr)
{
    const wxString strText = AdsErrorText(hr);
    // The text is empty when the code, such as 0x80005011, has no row in the table and no extended
    // error was added.
    return strText.empty() ? wxString("Error") : strText;
}

wxString AdsFailureWithCode(HRESULT hr)
{
    return wxString::Format("error 0x%08X: ", static_cast<unsigned>(hr)) + AdsErrorText(hr);
}
