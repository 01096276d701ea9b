#include "platform/mail/MailMessage.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include <vmime/contentTypeField.hpp>
#include <vmime/utility/encoder/qpEncoder.hpp>
#include <vmime/vmime.hpp>

#include "platform/files/FileRead.h"
#include "platform/mail/VmimeSetup.h"

// Apart from the send: a mail is composed once, and a message file (".eml") or another attempt
// takes its bytes as they are.

namespace
{
vmime::mediaType AttachmentType(const wxString& strName)
{
    const wxString ext = strName.AfterLast('.').Lower();
    if (strName.Find('.') == wxNOT_FOUND)
        return vmime::mediaType(vmime::mediaTypes::APPLICATION, vmime::mediaTypes::APPLICATION_OCTET_STREAM);
    if (ext == "pdf")
        return vmime::mediaType("application/pdf");
    if (ext == "html" || ext == "htm")
        return vmime::mediaType("text/html");
    if (ext == "csv")
        return vmime::mediaType("text/csv");
    if (ext == "txt")
        return vmime::mediaType("text/plain");
    return vmime::mediaType(vmime::mediaTypes::APPLICATION, vmime::mediaTypes::APPLICATION_OCTET_STREAM);
}

// The charset a text file's bytes are in as far as they show it: a byte-order mark, else UTF-8
// when they are valid UTF-8 (plain ASCII included); empty when they show none.
std::string TextCharset(const std::string& bytes)
{
    if (bytes.compare(0, 2, "\xff\xfe") == 0 || bytes.compare(0, 2, "\xfe\xff") == 0)
        return "utf-16";
    if (wxConvUTF8.ToWChar(nullptr, 0, bytes.data(), bytes.size()) != wxCONV_FAILED)
        return "utf-8";
    return std::string();
}

// A file's bytes as an attachment, in base64 whatever they hold, so they arrive unchanged; a text
// file says its charset, or a reader decodes it as ASCII.
class FileBytesAttachment : public vmime::defaultAttachment
{
public:
    FileBytesAttachment(const std::string& bytes, const vmime::mediaType& type, std::string strCharset,
                        const vmime::word& name)
        : vmime::defaultAttachment(vmime::make_shared<vmime::stringContentHandler>(bytes),
                                   vmime::encoding(vmime::encodingTypes::BASE64), type, vmime::text(), name),
          m_strCharset(std::move(strCharset))
    {
    }

protected:
    void generatePart(vmime::shared_ptr<vmime::bodyPart> part) const override
    {
        vmime::defaultAttachment::generatePart(part);
        if (!m_strCharset.empty())
            vmime::dynamicCast<vmime::contentTypeField>(part->getHeader()->ContentType())
                ->setCharset(vmime::charset(m_strCharset));
    }

private:
    std::string m_strCharset;
};

vmime::shared_ptr<vmime::attachment> Attachment(const std::string& bytes, const wxString& strName)
{
    vmime::mediaType type = AttachmentType(strName);
    std::string strCharset;
    if (type.getType() == vmime::mediaTypes::TEXT)
    {
        strCharset = TextCharset(bytes);
        // Text in no charset it shows would be read as ASCII; as bytes it is at least kept whole.
        if (strCharset.empty())
            type = vmime::mediaType(vmime::mediaTypes::APPLICATION, vmime::mediaTypes::APPLICATION_OCTET_STREAM);
    }
    return vmime::make_shared<FileBytesAttachment>(bytes, type, strCharset,
                                                   vmime::word(LenientUtf8(strName), vmime::charsets::UTF_8));
}

// The text in quoted-printable with a hard line break (CRLF) for each of its line ends (CRLF, LF
// or CR alone): no other CR or LF reaches the wire, and no line is longer than 76 bytes.
std::string QuotedPrintableText(const std::string& text)
{
    vmime::utility::encoder::qpEncoder encoder;
    encoder.getProperties()["maxlinelength"] = 76;
    std::string out;
    vmime::utility::outputStreamStringAdapter stream(out);
    for (size_t start = 0;;)
    {
        const size_t end = text.find_first_of("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        vmime::utility::inputStreamStringAdapter in(line);
        encoder.encode(in, stream);
        if (end == std::string::npos)
            break;
        stream.write("\r\n", 2);
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    stream.flush();
    return out;
}

// The domain of an address when it can stand after the "@" of a Message-ID; empty otherwise.
std::string MessageIdDomain(const std::string& strAddress)
{
    const size_t at = strAddress.rfind('@');
    if (at == std::string::npos)
        return std::string();
    const std::string domain = strAddress.substr(at + 1);
    const bool bWord = !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
                       std::all_of(domain.begin(), domain.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '-' || c == '.';
                       });
    return bWord ? domain : std::string();
}

// The local time of an instant with the offset in force then, which the library's own date
// gets wrong in the hour after a change of summer time.
vmime::datetime LocalMailDate(time_t t)
{
    struct tm local{};
    if (!localtime_r(&t, &local))
        return vmime::datetime::now();
    return vmime::datetime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(local.tm_gmtoff / 60));
}

// Builds the message; on failure (an attachment that cannot be read) returns null with the reason.
vmime::shared_ptr<vmime::message> BuildMessage(const MailContent& content, wxString& strError)
{
    vmime::messageBuilder builder;
    const std::string strFrom = LenientUtf8(content.m_strFrom);
    builder.setExpeditor(vmime::mailbox(vmime::emailAddress(strFrom)));
    for (const wxString& to : content.m_to)
        builder.getRecipients().appendAddress(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(LenientUtf8(to))));
    for (const wxString& cc : content.m_cc)
        builder.getCopyRecipients().appendAddress(
            vmime::make_shared<vmime::mailbox>(vmime::emailAddress(LenientUtf8(cc))));
    builder.setSubject(*vmime::text::newFromString(LenientUtf8(content.m_strSubject), vmime::charsets::UTF_8));

