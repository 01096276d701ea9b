// The external mail sender the mail manager falls back on. It reads the data file of the program
// that started it, from its account's private folder in the data folder beside itself, removes it
// at once, opens the password with the machine key, and sends the mail as the e-mail kit would:
//   QBK_MailSender MAIN <body>    the main program's file; the body (plain text) is the argument
//   QBK_MailSender SCH bodypart   the scheduler's file, which holds the body (HTML)
// Exit code 1: sent; 0: not sent, with the reason as the last line on standard error (never the
// password). Besides the system's trusted roots it trusts the PEM file named by TORVIKQB_EXTRA_CA.
// Headless program: links wxBase only and needs no display.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <wx/init.h>

#include "core/directory/PasswordCodec.h"
#include "core/reports/MailDataFile.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/FileIo.h"
#include "platform/mail/MailKit.h"
#include "platform/process/NetworkWaits.h"
#include "platform/text/ShownText.h"

namespace
{
constexpr int kNotSent = 0;

int Fail(const wxString& strReason)
{
    // The reason is read back as the last line, from a server's words that may hold any.
    std::fprintf(stderr, "%s\n", ShownLine(strReason).utf8_string().c_str());
    return kNotSent;
}

void OnStopSignal(int)
{
    RequestProgramStop();
}

// A stop (the starting program's, as it is stopped) ends the send at its next wait, but for the
// server's answer to a message sent whole, which says whether the mail went; killed at once, the
// sender would say a mail the server took was not sent.
void EndSendOnStop()
{
    struct sigaction stop{};
    stop.sa_handler = &OnStopSignal;
    sigemptyset(&stop.sa_mask);
    (void)sigaction(SIGTERM, &stop, nullptr);
    (void)sigaction(SIGINT, &stop, nullptr);
}

int Send(int argc, char** argv)
{
    const wxString strMode = argc > 1 ? wxString::FromUTF8(argv[1]) : wxString();
    MailDataForm form;
    wxString strBody;
    if (strMode == MAIL_SENDER_ARG_MAIN && argc == 3)
    {
        form = MailDataForm::MainProgram;
        strBody = wxString::FromUTF8(argv[2]);
    }
    else if (strMode == MAIL_SENDER_ARG_SCHEDULER && argc == 3 && wxString::FromUTF8(argv[2]) == MAIL_SENDER_ARG_BODY_IN_FILE)
        form = MailDataForm::Scheduler;
    else
        return Fail(wxString::Format("Usage: %s %s <body> | %s %s", MAIL_SENDER_PROGRAM, MAIL_SENDER_ARG_MAIN,
                                     MAIL_SENDER_ARG_SCHEDULER, MAIL_SENDER_ARG_BODY_IN_FILE));

    std::string bytes;
    const FileResult read = TakeMailDataFile(GetProgramFolder(), form, bytes);
    if (!read)
        return Fail(read.m_strError);
    const SettingsRead<MailDataFields> parsed = ParseMailDataFile(bytes, form);
    if (!parsed)
        return Fail(parsed.m_strReason);
    const MailDataFields& fields = parsed.m_value;
    wxString strError;
    wxString strPassword;
    if (!fields.m_strPassword.empty() && !UnprotectPassword(fields.m_strPassword, strPassword, strError))
        return Fail("The password in the mail data file cannot be opened: " + strError);

    SmtpServer server;
    server.m_strHost = fields.m_strServer;
    server.m_nPort = fields.m_nPort;
    server.m_bAuthenticate = fields.m_bAuthentication;
    server.m_strUser = fields.m_strUserName;
    server.m_strPassword = strPassword;
    server.m_rootCaFiles.push_back(kSystemRootCaFile);
    if (const char* extra = std::getenv(MAIL_SENDER_EXTRA_CA_VARIABLE); extra && *extra)
        server.m_rootCaFiles.push_back(wxString::FromUTF8(extra));

    MailContent content;
    content.m_strFrom = fields.m_strSender;
    content.m_to = SplitAddressList(fields.m_strRecipients);
    content.m_strSubject = fields.m_strSubject;
    if (form == MailDataForm::Scheduler)
    {
        content.m_strBody = fields.m_strBody;
        content.m_bHtmlBody = true;
    }
    else
        content.m_strBody = strBody;
    content.m_attachmentPaths = fields.m_attachments;

    const SmtpResult result = KitSendMail(server, fields.m_bSSL ? 1 : 0, content);
    if (!result)
        return Fail(result.m_strError);
    return MAIL_SENDER_SENT;
}
}

int main(int argc, char** argv)
{
    EndSendOnStop();
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return Fail("wxWidgets could not be initialised.");
    return Send(argc, argv);
}
