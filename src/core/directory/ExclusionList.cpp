#include "core/directory/ExclusionList.h"

#include <locale.h>
#include <wctype.h>

namespace
{
// Unicode's white space, which the C library's classes leave partly out (U+00A0 among them): a
// name pasted with a no-break space after it must still be the excluded account.
bool IsUnicodeWhiteSpace(wchar_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Letter case is folded by the Unicode rules of C.UTF-8 whatever locale the program runs in, so
// that "JÖRG" and "jörg" are one name in a program started with the C locale too.
std::wstring AccountKey(const wxString& strName)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    std::wstring strKey = TrimWhiteSpace(strName).ToStdWstring();
    for (wchar_t& c : strKey)
        c = utf8 ? static_cast<wchar_t>(towlower_l(c, utf8)) : static_cast<wchar_t>(towlower(c));
    return strKey;
}
}

wxString TrimWhiteSpace(const wxString& strText)
{
    const std::wstring text = strText.ToStdWstring();
    size_t nStart = 0, nEnd = text.size();
    while (nStart < nEnd && IsUnicodeWhiteSpace(text[nStart]))
        ++nStart;
    while (nEnd > nStart && IsUnicodeWhiteSpace(text[nEnd - 1]))
        --nEnd;
    return wxString(text.substr(nStart, nEnd - nStart));
}

CExclusionSet::CExclusionSet(const std::vector<wxString>& excluded)
{
    for (const wxString& strName : excluded)
        m_keys.insert(AccountKey(strName));
}

bool CExclusionSet::Contains(const wxString& strAccount) const
{
    return m_keys.count(AccountKey(strAccount)) != 0;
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
    const std::wstring strKey = AccountKey(strAccount);
    for (const wxString& strName : excluded)
        if (AccountKey(strName) == strKey)
            return true;
    return false;
}
