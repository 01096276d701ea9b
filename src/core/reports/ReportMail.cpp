/*
 * Copies a domain's stored mail settings into a mail manager, and sends one report as an
 * attachment that exists on disk only for the length of the send. A caller loads the settings
 * first and then passes the manager to MailReport by value, so the attachment path is set on a
 * copy. Failures of the write and of the send both come back as text in the result.
 */
#include "core/reports/ReportMail.h"

#include <wx/filefn.h>

#include "core/settings/EmailSettingsFile.h"
#include "platform/files/WalkedFile.h"

bool LoadMailServerSettings(const wxString& strDomainFolder, CDovivMailManager& mail)
{
    SettingsRead<EmailSettings> read = ReadEmailSettings(strDomainFolder);
    if (read.m_state != SettingsFileState::Ok)
    {
        read.m_value.WipePassword();
        return false;
    }
    const EmailSettings& settings = read.m_value;
    mail.m_strServer = settings.m_strServer;
    mail.m_nPort = settings.PortNumber();
    mail.m_nAuthentication = settings.m_bAuthentication ? 1 : 0;
    mail.m_strUserName = settings.m_strUserName;
    mail.m_strPassword = settings.m_strPassword;
    mail.m_nSSL = settings.m_bSSL ? 1 : 0;
    mail.m_strSender = settings.m_strSender;
    // Wiped only after the copying, because settings is a reference into read: wiped earlier, mail
    // would take over a wiped password.
    read.m_value.WipePassword();
    return true;
}

ReportMailResult MailReport(CDovivMailManager mail, ReportFormat format, const ReportHeader& header,
                            const CReportTable& table, const wxString& strTempFolder)
{
    ReportMailResult result;
    wxString strAttachment;
    const FileResult written = WriteReportForMail(strTempFolder, format, header, table, strAttachment);
    // The report holds account names: it must not outlive its mail, whatever way the send ends.
    struct RemoveAfterwards
    {
        const wxString& m_strPath;
        ~RemoveAfterwards()
        {
            if (!m_strPath.empty())
                (void)RemoveFile(m_strPath);
        }
    } removeAfterwards{strAttachment};
    // The guard already exists here, but a failed write leaves strAttachment empty, so its
    // destructor removes nothing.
    if (!written)
    {
        result.m_strError = written.m_strError;
        return result;
    }
    mail.m_strAttachment = strAttachment;
    result.m_bSent = mail.SendMail() == 0;
    if (!result.m_bSent)
        result.m_strError = mail.m_strError;
    return result;
}
