#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

// Text order of the lists and grids: texts compare by their UTF-16 code units, as the system's files
// hold them, so a text sorts the same here as in the programs that wrote it.

/// Negative, zero or positive as a sorts before, with or after b by UTF-16 code units.
int CompareUtf16(std::wstring_view a, std::wstring_view b);
inline int CompareUtf16(const wxString& a, const wxString& b)
{
    return CompareUtf16(std::wstring_view(a.wx_str(), a.length()), std::wstring_view(b.wx_str(), b.length()));
}

/// The key a case-blind sort compares and a search matches: the text in upper case.
std::wstring CaseBlindKey(const wxString& strText);

/// Positions of the texts in the order of a stable, case-blind sort: equal keys keep their earlier
/// order, in either direction.
std::vector<size_t> CaseBlindOrder(const std::vector<wxString>& texts, bool bAscending);

/// A string array sorted in place by text (UTF-16 code units), ascending or descending.
class CSortableStringArray : public std::vector<wxString>
{
public:
    using std::vector<wxString>::vector;

    void Sort(bool bAscending = true);
};
