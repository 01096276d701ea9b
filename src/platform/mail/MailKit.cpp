/*
 * Sends a mail in at most two attempts: the content overload builds the message once and passes it
 * on, and the message overload picks the connection security and decides whether a retry is
 * allowed.
 */
#include "platform/mail/MailKit.h"

SmtpResult KitSendMail(const SmtpServer& server, int nSSL, const MailContent& content)
{
    MailMessage message;
    wxString strError;
    if (!BuildMailMessage(content, message, strError))
        return SmtpResult::Failure(strError);
    return KitSendMail(server, nSSL, message);
}

SmtpResult KitSendMail(const SmtpServer& server, int nSSL, const MailMessage& message)
{
    // A copy, so changing the security and the waits between attempts leaves the caller's server
    // untouched.
    SmtpServer attempt = server;
    attempt.m_security = nSSL != 0 ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
    const SmtpResult first = SendMailMessage(attempt, message);
    if (first || first.m_bGivenUp)
        return first;
    // A server that answered the first attempt is there: the retry gets waits of its own.
    if (first.m_bServerSpoke)
        attempt.m_silentUntil = {};
    if (nSSL == 0)
    {
        if (server.m_bAuthenticate || server.m_bPrivateContent)
            return first;
        attempt.m_security = SmtpSecurity::None;
    }
    return SendMailMessage(attempt, message);
}
