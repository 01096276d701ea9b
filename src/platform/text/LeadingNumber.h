#pragma once
#include <cwchar>

#include <wx/string.h>

/// A text read as the C library reads a wide string as an integer: blanks, a sign, then the digits
/// up to the first other character; 0 when there are none.
inline int LeadingNumber(const wxString& strText)
{
    return static_cast<int>(std::wcstol(strText.wc_str(), nullptr, 10));
}
