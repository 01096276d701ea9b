#pragma once
#include <wx/string.h>

// The user's profile: what the program kept under its registry key is kept in one configuration
// file of the user, the key's path being the group path there.

/// The key the profile values stand under.
inline const wxString PROFILE_KEY = "Software\\Local AppWizard-Generated Applications\\Torvik Quellbrook";

inline const wxString APPLICATION_LOOK_ENTRY = "ApplicationLook";
/// Present once the frame has made its first start for this user.
inline const wxString CHECK_WINDOW_ENTRY = "CheckWindow";

/// The profile file: $XDG_CONFIG_HOME (else ~/.config) + "/TorvikQuellbrook.conf".
wxString ProfileFilePath();

/// Makes the profile file the program's configuration (wxConfigBase::Get()), replacing one opened
/// before; its folder is made when missing.
void OpenProfile();

/// Writes out and closes the profile.
void CloseProfile();

/// Reads a text value of a key of the profile (a key path with "\" between its parts). A missing key
/// returns false and leaves strValue as it was; a missing value returns false with strValue empty.
/// At most 127 characters are read.
bool RegReadString(const wxString& strSubKey, const wxString& strValueName, wxString& strValue);

/// Stores a text value under a key of the profile and writes the profile out; false when it could
/// not be written.
bool RegWriteString(const wxString& strSubKey, const wxString& strValueName, const wxString& strValue);

/// A number under the profile key, nDefault when absent.
int GetProfileInt(const wxString& strEntry, int nDefault);

/// Stores a number under the profile key and writes the profile out.
bool WriteProfileInt(const wxString& strEntry, int nValue);
