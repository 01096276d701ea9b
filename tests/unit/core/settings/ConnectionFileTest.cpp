/*
 * Tests reading a domain's connection file, which holds exactly four lines: domain, user, encoded
 * password and server. ReadConnectionFile takes the domain's folder, finds the file below it and
 * returns the values with the password decoded, or a state and a reason with no values at all.
 * DomainFolder points the program folder at a temporary one, so ResolveDomainFolder leads to files
 * the tests have written.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/directory/PasswordCodec.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
/// A domain folder under "info/" of a program folder of the test's own, which the domain
/// folders are found in while the object lives.
class DomainFolder
{
public:
    // The program folder is a setting of the whole process, so it has to be in place before a test
    // resolves a domain, and only one such object should live at a time.
    explicit DomainFolder(const wxString& name)
    {
        SetProgramFolder(m_root.Path(""));
        m_folder = m_root.Path("info/" + name.ToStdString());
        std::filesystem::create_directories(m_folder + "/AdsSetting");
    }
    // Runs before m_root is destroyed, so the program folder no longer points at the temporary
    // folder when that goes.
    ~DomainFolder() { SetProgramFolder(""); }
    std::string SettingFile() const { return m_folder + "/AdsSetting/AdsSettingFile"; }
    std::string Path() const { return m_folder; }

private:
    TempFolder m_root;
    std::string m_folder;
};

// The process id keeps test programs running side by side apart. Within one process each call
// gives the same name.
wxString UniqueDomain()
{
    return wxString::Format("TQBUNIT%d", static_cast<int>(getpid()));
}
}

TEST(ConnectionFile, ConnectionFileIsReadByPositionWithThePasswordDecoded)
{
    TempFolder keyFolder;
    // Has to exist before ScrambleText is called and stay until the file has been read, so that
    // encoding and decoding use the same key. It is declared after its folder and is therefore
    // destroyed first.
    ScopedMachineKey key(keyFolder.Path("machine.key"));
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    ASSERT_TRUE(WriteSettingsFile(folder.SettingFile(),
                                  {"QUELLBROOK", "QUELLBROOK\\Administrator", ScrambleText("Quell-Test-2026!"),
                                   "dc1.quellbrook.test"},
                                  false));
    const SettingsRead<ConnectionSettings> read = ReadConnectionFile(ResolveDomainFolder(domain));
    ASSERT_EQ(read.m_state, SettingsFileState::Ok) << read.m_strReason;
    const ConnectionSettings& settings = read.m_value;
    // The domain comes from the file's first line, not from the name of the folder it was found
    // in, which is different here.
    EXPECT_EQ(settings.m_strDomain, "QUELLBROOK");
    EXPECT_EQ(settings.m_account.m_strUser, "QUELLBROOK\\Administrator");
    EXPECT_EQ(settings.m_account.m_strPassword, "Quell-Test-2026!");
    EXPECT_EQ(settings.m_account.m_strServer, "dc1.quellbrook.test");
}

TEST(ConnectionFile, AFileOfFourLinesIsReadWithOrWithoutTheServersLineFeed)
{
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    for (const bool lastLineFeed : {false, true})
    {
        SCOPED_TRACE(lastLineFeed);
        // An older file: the password in the scrambled form ("abc").
        ASSERT_TRUE(WriteSettingsFile(folder.SettingFile(), {"QUELLBROOK", "admin@quellbrook.test", "tuv", "dc1"},
                                      lastLineFeed));
        const SettingsRead<ConnectionSettings> read = ReadConnectionFile(ResolveDomainFolder(domain));
        ASSERT_EQ(read.m_state, SettingsFileState::Ok) << read.m_strReason;
        const ConnectionSettings& settings = read.m_value;
        EXPECT_EQ(settings.m_account.m_strUser, "admin@quellbrook.test");
        EXPECT_EQ(settings.m_account.m_strPassword, "abc");
        EXPECT_EQ(settings.m_account.m_strServer, "dc1");
    }
}

TEST(ConnectionFile, ACutOrDamagedFileIsNotReadAndNamesItsPathAndReason)
{
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    // Ends without a line feed, so adding "\nmore" makes exactly one extra line, and dropping the
    // last byte leaves half a character.
    const std::string whole = LeBytes("QUELLBROOK\nadmin@quellbrook.test\ntuv\ndc1.quellbrook.test");
    const struct
    {
        const char* name;
        std::string bytes;
        // A cut inside the password and one right after it both leave three lines, so the count
        // alone gives them away. The surrogate's position counts from 1 with line feeds included:
        // the first three lines take 11, 22 and 4 characters, "dc1" takes 38 to 40, and the bad
        // one is number 41.
        const char* why;
    } cases[] = {
        {"cut before the server", LeBytes("QUELLBROOK\nadmin@quellbrook.test\ntuv\n"), "it holds 3 lines, not 4"},
        {"cut inside the password", LeBytes("QUELLBROOK\nadmin@quellbrook.test\ntu"), "it holds 3 lines, not 4"},
        {"a fifth line", whole + LeBytes("\nmore"), "it holds 5 lines, not 4"},
        {"an empty domain line", LeBytes("\nadmin@quellbrook.test\ntuv\ndc1"), "its domain line is empty"},
        {"an odd byte count", whole.substr(0, whole.size() - 1),
         "it has an odd number of bytes, so it ends inside a character"},
        {"a lone surrogate", LeBytes(u"QUELLBROOK\nadmin@quellbrook.test\ntuv\ndc1\xDC00"),
         "it holds half of a surrogate pair (U+DC00) at character 41"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAllBytes(folder.SettingFile(), c.bytes);
        // Gets the folder directly, so the path in the reason can be compared exactly with
        // SettingFile().
        const SettingsRead<ConnectionSettings> read = ReadConnectionFile(folder.Path());
        EXPECT_FALSE(read);
        EXPECT_EQ(read.m_state, SettingsFileState::Damaged);
        EXPECT_EQ(read.m_strReason, "\"" + folder.SettingFile() + "\" is damaged: " + c.why + ".");
        // Nothing of half a file is handed on, the password least of all.
        EXPECT_EQ(read.m_value.m_strDomain + read.m_value.m_account.m_strUser + read.m_value.m_account.m_strPassword +
                      read.m_value.m_account.m_strServer,
                  "");
    }
}

TEST(ConnectionFile, AMissingConnectionFileIsMissingWithNoValues)
{
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    // Three ways to have no file: a domain without a folder, an empty folder name, and a folder
    // that has its AdsSetting subfolder but no file in it. All must be Missing and not Damaged.
    for (const wxString& strFolder : {ResolveDomainFolder("TQB-NO-SUCH-DOMAIN"), wxString(), wxString(folder.Path())})
    {
        SCOPED_TRACE(strFolder);
        const SettingsRead<ConnectionSettings> read = ReadConnectionFile(strFolder);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.m_state, SettingsFileState::Missing);
        EXPECT_EQ(read.m_value.m_strDomain + read.m_value.m_account.m_strUser +
                      read.m_value.m_account.m_strPassword + read.m_value.m_account.m_strServer,
                  "");
    }
}
