/*
 * Parses one raw message with vmime and flattens it into plain strings that a test can compare.
 * ReadReceivedMail lets messageParser sort the parts, then takes addresses through MailAddresses
 * and contents through DecodedContent. The result holds copies, so it stays valid after the vmime
 * objects are gone.
 */
#pragma once
#include <string>
#include <vector>

#include <vmime/vmime.hpp>

/// A message the test mail server stored, read back with vmime: what a mail reader would show.
struct ReceivedMail
{
    struct Attachment
    {
        std::string name; ///< UTF-8
        std::string type;
        std::string bytes;
    };

    std::string from;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::string subject;  ///< decoded, UTF-8
    std::string bodyType; ///< "text/plain" or "text/html"
    std::string body;     ///< the first text part, decoded, UTF-8
    // Tells only that the header has a Date field; its value is not looked at.
    bool bDated = false;
    std::vector<Attachment> attachments;
};

inline std::vector<std::string> MailAddresses(const vmime::addressList& list)
{
    std::vector<std::string> addresses;
    // toMailboxList flattens address groups, so the members of a group are listed singly.
    for (const auto& mailbox : list.toMailboxList()->getMailboxList())
        addresses.push_back(mailbox->getEmail().toString());
    return addresses;
}

inline std::string DecodedContent(const vmime::contentHandler& content)
{
    std::string bytes;
    // The adapter writes into the string it refers to; extract undoes the transfer encoding, such
    // as base64.
    vmime::utility::outputStreamStringAdapter out(bytes);
    content.extract(out);
    return bytes;
}

inline ReceivedMail ReadReceivedMail(const std::string& raw)
{
    auto message = vmime::make_shared<vmime::message>();
    message->parse(raw);
    vmime::messageParser parser(message);

    ReceivedMail mail;
    mail.from = parser.getExpeditor().getEmail().toString();
    mail.to = MailAddresses(parser.getRecipients());
    mail.cc = MailAddresses(parser.getCopyRecipients());
    mail.subject = parser.getSubject().getConvertedText(vmime::charsets::UTF_8);
    mail.bDated = message->getHeader()->hasField(vmime::fields::DATE);
    // Without a text part, bodyType and body stay empty.
    if (parser.getTextPartCount() > 0)
    {
        const auto part = parser.getTextPartAt(0);
        mail.bodyType = part->getType().generate();
        mail.body = DecodedContent(*part->getText());
    }
    for (size_t i = 0; i < parser.getAttachmentCount(); ++i)
    {
        const auto attachment = parser.getAttachmentAt(i);
        mail.attachments.push_back({attachment->getName().getConvertedText(vmime::charsets::UTF_8),
                                    attachment->getType().generate(), DecodedContent(*attachment->getData())});
    }
    return mail;
}
