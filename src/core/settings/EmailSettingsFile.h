#pragma once
#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/SettingsRead.h"

// A domain's outgoing mail server, as its e-mail settings file holds it: the one reader and the
// one writer of that file, used by the settings pages, the report pages and the scheduler.
//
// The file is "EmailSetting/selectEmailsettingfile" in the domain's folder: seven values in the
// settings-file convention (UTF-16LE, no byte-order mark, a line feed after each but the last):
// server, port, "Yes"/"No" for authentication, user name, the password in its stored form,
// "Yes"/"No" for SSL, sender address.
//
//     SettingsRead<EmailSettings> read = ReadEmailSettings(strDomainFolder);
//     if (read.IsMissing()) ... // not configured
//     ... use read.m_value, then read.m_value.WipePassword();
//
//     FileResult written = WriteEmailSettings(strDomainFolder, settings); // whole file replaced

inline const wxString EMAIL_SETTINGS_FILE = "selectEmailsettingfile";

/// The mail server settings of one domain. The defaults are those of a new entry.
struct EmailSettings
{
    wxString m_strServer;
    /// Decimal digits as typed.
    wxString m_strPort;
    bool m_bAuthentication = true;
    wxString m_strUserName;
    /// In clear; kept only while needed, then wiped.
    wxString m_strPassword;
    bool m_bSSL = false;
    wxString m_strSender;

    /// The port as a number; 0 when the text is not a decimal number.
    int PortNumber() const;
    void WipePassword();
};

/// The e-mail settings file of a domain folder (a path the domain-folder resolver gave).
wxString EmailSettingsFilePath(const wxString& strDomainFolder);

/// Reads the domain's e-mail settings, the password opened from its stored form (either form).
/// Missing when there is no file (the domain's mail is not configured), with the defaults and no
/// reason; an empty folder (a domain that has none) reads so too. Damaged when the file cannot be
/// read or is not in the form this system writes: the reason names the path and what is wrong,
/// and the value holds what could be taken (missing lines empty, a flag that is neither "Yes" nor
/// "No" at its default).
SettingsRead<EmailSettings> ReadEmailSettings(const wxString& strDomainFolder);

/// The file's bytes for these settings, the password given in its stored form.
std::string EmailSettingsFileBytes(const EmailSettings& settings, const wxString& strStoredPassword);

/// Replaces the domain's e-mail settings file whole with these values as they are (callers trim
/// and check them first), the password in the protected form. Fails with the reason when the
/// password cannot be protected on this machine, the folder is empty, or the file cannot be
/// written (for instance when the domain's "EmailSetting" folder is missing); the old file is
/// then untouched.
FileResult WriteEmailSettings(const wxString& strDomainFolder, const EmailSettings& settings);
