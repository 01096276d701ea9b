#pragma once
#include <wx/string.h>

// The system's one check of an e-mail address, and the recipient dialog's check of a list of them.
// Both decide only; the dialog (CEmailAddressRecipient) shows the outcome.

inline const char* const MSG_ENTER_EMAIL = "Please enter email address.";
inline const char* const MSG_ENTER_VALID_EMAIL = "Please enter valid email address.";

/// Whether one address is acceptable once trimmed: exactly one "@", a local part of 1 to 64 and a
/// domain of 1 to 63 characters, no blank, no dot at either end of a part nor two in a row, no ";"
/// or ",", a domain of dot-separated labels of 1 to 62 characters without a "-" at either end or
/// "--", the last label of the letters A to Z only. A control character anywhere refuses it: a line
/// break would reach the SMTP envelope and the settings files.
bool IsValidEmail(wxString strEmail);

enum class RecipientListCheck
{
    Valid,
    Empty,         ///< "Please enter email address."
    InvalidAddress ///< "Please enter valid email address."
};

/// Checks the recipient field of the recipient dialog. strRecipients receives the field trimmed with
/// every "," replaced by ";" (set also when an address is refused). A list may end with ";", but an
/// empty piece between two separators is refused.
RecipientListCheck CheckRecipientList(const wxString& strInput, wxString& strRecipients);
