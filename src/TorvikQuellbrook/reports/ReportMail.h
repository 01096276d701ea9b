#pragma once
#include <wx/string.h>

#include "TorvikQuellbrook/reports/CDovivMailManager.h"
#include "TorvikQuellbrook/reports/ReportFiles.h"

// Mailing a report: the domain's mail server settings, and the report written to the private
// temporary folder, attached and sent. No window: the report pages run it on their mail worker.

/// The domain's e-mail settings file, in its "EmailSetting" folder.
wxString MailSettingsFilePath(const wxString& strDomainFolder);

/// Fills the mail manager's server, port, flags, account, password and sender from the domain's
/// e-mail settings file (seven lines: server, port, "Yes"/"No" authentication, user, the stored
/// password, "Yes"/"No" SSL, sender). False, with nothing set, when the file cannot be read.
bool LoadMailServerSettings(const wxString& strDomainFolder, CDovivMailManager& mail);

/// How a report mail ended.
struct ReportMailResult
{
    bool m_bSent = false;
    /// Why it was not sent: the file that could not be written, or the mail manager's error text.
    wxString m_strError;
    /// The file attached; the caller removes it after the mail. Empty when none was written.
    wxString m_strAttachment;
};

/// Writes the report for the mail into strTempFolder's report folder, attaches it and sends it.
ReportMailResult MailReport(CDovivMailManager mail, ReportFormat format, const ReportHeader& header,
                            const CReportTable& table, const wxString& strTempFolder);
