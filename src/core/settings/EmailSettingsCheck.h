#pragma once
#include <wx/string.h>

#include "core/settings/EmailSettingsFile.h"

// The checks of the e-mail server settings dialog, shared by its OK and its test-mail button.
// They decide only; the dialog shows the message.

inline const char* const MSG_ENTER_SERVER = "Please enter server name.";
inline const char* const MSG_ENTER_VALID_SERVER = "Please enter valid server name.";
inline const char* const MSG_ENTER_PORT = "Please enter port no.";
inline const char* const MSG_ENTER_USER = "Please enter user name.";
inline const char* const MSG_ENTER_VALID_USER = "Please enter valid user name.";
inline const char* const MSG_ENTER_PASSWORD = "Please enter password.";
/// "Please enter sender’s email address." (with a typographic apostrophe).
inline const wxString MSG_ENTER_SENDER = wxString::FromUTF8("Please enter sender\xE2\x80\x99s email address.");

/// Trims server, port, sender, user name and password (in that order), then checks them in the
/// dialog's order; the first failure's message, or an empty text when all pass. The user name and
/// password are checked only with authentication on. A server or user name with a control
/// character (a line break would end its line of the settings file) is refused.
wxString CheckEmailSettings(EmailSettings& settings);
