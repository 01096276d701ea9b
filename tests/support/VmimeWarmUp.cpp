/*
 * Calls SendSmtpMail once per security mode, one after another on the calling thread, all against
 * the same HangUpPort.
 */
#include "support/VmimeWarmUp.h"

#include "platform/mail/SmtpMail.h"
#include "support/HangUpPort.h"

void WarmUpVmime()
{
    const HangUpPort port;
    // Without a port the warm-up is skipped silently, so the tests still run.
    if (port.Port() == 0)
        return;
    MailContent content;
    content.m_strFrom = "warm-up@quellbrook.test";
    content.m_to = {"warm-up@quellbrook.test"};
    for (SmtpSecurity security : {SmtpSecurity::None, SmtpSecurity::StartTls, SmtpSecurity::ImplicitTls})
    {
        SmtpServer server;
        server.m_strHost = "127.0.0.1";
        server.m_nPort = port.Port();
        server.m_security = security;
        server.m_nGreetingTimeout = 1;
        // Hung up on, as meant: only the way there matters.
        (void)SendSmtpMail(server, content);
    }
}
