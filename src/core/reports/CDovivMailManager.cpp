#include "core/reports/CDovivMailManager.h"

#include <algorithm>
#include <mutex>

#include "core/directory/PasswordCodec.h"
#include "core/reports/MailDataFile.h"
#include "platform/process/NetworkWaits.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/FileResult.h"
#include "platform/mail/ExternalProgram.h"
#include "platform/mail/MailKit.h"

namespace
{
// The data file has one fixed name per program: two sends of one program (a report page's worker
// and the scheduler's timer pass) take turns with it.
std::mutex g_dataFileMutex;

// With SSL on the CDO step asks for STARTTLS; a server that speaks TLS from the first byte (port
// 465) never greets it, and the kit step, which speaks TLS at once, should not wait long for that.
constexpr int kCdoGreetingTimeout = 5;

// The sender's last line of output is its reason; the earlier ones are context.
wxString LastLine(const wxString& strText)
{
    return strText.AfterLast('\n').Trim(true).Trim(false);
}

// An external sender that never got to the server says nothing of the mail: the earlier
// transport's reason stays the reason, and why the sender was not tried follows it.
wxString NotTriedReason(const wxString& strEarlier, const wxString& strWhy)
{
    if (strEarlier.empty())
        return strWhy;
    return strEarlier + " (" + MAIL_SENDER_PROGRAM + " was not tried: " + strWhy + ")";
}
}

CDovivMailManager::CDovivMailManager(MailManagerBuild build) : m_build(build)
{
}

int CDovivMailManager::SendMail()
{
    m_strError.clear();
    m_strMessage.clear();
    // One limit for a server that accepts the connection and never answers, which would otherwise
    // be waited for once per transport. One that answers has each transport's waits: a mail's time
    // is the sum of its steps.
    m_silentUntil = std::chrono::steady_clock::now() + NetworkWaitLimits().m_smtpReply;
    m_bGivenUp = false;
    if (m_build == MailManagerBuild::MainProgram && SendMailWithCdo())
        return 0;
    if (m_bGivenUp)
        return -1;
    if (SendMailWithKit())
        return 0;
    if (m_bPrivateBody || m_bGivenUp || m_stop.StopRequested())
        return -1;
    return SendMailExternal() ? 0 : -1;
}

void CDovivMailManager::ComposeText(wxString& strSubject, wxString& strBody) const
{
    const bool bScheduler = m_build == MailManagerBuild::Scheduler;
    strSubject = m_strSubject;
    if (m_strBody.empty())
    {
        if (!bScheduler && strSubject.empty())
            strSubject = MAIL_DEFAULT_SUBJECT;
        strBody = m_strBodyPrefix + (bScheduler ? m_strReportText : wxString(MAIL_REPORT_SENTENCE));
    }
    else if (m_strBody == MAIL_TEST_MARKER)
        strBody = MAIL_TEST_BODY;
    else
        strBody = m_strBody;
}

SmtpServer CDovivMailManager::Server() const
{
    SmtpServer server;
    server.m_strHost = m_strServer;
    server.m_nPort = m_nPort;
    server.m_bAuthenticate = m_nAuthentication != 0;
    server.m_bPrivateContent = m_bPrivateBody;
    if (server.m_bAuthenticate)
    {
        server.m_strUser = m_strUserName;
        server.m_strPassword = m_strPassword;
    }
    server.m_silentUntil = m_silentUntil;
    server.m_stop = m_stop;
    server.m_rootCaFiles.push_back(kSystemRootCaFile);
    if (!m_strExtraCaFile.empty())
        server.m_rootCaFiles.push_back(m_strExtraCaFile);
    return server;
}

MailContent CDovivMailManager::Content(bool bSplitCc) const
{
    MailContent content;
    content.m_strFrom = m_strSender;
    if (bSplitCc)
    {
        // To is the text before the first separator, Cc everything after it.
        const size_t nSemicolon = m_strRecipients.find(';');
        const size_t nComma = m_strRecipients.find(',');
        const size_t nSplit = std::min(nSemicolon, nComma);
        content.m_to = SplitAddressList(m_strRecipients.substr(0, nSplit));
        if (nSplit != wxString::npos)
            content.m_cc = SplitAddressList(m_strRecipients.substr(nSplit + 1));
    }
    else
        content.m_to = SplitAddressList(m_strRecipients);
    ComposeText(content.m_strSubject, content.m_strBody);
    if (m_build == MailManagerBuild::Scheduler)
    {
        content.m_bHtmlBody = true;
        for (const wxString& path : m_attachments)
            if (!path.empty())
                content.m_attachmentPaths.push_back(path);
    }
    else if (!m_strAttachment.empty())
        content.m_attachmentPaths.push_back(m_strAttachment);
    return content;
}

