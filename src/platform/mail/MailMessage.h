#pragma once
#include <ctime>
#include <string>
#include <vector>

#include <wx/string.h>

// One mail composed into the bytes that go on the wire, its text in UTF-8 and its attachments
// under their file names; SmtpMail.h sends it.

/// The largest file a mail attaches (50 MiB); mail servers refuse larger mails anyway.
constexpr size_t kMailAttachmentLimit = 50 * 1024 * 1024;

/// One mail. The text goes out as UTF-8, the attachments under their file names.
struct MailContent
{
    wxString m_strFrom;
    std::vector<wxString> m_to;
    std::vector<wxString> m_cc;
    wxString m_strSubject;
    wxString m_strBody;
    bool m_bHtmlBody = false;
    /// Files attached in this order; each is read when the mail is built, and must be a regular
    /// file of at most kMailAttachmentLimit bytes.
    std::vector<wxString> m_attachmentPaths;
};

/// A mail built into the bytes that go on the wire, which a message file (".eml") holds as they
/// are, and its envelope.
struct MailMessage
{
    /// Lines ending in CRLF; the text body in quoted-printable, the attachments in base64.
    std::string m_strBytes;
    wxString m_strFrom;
    /// To and Cc, in this order.
    std::vector<wxString> m_recipients;
};

/// Builds the mail as SendSmtpMail (SmtpMail.h) sends it; the attachments are read now. False with
/// the reason when one cannot be read.
bool BuildMailMessage(const MailContent& content, MailMessage& message, wxString& strError);

/// The Date header's value of a mail sent at that instant: the local time with the offset in force
/// then, as "Sun, 29 Mar 2026 03:00:11 +0200". A mail built now carries it for now.
wxString MailDateText(time_t t);

/// The addresses of a list separated by ";" or ",", each trimmed; empty pieces are skipped.
std::vector<wxString> SplitAddressList(const wxString& strList);
