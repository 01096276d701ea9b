#pragma once
#include <wx/string.h>

class wxWindow;

inline const wxString MSG_EMAIL_NOT_CONFIGURED = "Email settings are not configured. Please configure.";
/// Followed by what is wrong with the file.
inline const wxString MSG_EMAIL_SETTINGS_DAMAGED = "The email settings file is damaged and cannot be used:\n";
inline const wxString MSG_EMAIL_SETTINGS_DAMAGED_END = "\nPlease check the settings and save them again.";

/// Before a page mails or schedules a report: when the domain has no e-mail settings file, or one
/// that is damaged, tells the user (the damage with its reason) and opens the e-mail settings
/// dialog, on what could be read of a damaged file. True when the domain has settings, also when
/// the dialog has just saved them; false when the user left the dialog without saving.
bool EnsureEmailSettings(wxWindow* pPage, const wxString& strDomainFolder);
