/*
 * Turns the files of the store folder into structs, reading them afresh at each call, so a caller
 * sees what has been written up to then. Messages pairs each .json sidecar with the .eml of the
 * same stem, while AuthEvents takes one record from each line of auth.jsonl. Both use ReadWhole,
 * ParseRecord and TextOf, and JSON errors leave as std::runtime_error naming the file.
 */
#include "support/SmtpStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "support/PeerEnv.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A JSON null reads as "": the server writes null for "no login".
std::string TextOf(const nlohmann::json& record, const char* key)
{
    // A missing key throws here, unlike a null; the callers' catch blocks add the file name.
    const auto& value = record.at(key);
    return value.is_null() ? std::string() : value.get<std::string>();
}

nlohmann::json ParseRecord(const std::string& text, const std::string& where)
{
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
}

} // namespace

SmtpStore::SmtpStore(std::string folder) : m_strFolder(std::move(folder)) {}

SmtpStore SmtpStore::FromPeerEnv()
{
    return SmtpStore(PeerValue("TQB_SMTP_STORE"));
}

std::vector<SmtpStoredMessage> SmtpStore::Messages() const
{
    // The sidecar is written last, so a message is complete once its .json is there.
    std::vector<fs::path> sidecars;
    for (const auto& entry : fs::directory_iterator(m_strFolder))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            sidecars.push_back(entry.path());
    // Directory order is unspecified. Sorting by path puts "000001.json" before "000002.json",
    // which is oldest first while the ids keep one width.
    std::sort(sidecars.begin(), sidecars.end());

    std::vector<SmtpStoredMessage> messages;
    for (const auto& sidecar : sidecars) {
        const auto record = ParseRecord(ReadWhole(sidecar), sidecar.string());
        SmtpStoredMessage message;
        try {
            message.id = sidecar.stem().string();
            message.mode = TextOf(record, "mode");
            message.port = record.at("port").get<int>();
            message.tls = record.at("tls").get<bool>();
            message.authLogin = TextOf(record, "auth_login");
            message.mailFrom = TextOf(record, "mail_from");
            message.rcptTos = record.at("rcpt_tos").get<std::vector<std::string>>();
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(sidecar.string() + ": " + e.what());
        }
        // The path is changed on a copy: "000001.json" leads to "000001.eml". A sidecar without
        // its .eml throws from ReadWhole.
        message.raw = ReadWhole(fs::path(sidecar).replace_extension(".eml"));
        messages.push_back(std::move(message));
    }
    return messages;
}

std::vector<SmtpAuthEvent> SmtpStore::AuthEvents() const
{
    std::vector<SmtpAuthEvent> events;
    const fs::path log = fs::path(m_strFolder) / "auth.jsonl";
    // No log means no events yet, not an error; this is also the state Clear leaves.
    if (!fs::exists(log))
        return events;
    std::istringstream lines(ReadWhole(log));
    std::string line;
    while (std::getline(lines, line)) {
        // An empty line is no JSON and would make ParseRecord throw.
        if (line.empty())
            continue;
        const auto record = ParseRecord(line, log.string());
        SmtpAuthEvent event;
        try {
            event.mode = TextOf(record, "mode");
            event.port = record.at("port").get<int>();
            event.tls = record.at("tls").get<bool>();
            event.mechanism = TextOf(record, "mechanism");
            event.login = TextOf(record, "login");
            event.success = record.at("success").get<bool>();
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(log.string() + ": " + e.what());
        }
        events.push_back(std::move(event));
    }
    return events;
}

void SmtpStore::Clear() const
{
    // Takes every regular file whatever its extension, auth.jsonl included; subfolders stay.
    for (const auto& entry : fs::directory_iterator(m_strFolder))
        if (entry.is_regular_file())
            fs::remove(entry.path());
}
