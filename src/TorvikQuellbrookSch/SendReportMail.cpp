#include "TorvikQuellbrookSch/SendReportMail.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>

#include "core/reports/AlertMailTable.h"
#include "core/reports/CDovivMailManager.h"
#include "core/reports/MailDataFile.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/files/NativePath.h"
#include "platform/files/FileIo.h"
#include "platform/protect/DataProtection.h"
#include "platform/text/LeadingNumber.h"
#include "platform/text/SecretText.h"
#include "platform/text/ShownText.h"

namespace
{
bool IsRegularFile(const wxString& strPath)
{
    PathInfo info;
    return StatPath(strPath, info) && info.m_kind == PathKind::RegularFile;
}

// The copy is kept in clear unless it is the set-password notification, which would show the new
// passwords to anyone who can read the folder. A copy that cannot be kept is passed over: the
// send's result stands. The path of the copy kept, or why none was.
wxString SaveMailCopy(const SchedulerMail& args, bool bSent, std::string& bytes, bool& bKept)
{
    bKept = false;
    if (args.m_strCopyName.empty() || args.m_strCopyName.Find('/') != wxNOT_FOUND ||
        args.m_strCopyName.Find(wxUniChar(0)) != wxNOT_FOUND)
        return "its name \"" + args.m_strCopyName + "\" is no file name";
    const wxString strFolder =
        args.m_strCopyFolder + "/" + (bSent ? MAIL_COPY_SENT_FOLDER : MAIL_COPY_FAILED_FOLDER);
    if (!MakeDataFolder(strFolder))
        return "the folder \"" + strFolder + "\" cannot be made";
    const wxString strPath = strFolder + "/" + MailCopyFileName(args.m_strCopyName, wxDateTime::UNow());
    if (args.m_strCopyName == SET_PASSWORD_MAIL_COPY_NAME)
    {
        std::string sealed;
        wxString strError;
        const bool bSealed = ProtectData(bytes, sealed, strError);
        WipeSecret(bytes);
        if (!bSealed)
            return "it cannot be sealed: " + strError;
        bytes.swap(sealed);
    }
    const FileResult written = WriteFileBytes(strPath, bytes, FileCreation::NewData);
    if (!written)
        return written.m_strError;
    bKept = true;
    return strPath;
}

// One line for each mail that failed, whichever transports were tried: the mail manager keeps the
// reason of the last.
void NoteFailedMail(const SchedulerMail& args, const wxString& strCopy, bool bCopyKept, const wxString& strReason)
{
    wxString strLine = bCopyKept ? "The mail \"" + strCopy + "\" was not sent: "
                                 : "The mail \"" + args.m_strCopyName + "\" was not sent (no copy was kept: " +
                                       strCopy + "): ";
    strLine += strReason.empty() ? wxString("no reason was given.") : strReason;
    // The reason is one line, whatever a server or the external sender put in it.
    strLine.Replace("\r", " ");
    strLine.Replace("\n", " ");
    if (!args.m_strDomainFolder.empty())
        AppendDomainErrorLine(args.m_strDomainFolder, strLine);
    else
        std::cerr << ShownLine(strLine).utf8_string() << std::endl;
}

bool SendSchedulerMail(const SchedulerMail& args)
{
    CDovivMailManager mail(MailManagerBuild::Scheduler);
    const EmailSettings& server = args.m_server;
    mail.m_strServer = server.m_strServer;
    mail.m_nAuthentication = server.m_bAuthentication ? 1 : 0;
    mail.m_nSSL = server.m_bSSL ? 1 : 0;
    mail.m_nPort = LeadingNumber(server.m_strPort);
    mail.m_strUserName = server.m_strUserName;
    mail.m_strPassword = server.m_strPassword;
    mail.m_strSender = server.m_strSender;
    // A folder or schedule name put in the subject is shown there, never a header of its own.
    mail.m_strSubject = ShownText(args.m_strSubject);
    mail.m_strRecipients = args.m_strRecipients;
    mail.m_bPrivateBody = args.m_strCopyName == SET_PASSWORD_MAIL_COPY_NAME;
    mail.m_stop = args.m_stop;
    // The roots the external sender trusts besides the system's, so both transports agree.
    if (const char* pszExtraCa = std::getenv(MAIL_SENDER_EXTRA_CA_VARIABLE); pszExtraCa && *pszExtraCa)
        mail.m_strExtraCaFile = wxString::FromUTF8(pszExtraCa);

    // A report file that was not written would fail the whole mail; the mail goes without it and
    // names it instead.
    wxString strMissing;
    for (const wxString& strName : args.m_notWritten)
        strMissing += HtmlEscape(ShownText(strName)) + "<br>";
    for (const std::vector<wxString>& list : args.m_attachments)
        for (const wxString& strPath : list)
        {
            if (strPath.empty())
                continue;
            if (!IsRegularFile(strPath))
            {
                strMissing += HtmlEscape(ShownText(strPath.AfterLast('/'))) + "<br>";
                continue;
            }
            mail.m_attachments.push_back(strPath);
        }
    if (!strMissing.empty())
        strMissing = SCHEDULE_MAIL_MISSING_LABEL + strMissing;

    const wxString strWarning = args.m_strWarning.empty() ? wxString()
                                                          : SCHEDULE_MAIL_WARNING_START +
                                                                HtmlEscape(ShownText(args.m_strWarning)) +
                                                                SCHEDULE_MAIL_WARNING_END;
    const wxString strReportText =
        ScheduleMailReportText(args.m_bNoBlankReports, args.m_strBlankReports) + strWarning + strMissing;
    mail.m_strReportText = strReportText;
    mail.m_strBody = args.m_strBody.empty() ? args.m_strBody : args.m_strBody + strMissing;

    const bool bSent = mail.SendMail() == 0;
    // Only this folder's: another folder's reports may be being built beside it.
    if (args.m_bScheduleMail)
        DeleteScheduledReports(args.m_strProgramFolder, args.m_strReportFolder);
    // The copy is the message as it went out, the files' bytes in it: the report folder is gone.
    std::string bytes;
    bytes.swap(mail.m_strMessage);
    bool bCopyKept = false;
    const wxString strCopy =
        bytes.empty() ? wxString("the mail could not be built") : SaveMailCopy(args, bSent, bytes, bCopyKept);
    if (!bSent)
        NoteFailedMail(args, strCopy, bCopyKept, mail.m_strError);

    WipeSecret(bytes);
    WipeSecret(mail.m_strPassword);
    if (mail.m_bPrivateBody)
        WipeSecret(mail.m_strBody);
    return bSent;
}
}

wxString ScheduleMailReportText(bool bNoBlankReports, const wxString& strBlankReports)
{
    wxString strText = SCHEDULE_MAIL_SENTENCE;
    if (bNoBlankReports && !strBlankReports.empty())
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

bool SendReportMail(const SchedulerMail& mail)
{
    return SendSchedulerMail(mail);
}

bool SendActionReportMail(const SchedulerMail& mail)
{
    return SendSchedulerMail(mail);
}
