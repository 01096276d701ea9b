#include "platform/mail/MailKit.h"

SmtpResult KitSendMail(const SmtpServer& server, int nSSL, const MailContent& content)
{
    SmtpServer attempt = server;
    attempt.m_security = nSSL != 0 ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
    const SmtpResult first = SendSmtpMail(attempt, content);
    if (first || first.m_bGivenUp)
        return first;
    if (nSSL == 0)
    {
        if (server.m_bAuthenticate || server.m_bPrivateContent)
            return first;
        attempt.m_security = SmtpSecurity::None;
    }
    return SendSmtpMail(attempt, content);
}
