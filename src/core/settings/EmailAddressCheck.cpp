/*
 * Decides whether an e-mail address, or a list of them, is acceptable. CheckRecipientList brings
 * the separators to one form and passes each piece to IsValidEmail, so a list follows the same
 * rules as a single address.
 */
#include "core/settings/EmailAddressCheck.h"

#include <wx/tokenzr.h>

namespace
{
bool IsControl(wxUniChar c)
{
    const wxUint32 v = c.GetValue();
    return v < 0x20 || (v >= 0x7F && v <= 0x9F);
}

bool HasDotFault(const wxString& strPart, const wxString& strMark)
{
    // With "." as the mark, ".a", "a." and "a..b" are all faults. The same test serves for hyphens
    // in a label.
    return strPart.StartsWith(strMark) || strPart.EndsWith(strMark) || strPart.Contains(strMark + strMark);
}

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}

bool IsValidEmail(wxString strEmail)
{
    // Runs before the trim, which would silently remove a tab or line break at either end.
    for (const wxUniChar c : strEmail)
        if (IsControl(c))
            return false;
    strEmail.Trim(true).Trim(false);
    if (strEmail.Contains(" "))
        return false;
    if (strEmail.Freq('@') != 1)
        return false;
    const wxString strLocal = strEmail.BeforeFirst('@');
    const wxString strDomain = strEmail.AfterFirst('@');
    if (strLocal.empty() || strLocal.length() > 64)
        return false;
    if (strDomain.empty() || strDomain.length() > 63)
        return false;
    if (HasDotFault(strLocal, "."))
        return false;
    if (strLocal.Contains(";") || strLocal.Contains(","))
        return false;
    if (HasDotFault(strDomain, "."))
        return false;
    if (!strDomain.Contains("."))
        return false;

    wxStringTokenizer labels(strDomain, ".", wxTOKEN_RET_EMPTY_ALL);
    wxString strLabel;
    while (labels.HasMoreTokens())
    {
        strLabel = labels.GetNextToken();
        if (strLabel.empty() || strLabel.length() > 62)
            return false;
        if (HasDotFault(strLabel, "-"))
            return false;
        if (strLabel.Contains(";") || strLabel.Contains(","))
            return false;
    }
    // After the loop strLabel still holds the last label, "com" for "mail.example.com", so only
    // that one is held to letters.
    for (const wxUniChar c : strLabel)
        if (!IsAsciiLetter(c))
            return false;
    return true;
}

RecipientListCheck CheckRecipientList(const wxString& strInput, wxString& strRecipients)
{
    strRecipients = strInput;
    strRecipients.Trim(true).Trim(false);
    if (strRecipients.empty())
        return RecipientListCheck::Empty;
    strRecipients.Replace(",", ";");

    wxString strRest = strRecipients;
    // The closing separator lets the loop treat the last piece like the others: "a,b" becomes
    // "a;b;" and is cut twice. It is added to the working copy only, so strRecipients does not
    // gain it.
    if (!strRest.EndsWith(";"))
        strRest += ";";
    while (strRest.Contains(";"))
    {
        // Untrimmed: the check trims it, and sees a control character that trimming would hide.
        if (!IsValidEmail(strRest.BeforeFirst(';')))
            return RecipientListCheck::InvalidAddress;
        strRest = strRest.AfterFirst(';');
    }
    return RecipientListCheck::Valid;
}
