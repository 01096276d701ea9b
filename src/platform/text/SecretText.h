#pragma once
#include <string.h>

#include <string>

#include <wx/string.h>

/// Overwrites and empties a text that held a secret, so it does not linger in freed memory.
inline void WipeSecret(std::string& s)
{
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
    s.clear();
}

/// Overwrites and empties a text that held a secret (a password read from a settings file).
inline void WipeSecret(wxString& s)
{
    for (wxString::iterator it = s.begin(); it != s.end(); ++it)
        *it = wxUniChar(0);
    s.clear();
}
