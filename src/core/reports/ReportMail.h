#pragma once
#include <wx/string.h>

#include "core/reports/CDovivMailManager.h"
#include "core/reports/ReportFiles.h"

// Mailing a report: the domain's mail server settings, and the report written to the private
// temporary folder, attached and sent. No window: the report pages run it on their mail worker.

/// Fills the mail manager's server, port, flags, account, password and sender from the domain's
/// e-mail settings file. False, with nothing set, when the file is missing or damaged.
[[nodiscard]] bool LoadMailServerSettings(const wxString& strDomainFolder, CDovivMailManager& mail);

/// How a report mail ended.
struct ReportMailResult
{
    bool m_bSent = false;
    /// Why it was not sent: the file that could not be written, or the mail manager's error text.
    wxString m_strError;
};

/// Writes the report for the mail into strTempFolder's report folder, attaches it and sends it.
/// The file is removed afterwards, also when sending throws.
ReportMailResult MailReport(CDovivMailManager mail, ReportFormat format, const ReportHeader& header,
                            const CReportTable& table, const wxString& strTempFolder);
