#pragma once
#include <vector>

#include <wx/string.h>

/// The texts in order with strSeparator between each two; empty for none.
inline wxString JoinTexts(const std::vector<wxString>& texts, const wxString& strSeparator)
{
    wxString joined;
    for (size_t i = 0; i < texts.size(); ++i)
        joined << (i ? strSeparator : wxString()) << texts[i];
    return joined;
}
