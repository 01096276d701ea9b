/*
 * Translates between an account type's index and its texts by searching or indexing ACCOUNT_TYPES.
 * FindAccountType reports an unknown text as -1, while AccountTypeIndex and AccountTypeText turn
 * unknown input into kBothAccountTypes.
 */
#include "core/settings/AccountType.h"

#include <iterator>

std::vector<wxString> AccountTypeItems(AccountTypeSpelling spelling)
{
    std::vector<wxString> items;
    for (const AccountTypeNames& type : ACCOUNT_TYPES)
        items.emplace_back(spelling == AccountTypeSpelling::Upper ? type.m_szText : type.m_szPageItem);
    return items;
}

int FindAccountType(const wxString& strText, bool bAnyCase)
{
    for (int i = 0; i < static_cast<int>(std::size(ACCOUNT_TYPES)); ++i)
        if (bAnyCase ? strText.CmpNoCase(ACCOUNT_TYPES[i].m_szText) == 0 : strText == ACCOUNT_TYPES[i].m_szText)
            return i;
    return -1;
}

int AccountTypeIndex(const wxString& strText)
{
    const int nType = FindAccountType(strText, false);
    return nType < 0 ? kBothAccountTypes : nType;
}

int KnownAccountType(int nIndex)
{
    // The upper bound is the table's size, so with three rows 2 stays 2, while 3 and -1 become 0;
    // AccountTypeText relies on this to index within the table.
    return nIndex >= 0 && nIndex < static_cast<int>(std::size(ACCOUNT_TYPES)) ? nIndex : kBothAccountTypes;
}

wxString AccountTypeText(int nIndex)
{
    return ACCOUNT_TYPES[KnownAccountType(nIndex)].m_szText;
}
