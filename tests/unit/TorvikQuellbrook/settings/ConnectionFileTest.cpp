/*
 * The tests check how a domain's connection settings are read from its AdsSettingFile, whose lines
 * hold the domain, the user, the scrambled password and the server in that order. A helper object
 * points the program folder at a temporary one and makes the domain's folder there, so it has to
 * be alive both when the file is written and when ReadDomainSettings looks it up by domain name.
 * The program folder is shared by the whole process, which is why the helper resets it at its end.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "TorvikQuellbrook/directory/PasswordCodec.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "platform/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
/// A domain folder under "info/" of a program folder of the test's own, which the domain
/// folders are found in while the object lives.
class DomainFolder
{
public:
    explicit DomainFolder(const wxString& name)
    {
        SetProgramFolder(m_root.Path(""));
        m_folder = m_root.Path("info/" + name.ToStdString());
        std::filesystem::create_directories(m_folder + "/AdsSetting");
    }
    // The body runs before m_root is destroyed, so the program folder no longer points there when
    // the temporary folder goes.
    ~DomainFolder() { SetProgramFolder(""); }
    std::string SettingFile() const { return m_folder + "/AdsSetting/AdsSettingFile"; }

private:
    TempFolder m_root;
    std::string m_folder;
};

// The process id keeps the names of two test runs going on at the same time apart.
wxString UniqueDomain()
{
    return wxString::Format("TQBUNIT%d", static_cast<int>(getpid()));
}
}

TEST(ConnectionFile, ConnectionFileIsReadByPositionWithThePasswordDecoded)
{
    TempFolder keyFolder;
    // Declared after keyFolder and so destroyed before it, while the folder that holds the key's
    // path still exists.
    ScopedMachineKey key(keyFolder.Path("machine.key"));
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    ASSERT_TRUE(WriteSettingsFile(folder.SettingFile(),
                                  {"QUELLBROOK", "QUELLBROOK\\Administrator", ScrambleText("Quell-Test-2026!"),
                                   "dc1.quellbrook.test"},
                                  false));
    ConnectionSettings settings;
    ASSERT_TRUE(ReadDomainSettings(domain, settings));
    EXPECT_EQ(settings.m_strDomain, "QUELLBROOK");
    EXPECT_EQ(settings.m_account.m_strUser, "QUELLBROOK\\Administrator");
    EXPECT_EQ(settings.m_account.m_strPassword, "Quell-Test-2026!");
    EXPECT_EQ(settings.m_account.m_strServer, "dc1.quellbrook.test");
}

TEST(ConnectionFile, ThreeLineConnectionFileGivesAnEmptyServer)
{
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    // An older file: the password in the scrambled form ("abc").
    ASSERT_TRUE(WriteSettingsFile(folder.SettingFile(), {"QUELLBROOK", "admin@quellbrook.test", "tuv"}, true));
    ConnectionSettings settings;
    // The preset value shows that a missing fourth line clears the server and does not just leave
    // it untouched.
    settings.m_account.m_strServer = "before";
    ASSERT_TRUE(ReadDomainSettings(domain, settings));
    EXPECT_EQ(settings.m_account.m_strUser, "admin@quellbrook.test");
    EXPECT_EQ(settings.m_account.m_strPassword, "abc");
    EXPECT_EQ(settings.m_account.m_strServer, "");
}

TEST(ConnectionFile, MissingConnectionFileLeavesTheValuesAsGiven)
{
    // The account's fields are given as server, user, password, but joined below as domain, user,
    // password, server: "d", "u", "p", "s" make "dups". A change to any one of the four alters the
    // text.
    ConnectionSettings settings{"d", {"s", "u", "p"}};
    EXPECT_FALSE(ReadDomainSettings("TQB-NO-SUCH-DOMAIN", settings));
    EXPECT_EQ(settings.m_strDomain + settings.m_account.m_strUser + settings.m_account.m_strPassword +
                  settings.m_account.m_strServer,
              "dups");
}
