#pragma once
#include "platform/mail/SmtpMail.h"

/// Sends as the e-mail kit does, the connection chosen by the SSL flag: implicit TLS when it is
/// nonzero, else STARTTLS. A failed attempt is made once more with STARTTLS off: implicit TLS again
/// with the flag set, else in clear, which is never done with a logon (the password would go in
/// clear), nor for a mail of private content. The server's own security setting is not used; the
/// result and its reason are those of the last attempt.
SmtpResult KitSendMail(const SmtpServer& server, int nSSL, const MailContent& content);

/// The same for a built message, sent unchanged by each attempt.
SmtpResult KitSendMail(const SmtpServer& server, int nSSL, const MailMessage& message);
