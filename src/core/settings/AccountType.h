#pragma once
#include <vector>

#include <wx/string.h>

// The account types, one table: a type's value is its place in it (the index every list, search,
// schedule and action uses), with the text the report files, the stored settings and the upper-case
// lists show, and the item of the report pages' mixed-case lists.

struct AccountTypeNames
{
    const char* m_szText;     ///< "USER ONLY": the files, the stored settings, the upper-case lists
    const char* m_szPageItem; ///< "User Only": the mixed-case lists of the report pages
};

inline constexpr AccountTypeNames ACCOUNT_TYPES[] = {
    {"USER/COMPUTER", "User/Computer"},
    {"USER ONLY", "User Only"},
    {"COMPUTER ONLY", "Computer Only"},
};
constexpr int kBothAccountTypes = 0;
constexpr int kUserAccounts = 1;
constexpr int kComputerAccounts = 2;

/// Which of a type's two texts a list shows.
enum class AccountTypeSpelling
{
    Upper,
    Mixed
};

/// A list's items, in the table's order.
std::vector<wxString> AccountTypeItems(AccountTypeSpelling spelling);

/// The type whose text (m_szText) the text is, in any letter case when bAnyCase; -1 for none.
int FindAccountType(const wxString& strText, bool bAnyCase);

/// The index when it is one of the table's, else 0 (both kinds).
int KnownAccountType(int nIndex);
/// The account-type index of its text, 0 for an unknown text.
int AccountTypeIndex(const wxString& strText);
/// The account-type text of an index; a negative or unknown index is 0's.
wxString AccountTypeText(int nIndex);
