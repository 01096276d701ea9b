#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/string.h>

// The exclusion list of the scheduled actions as the exclusion picker edits it: account names
// joined with ",".

/// The account that, once excluded, stays excluded.
inline const wxString PROTECTED_ACCOUNT_NAME = "Administrator";

/// The names of an exclusion text, split at every ",", each exactly as it stands (blanks kept;
/// two commas in a row give an empty name). An empty text holds no name.
std::vector<wxString> SplitExclusionText(const wxString& strText);

/// The text without the white space (all of Unicode's) at either end.
wxString TrimWhiteSpace(const wxString& strText);

/// The names joined with ",", no comma at the end.
wxString JoinExclusionText(const std::vector<wxString>& names);

/// Whether a directory account is among the excluded names. Names are compared as the directory
/// compares account names: without regard to letter case or surrounding white space (all of
/// Unicode's, the no-break space too).
bool IsExcludedAccount(const std::vector<wxString>& excluded, const wxString& strAccount);

/// The excluded names compared as IsExcludedAccount compares them, each made ready once, so that a
/// pass over many accounts takes one look-up per account.
class CExclusionSet
{
public:
    explicit CExclusionSet(const std::vector<wxString>& excluded);
    bool Contains(const wxString& strAccount) const;

private:
    std::unordered_set<std::wstring> m_keys;
};

/// Whether an excluded name may be taken off the list: every name but exactly "Administrator".
inline bool CanRemoveFromExclusion(const wxString& strName)
{
    return strName != PROTECTED_ACCOUNT_NAME;
}
