#include "TorvikQuellbrookSch/SendReportMail.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "TorvikQuellbrook/reports/AlertMailTable.h"
#include "TorvikQuellbrook/reports/CDovivMailManager.h"
#include "TorvikQuellbrook/reports/MailDataFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "platform/FolderTree.h"
#include "platform/NativePath.h"
#include "platform/files/FileIo.h"
#include "platform/protect/DataProtection.h"
#include "platform/text/LeadingNumber.h"
#include "platform/text/SecretText.h"

namespace
{
/// Arguments 5 to 19 of a scheduler mail, in their order.
struct SchedulerMailArguments
{
    wxString m_strBody;
    wxString m_strSubject;
    wxString m_strRecipients;
    wxString m_strServer;
    wxString m_strPort;
    wxString m_strUser;
    wxString m_strPassword;
    wxString m_strSender;
    wxString m_strSSL;
    wxString m_strAuthentication;
    wxString m_strCopyName;
    wxString m_strCopyFolder;
    bool m_bScheduleMail = false;
    wxString m_strNoBlankReports;
    wxString m_strBlankReports;
};

bool IsYes(const wxString& strWord)
{
    return strWord.IsSameAs("Yes", false);
}

// A link or a file other than the one the report writer made is not attached.
bool IsRegularFile(const wxString& strPath)
{
    PathInfo info;
    return StatPath(strPath, info) && info.m_kind == PathKind::RegularFile;
}

// The copy is kept in clear unless it is the set-password notification, which would show the new
// passwords to anyone who can read the folder. A copy that cannot be kept is passed over: the
// send's result stands.
void SaveMailCopy(const SchedulerMailArguments& args, bool bSent, std::string& bytes)
{
    if (args.m_strCopyName.empty() || args.m_strCopyName.Find('/') != wxNOT_FOUND ||
        args.m_strCopyName.Find(wxUniChar(0)) != wxNOT_FOUND)
        return;
    const wxString strFolder =
        args.m_strCopyFolder + "/" + (bSent ? MAIL_COPY_SENT_FOLDER : MAIL_COPY_FAILED_FOLDER);
    if (!MakeDataFolder(strFolder))
        return;
    const wxString strPath = strFolder + "/" + MailCopyFileName(args.m_strCopyName, wxDateTime::UNow());
    if (args.m_strCopyName == SET_PASSWORD_MAIL_COPY_NAME)
    {
        std::string sealed;
        wxString strError;
        const bool bSealed = ProtectData(bytes, sealed, strError);
        WipeSecret(bytes);
        if (!bSealed)
            return;
        bytes.swap(sealed);
    }
    (void)WriteFileBytes(strPath, bytes, FileCreation::NewData);
}

void SendSchedulerMail(const wxString& strModuleFolder, const std::vector<const std::vector<wxString>*>& lists,
                       SchedulerMailArguments args, const std::vector<wxString>& notWritten)
{
    CDovivMailManager mail(MailManagerBuild::Scheduler);
    mail.m_strServer = args.m_strServer;
    mail.m_nAuthentication = IsYes(args.m_strAuthentication) ? 1 : 0;
    mail.m_nSSL = IsYes(args.m_strSSL) ? 1 : 0;
    mail.m_nPort = LeadingNumber(args.m_strPort);
    mail.m_strUserName = args.m_strUser;
    mail.m_strPassword = args.m_strPassword;
    mail.m_strSender = args.m_strSender;
    mail.m_strSubject = args.m_strSubject;
    mail.m_strRecipients = args.m_strRecipients;
    mail.m_bPrivateBody = args.m_strCopyName == SET_PASSWORD_MAIL_COPY_NAME;
    // The roots the external sender trusts besides the system's, so both transports agree.
    if (const char* pszExtraCa = std::getenv(MAIL_SENDER_EXTRA_CA_VARIABLE); pszExtraCa && *pszExtraCa)
        mail.m_strExtraCaFile = wxString::FromUTF8(pszExtraCa);

    // A report file that was not written would fail the whole mail; the mail goes without it and
    // names it instead.
    wxString strMissing;
    for (const wxString& strName : notWritten)
        strMissing += EscapeHtml(strName) + "<br>";
    for (const std::vector<wxString>* list : lists)
        for (const wxString& strPath : *list)
        {
            if (strPath.empty())
                continue;
            if (!IsRegularFile(strPath))
            {
                strMissing += EscapeHtml(strPath.AfterLast('/')) + "<br>";
                continue;
            }
            mail.m_attachments.push_back(strPath);
        }
    if (!strMissing.empty())
        strMissing = SCHEDULE_MAIL_MISSING_LABEL + strMissing;

    const wxString strReportText =
        ScheduleMailReportText(args.m_strNoBlankReports, args.m_strBlankReports) + strMissing;
    mail.m_strReportText = strReportText;
    mail.m_strBody = args.m_strBody.empty() ? args.m_strBody : args.m_strBody + strMissing;

    const bool bSent = mail.SendMail() == 0;
    if (args.m_bScheduleMail)
        (void)DeleteFolderTree(strModuleFolder + SCHEDULER_REPORT_FOLDER);
    // The copy is the message as it went out, the files' bytes in it: the report folder is gone.
    std::string bytes;
    bytes.swap(mail.m_strMessage);
    if (!bytes.empty())
        SaveMailCopy(args, bSent, bytes);

    WipeSecret(bytes);
    WipeSecret(args.m_strPassword);
    WipeSecret(mail.m_strPassword);
    if (mail.m_bPrivateBody)
    {
        WipeSecret(args.m_strBody);
        WipeSecret(mail.m_strBody);
    }
}

SchedulerMailArguments Arguments(wxString strBody, wxString strSubject, wxString strRecipients, wxString strServer,
                                 wxString strPort, wxString strUser, wxString strPassword, wxString strSender,
                                 wxString strSSL, wxString strAuthentication, wxString strCopyName,
                                 wxString strCopyFolder, bool bScheduleMail, wxString strNoBlankReports,
                                 wxString strBlankReports)
{
    return {std::move(strBody),         std::move(strSubject),   std::move(strRecipients), std::move(strServer),
            std::move(strPort),         std::move(strUser),      std::move(strPassword),   std::move(strSender),
            std::move(strSSL),          std::move(strAuthentication), std::move(strCopyName),
            std::move(strCopyFolder),   bScheduleMail,           std::move(strNoBlankReports),
            std::move(strBlankReports)};
}
}

