#pragma once
#include <wx/string.h>

class wxWindow;

inline const wxString MSG_EMAIL_NOT_CONFIGURED = "Email settings are not configured. Please configure.";

/// Before a page mails or schedules a report: when the domain has no e-mail settings file, tells
/// the user and opens the e-mail settings dialog. True when the domain has settings, also when the
/// dialog has just saved them; false when the user left the dialog without saving.
bool EnsureEmailSettings(wxWindow* pPage, const wxString& strDomainFolder);