bool CDovivMailManager::SendMailWithCdo()
{
    SmtpServer server = Server();
    server.m_security = m_nSSL == 1 ? SmtpSecurity::StartTls : SmtpSecurity::None;
    if (m_nSSL == 1)
        server.m_nGreetingTimeout = kCdoGreetingTimeout;
    MailMessage message;
    if (!BuildMailMessage(Content(true), message, m_strError))
        return false;
    return TakeDirectOutcome(SendMailMessage(server, message), message);
}

bool CDovivMailManager::SendMailWithKit()
{
    MailMessage message;
    if (!BuildMailMessage(Content(false), message, m_strError))
        return false;
    return TakeDirectOutcome(KitSendMail(Server(), m_nSSL, message), message);
}

bool CDovivMailManager::TakeDirectOutcome(const SmtpResult& result, MailMessage& message)
{
    m_strMessage.swap(message.m_strBytes);
    if (!result)
        m_strError = result.m_strError;
    m_bGivenUp = result.m_bGivenUp;
    // A server that answered has shown it is alive: the next transport has its own waits.
    if (result.m_bServerSpoke)
        m_silentUntil = {};
    return result.m_bSent;
}

bool CDovivMailManager::SendMailExternal()
{
    const bool bScheduler = m_build == MailManagerBuild::Scheduler;
    const MailDataForm form = bScheduler ? MailDataForm::Scheduler : MailDataForm::MainProgram;
    const wxString strFolder = GetProgramFolder();
    const wxString strEarlier = m_strError;

    MailDataFields fields;
    fields.m_strServer = m_strServer;
    fields.m_bAuthentication = m_nAuthentication == 1;
    fields.m_strUserName = m_strUserName;
    // The file holds the password's protected form, so a copy left behind gives nothing away.
    wxString strProtectError;
    if (!m_strPassword.empty() && !ProtectPassword(m_strPassword, fields.m_strPassword, strProtectError))
    {
        m_strError = NotTriedReason(
            strEarlier, "The password cannot be handed to " + wxString(MAIL_SENDER_PROGRAM) + ": " + strProtectError);
        return false;
    }
    fields.m_bSSL = m_nSSL != 0;
    fields.m_strSender = m_strSender;
    fields.m_strRecipients = m_strRecipients;
    fields.m_nPort = m_nPort;
    wxString strBody;
    ComposeText(fields.m_strSubject, strBody);
    if (bScheduler)
    {
        fields.m_attachments = m_attachments;
        fields.m_strBody = strBody;
    }
    else if (!m_strAttachment.empty())
        fields.m_attachments.push_back(m_strAttachment);

    std::vector<wxString> args;
    if (bScheduler)
        args = {MAIL_SENDER_ARG_SCHEDULER, MAIL_SENDER_ARG_BODY_IN_FILE};
    else
        args = {MAIL_SENDER_ARG_MAIN, strBody}; // an argument vector keeps the body one argument unquoted

    const std::lock_guard<std::mutex> lock(g_dataFileMutex);
    const FileResult written = WriteMailDataFile(strFolder, form, MailDataFileBytes(fields, form));
    if (!written)
    {
        m_strError = NotTriedReason(strEarlier, written.m_strError);
        return false;
    }
    const ExternalProgramRun run = RunExternalProgram(strFolder + MAIL_SENDER_PROGRAM, args);
    RemoveMailDataFile(strFolder, form); // the sender removes it once read; not when it failed earlier

    if (run.m_bStarted && run.m_nExitCode == MAIL_SENDER_SENT)
        return true;
    // Ended by the stop, whatever it said then.
    if (run.m_bStarted && m_stop.StopRequested())
    {
        m_strError = "The mail was cancelled.";
        return false;
    }
    if (!run.m_bStarted)
        m_strError = NotTriedReason(strEarlier, run.m_strOutput);
    else if (!run.m_strOutput.empty())
        m_strError = LastLine(run.m_strOutput);
    else
        m_strError = wxString::Format("%s ended with exit code %d.", MAIL_SENDER_PROGRAM, run.m_nExitCode);
    return false;
}