    // Already encoded, so vmime takes it as it is instead of choosing 7bit for ASCII text.
    const auto body = vmime::make_shared<vmime::stringContentHandler>(
        QuotedPrintableText(LenientUtf8(content.m_strBody)), vmime::encoding(vmime::encodingTypes::QUOTED_PRINTABLE));
    if (content.m_bHtmlBody)
    {
        builder.constructTextPart(vmime::mediaType(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_HTML));
        auto part = vmime::dynamicCast<vmime::htmlTextPart>(builder.getTextPart());
        part->setCharset(vmime::charsets::UTF_8);
        part->setText(body);
    }
    else
    {
        builder.getTextPart()->setCharset(vmime::charsets::UTF_8);
        builder.getTextPart()->setText(body);
    }

    for (const wxString& path : content.m_attachmentPaths)
    {
        std::string bytes;
        const FileResult read = ReadFileBytes(path, bytes, kMailAttachmentLimit);
        if (!read)
        {
            strError = wxString::Format("Cannot attach the file: %s", read.m_strError);
            return nullptr;
        }
        builder.appendAttachment(Attachment(bytes, path.AfterLast('/')));
    }
    const vmime::shared_ptr<vmime::message> message = builder.construct();
    message->getHeader()->Date()->setValue(LocalMailDate(std::time(nullptr)));
    // vmime names the machine after the "@", which is no domain of the sender's.
    const std::string domain = MessageIdDomain(strFrom);
    if (!domain.empty())
        message->getHeader()->MessageId()->setValue(
            vmime::messageId(vmime::messageId::generateId().getLeft(), domain));
    return message;
}
}

std::vector<wxString> SplitAddressList(const wxString& strList)
{
    std::vector<wxString> addresses;
    wxString piece;
    for (wxString::const_iterator it = strList.begin();; ++it)
    {
        const bool bEnd = it == strList.end();
        if (bEnd || *it == ';' || *it == ',')
        {
            piece.Trim(true).Trim(false);
            if (!piece.empty())
                addresses.push_back(piece);
            piece.clear();
            if (bEnd)
                break;
        }
        else
            piece += *it;
    }
    return addresses;
}

wxString MailDateText(time_t t)
{
    InitVmime();
    return FromVmime(LocalMailDate(t).generate());
}

bool BuildMailMessage(const MailContent& content, MailMessage& message, wxString& strError)
{
    InitVmime();
    try
    {
        const vmime::shared_ptr<vmime::message> built = BuildMessage(content, strError);
        if (!built)
            return false;
        std::string bytes;
        vmime::utility::outputStreamStringAdapter stream(bytes);
        vmime::generationContext context(vmime::generationContext::getDefaultContext());
        built->generate(context, stream);
        stream.flush();
        if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
            bytes += "\r\n";
        message.m_strBytes.swap(bytes);
        message.m_strFrom = content.m_strFrom;
        message.m_recipients = content.m_to;
        message.m_recipients.insert(message.m_recipients.end(), content.m_cc.begin(), content.m_cc.end());
        return true;
    }
    catch (const vmime::exception& e)
    {
        strError = wxString::Format("The mail cannot be composed: %s", FromVmime(e.what()));
        return false;
    }
}
