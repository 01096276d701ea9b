/*
 * Sends a report as a mail attachment. LoadMailServerSettings fills a mail object from the
 * domain's settings file, and MailReport takes such an object, writes the report to a temporary
 * folder and sends it.
 */
#include "TorvikQuellbrook/reports/ReportMail.h"

#include "TorvikQuellbrook/directory/PasswordCodec.h"
#include "platform/files/SettingsFile.h"

wxString MailSettingsFilePath(const wxString& strDomainFolder)
{
    return strDomainFolder + "/EmailSetting/selectEmailsettingfile";
}

bool LoadMailServerSettings(const wxString& strDomainFolder, CDovivMailManager& mail)
{
    // The file is read by position, so the line order is fixed. On failure mail is left untouched.
    CSettingsFile file;
    if (strDomainFolder.empty() || !file.Read(MailSettingsFilePath(strDomainFolder)))
        return false;
    long nPort = 0;
    mail.m_strServer = file.line(0);
    // A port that is not a number becomes 0.
    mail.m_nPort = file.line(1).ToLong(&nPort) ? static_cast<int>(nPort) : 0;
    mail.m_nAuthentication = file.line(2) == "Yes" ? 1 : 0;
    mail.m_strUserName = file.line(3);
    mail.m_strPassword = UnscrambleText(file.line(4));
    mail.m_nSSL = file.line(5) == "Yes" ? 1 : 0;
    mail.m_strSender = file.line(6);
    return true;
}

ReportMailResult MailReport(CDovivMailManager mail, ReportFormat format, const ReportHeader& header,
                            const CReportTable& table, const wxString& strTempFolder)
{
    ReportMailResult result;
    const FileResult written = WriteReportForMail(strTempFolder, format, header, table, result.m_strAttachment);
    if (!written)
    {
        result.m_strError = written.m_strError;
        return result;
    }
    // mail is a copy, so the caller's settings do not keep this attachment.
    mail.m_strAttachment = result.m_strAttachment;
    // SendMail returns 0 for success. The attachment path stays in the result either way.
    result.m_bSent = mail.SendMail() == 0;
    if (!result.m_bSent)
        result.m_strError = mail.m_strError;
    return result;
}
