#pragma once
#include <wx/string.h>

// The stored form of the passwords kept in the settings files. ScrambleText writes the protected
// form (the machine's data protection, then a marker and Base64); UnscrambleText reads that and
// the scrambled form older files hold.

/// The 8-bit key of the scrambled form. Outside the printable range, so no printable character
/// scrambles to U+0000.
constexpr unsigned char kScrambleKey = 0x17;

/// The start of the protected form. Its first character (U+00A7) lies between U+0080 and U+FF7F,
/// where no unit of a scrambled value can lie, so the two forms differ in their first character.
constexpr const wchar_t* kProtectedMarker = L"\u00A7TQP1:";

/// The protected form of a password; empty (and reported on standard error) when the machine key cannot be read or
/// made, so that a password is never stored readable.
wxString ScrambleText(const wxString& strPassword);

/// The password of a stored text of either form. A protected value that cannot be opened on this
/// machine (another machine's key, damaged) gives an empty password and is reported on standard error.
wxString UnscrambleText(const wxString& strStored);

/// The protected form of a password; false with the reason when the machine key cannot be read or made.
bool ProtectPassword(const wxString& strPassword, wxString& strStored, wxString& strError);

/// The password of a protected form only; false with the reason when it cannot be opened here.
bool UnprotectPassword(const wxString& strStored, wxString& strPassword, wxString& strError);

/// The scrambled form of a password: every UTF-16 unit mapped, then the whole text reversed.
/// The system never writes it; it exists to make such values for reading.
wxString ScrambledForm(const wxString& strPassword);
