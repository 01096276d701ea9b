#pragma once
// The domain folder "QUELLBROOK" of a test's program folder as the engine tests use it: bound to
// the test domain as its administrator, with the test mail server (STARTTLS, no authentication) as
// its mail server. Needs the directory and mail peers.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/ConnectionFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "support/PeerEnv.h"

/// Makes the domain folder's settings subfolders, then writes its connection and mail settings.
inline void WriteEngineDomainFolder(const std::string& domainFolder, const std::vector<const char*>& subfolders)
{
    const auto peer = [](const char* name) { return wxString::FromUTF8(PeerValue(name).c_str()); };
    for (const char* sub : subfolders)
        std::filesystem::create_directories(domainFolder + "/" + sub);
    const FileResult connectionWritten =
        WriteConnectionFile(wxString::FromUTF8(domainFolder.c_str()), "QUELLBROOK",
                            {peer("TQB_DC1"), peer("TQB_ADMIN_USER"), peer("TQB_ADMIN_PASSWORD")});
    ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    EmailSettings mail;
    mail.m_strServer = peer("TQB_SMTP_HOST");
    mail.m_strPort = peer("TQB_SMTP_PORT_STARTTLS");
    mail.m_bAuthentication = false;
    mail.m_strUserName = "reporter";
    mail.m_strPassword = "not-used";
    mail.m_strSender = "scheduler@quellbrook.test";
    ASSERT_TRUE(WriteEmailSettings(wxString::FromUTF8(domainFolder.c_str()), mail));
}
