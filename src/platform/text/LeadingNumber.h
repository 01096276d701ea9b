#pragma once
#include <algorithm>
#include <climits>
#include <cwchar>

#include <wx/string.h>

/// A text read as the C library reads a wide string as an integer: blanks, a sign, then the digits
/// up to the first other character; 0 when there are none. A number beyond an int's range reads
/// as the nearest end of it.
inline int LeadingNumber(const wxString& strText)
{
    const long nValue = std::wcstol(strText.wc_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(nValue, INT_MIN, INT_MAX));
}
