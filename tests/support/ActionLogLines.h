#pragma once
#include <filesystem>
#include <string>

#include "support/LeBytes.h"
#include "support/TempFolder.h"

/// nCount action-log lines of disabled users, each ended by its line feed, written out here so
/// that the day files of a test never come from the writer under test.
inline std::string ActionLogLines(int nCount)
{
    const std::string sep = "<<;Torvik;>>";
    std::string lines;
    for (int i = 0; i < nCount; ++i)
        lines += "acct" + std::to_string(i) + sep + "user" + sep + "CN=a,DC=quellbrook,DC=test" + sep + sep +
                 "Disable" + sep + "06/01/2026,02:00:00" + sep + "95" + sep + "400\n";
    return lines;
}

/// One action-log line with its line feed, for an account of OU=Staff.
inline std::string ActionLogLine(const std::string& name, const std::string& type, const std::string& mail,
                                 const std::string& detail, const std::string& when = "03/10/2026,02:00:00")
{
    const std::string sep = "<<;Torvik;>>";
    return name + sep + type + sep + "CN=" + name + ",OU=Staff,DC=quellbrook,DC=test" + sep + mail + sep + detail +
           sep + when + sep + "95" + sep + "400\n";
}

/// Writes the ASCII text as a day file, UTF-16LE as the scheduler writes them, named name in the
/// log folder logFolder (say "DisableAccountLog") under domainFolder's "LogData".
inline void WriteActionLogDay(const std::string& domainFolder, const std::string& logFolder, const std::string& name,
                              const std::string& ascii)
{
    const std::string folder = domainFolder + "/LogData/" + logFolder;
    std::filesystem::create_directories(folder);
    WriteAllBytes(folder + "/" + name, LeBytes(ascii));
}
