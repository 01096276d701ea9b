/*
 * Has a Python script take a mail apart and turns its JSON record into a MimeMessage. The raw mail
 * and the record pass through two files in a temporary folder, so the script's printed output
 * serves only for the error text. A failed run, a missing key or a value of the wrong type ends in
 * an exception, not in a half-filled message.
 */
#include "support/MimeParts.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/process/ProcessRunner.h"
#include "support/TempFolder.h"

namespace
{
// Two digits make one byte: "4869" gives "Hi". A last odd digit is ignored, and a pair that does
// not start with a hex digit makes stoi throw.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::vector<std::string> Texts(const nlohmann::json& list)
{
    return list.get<std::vector<std::string>>();
}
}

MimeMessage ParseWithEmailPackage(const std::string& raw)
{
    TempFolder folder;
    const std::string in = folder.Path("message.eml");
    const std::string out = folder.Path("parts.json");
    WriteAllBytes(in, raw);
    const ProcessRun run = RunProcess({"/usr/bin/python3", TQB_MIME_PARTS_SCRIPT, in, out}, ProgramLookup::AsGiven,
                                      ProcessOutput::Merged);
    if (!run.m_bStarted || run.m_nExitCode != 0)
        throw std::runtime_error("mime_parts.py failed: " + run.m_strOutput.ToStdString(wxConvUTF8));
    const nlohmann::json record = nlohmann::json::parse(ReadAllBytes(out));

    MimeMessage message;
    message.messageId = record.at("message_id").get<std::string>();
    message.subject = record.at("subject").get<std::string>();
    message.from = record.at("from").get<std::string>();
    message.to = Texts(record.at("to"));
    message.defects = Texts(record.at("defects"));
    for (const nlohmann::json& item : record.at("parts"))
    {
        MimePart part;
        part.contentType = item.at("content_type").get<std::string>();
        part.charset = item.at("charset").get<std::string>();
        part.transferEncoding = item.at("transfer_encoding").get<std::string>();
        part.filename = item.at("filename").get<std::string>();
        part.attachment = item.at("attachment").get<bool>();
        // The content comes as hex because a JSON string cannot carry arbitrary bytes.
        part.bytes = FromHex(item.at("hex").get<std::string>());
        // Without this key the text stays empty and textClean false.
        if (item.contains("text"))
        {
            part.text = item.at("text").get<std::string>();
            part.textClean = item.at("text_clean").get<bool>();
        }
        part.defects = Texts(item.at("defects"));
        message.parts.push_back(std::move(part));
    }
    return message;
}
