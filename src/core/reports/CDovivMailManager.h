#pragma once
#include <chrono>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/mail/SmtpMail.h"
#include "platform/process/StopToken.h"

inline const char* const MAIL_REPORT_SENTENCE =
    "This Mail is from Torvik Quellbrook. Please check the Attachment with this mail.";
inline const char* const MAIL_TEST_MARKER = "[BCSYAB_YJBY_NFQX]";
inline const char* const MAIL_TEST_BODY = "This is a test mail to check the connection with SMTP server.";
inline const char* const MAIL_DEFAULT_SUBJECT = "Torvik Quellbrook Report";

/// Which program's mail manager this is; the scheduler's has no CDO step, a list of attachments,
/// a report text of the caller's and an HTML body.
enum class MailManagerBuild
{
    MainProgram,
    Scheduler
};

/// One outgoing mail. The caller fills the fields, calls SendMail and, when it fails, shows the
/// error text. SendMail tries its transports in order and stops at the first that sends: the CDO
/// step (main program only), the e-mail kit step, and the external sender QBK_MailSender.
class CDovivMailManager
{
public:
    explicit CDovivMailManager(MailManagerBuild build = MailManagerBuild::MainProgram);
    virtual ~CDovivMailManager() = default;

    /// 0 when one transport sent the mail, -1 when all failed. Blocks on the caller's thread.
    int SendMail();

    int m_nPort = 0;
    /// Nonzero: log on with user name and password.
    int m_nAuthentication = 0;
    /// The CDO step secures the connection only for exactly 1, the other transports for nonzero.
    int m_nSSL = 0;
    /// Addresses separated by ";" or ",".
    wxString m_strRecipients;
    /// The main program's one attachment; empty: none.
    wxString m_strAttachment;
    /// Empty: a report mail; the test-mail marker: the test mail; anything else is the body.
    wxString m_strBody;
    wxString m_strSubject;
    /// Cleared when a send starts; after a failed send, why the last transport failed.
    wxString m_strError;
    /// Put in front of the report mail's text.
    wxString m_strBodyPrefix;
    wxString m_strServer;
    wxString m_strSender;
    wxString m_strUserName;
    /// In clear, in memory only.
    wxString m_strPassword;

    /// The scheduler's attachments, attached in this order.
    std::vector<wxString> m_attachments;
    /// The scheduler's text of a report mail, used in place of the fixed sentence.
    wxString m_strReportText;

    /// The body holds passwords: it goes only over TLS, and never to the external sender, whose data
    /// file would hold it.
    bool m_bPrivateBody = false;

    /// After SendMail: the message the last direct step sent or tried, byte for byte, for the
    /// scheduler's copy; empty when none could be built. It holds the body, passwords included.
    std::string m_strMessage;

    /// A PEM file of root certificates trusted besides the system's for this program's own sends
    /// (tests name their CA here); empty: the system's only.
    wxString m_strExtraCaFile;
    /// The caller's stop (a flag another thread sets, the program's stop): the send stops at its
    /// next wait and tries no other transport; the external sender failing at the stop is a mail
    /// cancelled.
    StopToken m_stop;

private:
    // Each transport: true when it sent the mail, else false with m_strError set.
    bool SendMailWithCdo();
    bool SendMailWithKit();
    bool SendMailExternal();

    void ComposeText(wxString& strSubject, wxString& strBody) const;
    SmtpServer Server() const;
    MailContent Content(bool bSplitCc) const;
    /// Keeps what the caller and the next transport need of a direct attempt (the bytes tried, the
    /// error, whether to try no other); true when it sent the mail.
    bool TakeDirectOutcome(const SmtpResult& result, MailMessage& message);

    MailManagerBuild m_build;
    /// Of the send going on: the one limit for a server that says nothing, and whether an attempt
    /// gave up on it (then no other transport is tried).
    std::chrono::steady_clock::time_point m_silentUntil{};
    bool m_bGivenUp = false;
};