wxString ScheduleMailReportText(const wxString& strNoBlankReports, const wxString& strBlankReports)
{
    wxString strText = SCHEDULE_MAIL_SENTENCE;
    if (IsYes(strNoBlankReports) && !strBlankReports.empty())
    {
        wxString strList = strBlankReports;
        strList.Replace(",", "<br>");
        strText += SCHEDULE_MAIL_BLANK_LABEL + strList;
    }
    return strText;
}

wxString MailCopyFileName(const wxString& strCopyName, const wxDateTime& localTime)
{
    return wxString::Format("%s %d_%d_%d,%d_%d_%d_%d.eml", strCopyName, static_cast<int>(localTime.GetMonth()) + 1,
                            localTime.GetDay(), localTime.GetYear(), localTime.GetHour(), localTime.GetMinute(),
                            localTime.GetSecond(), localTime.GetMillisecond());
}

void SendReportMail(CTorvikQuellbrookSchDlg& dlg, const std::vector<wxString>& neverLoggedOnFiles,
                    const std::vector<wxString>& realLastLogonFiles, const std::vector<wxString>& inactiveFiles,
                    wxString strBody, wxString strSubject, wxString strRecipients, wxString strServer,
                    wxString strPort, wxString strUser, wxString strPassword, wxString strSender, wxString strSSL,
                    wxString strAuthentication, wxString strCopyName, wxString strCopyFolder, bool bScheduleMail,
                    wxString strNoBlankReports, wxString strBlankReports, const std::vector<wxString>& notWritten)
{
    SendSchedulerMail(dlg.m_strModuleFolder, {&neverLoggedOnFiles, &realLastLogonFiles, &inactiveFiles},
                      Arguments(std::move(strBody), std::move(strSubject), std::move(strRecipients),
                                std::move(strServer), std::move(strPort), std::move(strUser), std::move(strPassword),
                                std::move(strSender), std::move(strSSL), std::move(strAuthentication),
                                std::move(strCopyName), std::move(strCopyFolder), bScheduleMail,
                                std::move(strNoBlankReports), std::move(strBlankReports)),
                      notWritten);
}

void SendActionReportMail(CTorvikQuellbrookSchDlg& dlg, const std::vector<wxString>& allActionFiles,
                          const std::vector<wxString>& setPasswordFiles, const std::vector<wxString>& disabledFiles,
                          const std::vector<wxString>& movedFiles, const std::vector<wxString>& deletedFiles,
                          wxString strBody, wxString strSubject, wxString strRecipients, wxString strServer,
                          wxString strPort, wxString strUser, wxString strPassword, wxString strSender,
                          wxString strSSL, wxString strAuthentication, wxString strCopyName,
                          wxString strCopyFolder, bool bScheduleMail, wxString strNoBlankReports,
                          wxString strBlankReports, const std::vector<wxString>& notWritten)
{
    SendSchedulerMail(dlg.m_strModuleFolder,
                      {&allActionFiles, &setPasswordFiles, &disabledFiles, &movedFiles, &deletedFiles},
                      Arguments(std::move(strBody), std::move(strSubject), std::move(strRecipients),
                                std::move(strServer), std::move(strPort), std::move(strUser), std::move(strPassword),
                                std::move(strSender), std::move(strSSL), std::move(strAuthentication),
                                std::move(strCopyName), std::move(strCopyFolder), bScheduleMail,
                                std::move(strNoBlankReports), std::move(strBlankReports)),
                      notWritten);
}
