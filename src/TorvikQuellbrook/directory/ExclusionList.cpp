#include "TorvikQuellbrook/directory/ExclusionList.h"

#include <locale.h>
#include <wctype.h>

namespace
{
// Letter case is folded by the Unicode rules of C.UTF-8 whatever locale the program runs in, so
// that "JÖRG" and "jörg" are one name in a program started with the C locale too.
wxString AccountKey(wxString strName)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    strName.Trim(true).Trim(false);
    std::wstring strKey = strName.ToStdWstring();
    for (wchar_t& c : strKey)
        c = utf8 ? static_cast<wchar_t>(towlower_l(c, utf8)) : static_cast<wchar_t>(towlower(c));
    return wxString(strKey);
}
}

std::vector<wxString> SplitExclusionText(const wxString& strText)
{
    std::vector<wxString> names;
    if (strText.empty())
        return names;
    wxString strName;
    for (const wxUniChar c : strText)
    {
        if (c == ',')
        {
            names.push_back(strName);
            strName.clear();
        }
        else
            strName += c;
    }
    names.push_back(strName);
    return names;
}

wxString JoinExclusionText(const std::vector<wxString>& names)
{
    wxString strText;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i)
            strText += ",";
        strText += names[i];
    }
    return strText;
}

bool IsExcludedAccount(const std::vector<wxString>& excluded, const wxString& strAccount)
{
    const wxString strKey = AccountKey(strAccount);
    for (const wxString& strName : excluded)
        if (AccountKey(strName) == strKey)
            return true;
    return false;
}
