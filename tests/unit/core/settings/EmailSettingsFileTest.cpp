/*
 * Tests how a domain's email settings are written to and read from a seven-line UTF-16LE file with
 * a protected password. The fixture provides a domain folder and a machine key, WriteEmailSettings
 * and ReadEmailSettings do the work, and the tests compare raw bytes or the values read back.
 * Reading tells a missing file from a damaged one and gives a reason for damage. Writing either
 * replaces the file or fails with a reason and leaves the old one as it was.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/directory/PasswordCodec.h"
#include "core/settings/EmailSettingsFile.h"
#include "platform/text/Utf16.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

class EmailSettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsMade());
        m_folder = m_temp.Path("QUELLBROOK");
        // Writing does not make the domain folder itself, as the NOFOLDER case below shows, so the
        // folders have to exist first.
        fs::create_directories(m_folder + "/EmailSetting");
    }

    std::string FilePath() const { return m_folder + "/EmailSetting/selectEmailsettingfile"; }

    // The password has a letter beyond ASCII and a blank, so a round trip also shows that its
    // characters survive the protection.
    static EmailSettings Sample()
    {
        EmailSettings settings;
        settings.m_strServer = "mail.quellbrook.test";
        settings.m_strPort = "587";
        settings.m_bAuthentication = true;
        settings.m_strUserName = "reporter@quellbrook.test";
        settings.m_strPassword = wxString::FromUTF8("Pässwort 1");
        settings.m_bSSL = false;
        settings.m_strSender = "reports@quellbrook.test";
        return settings;
    }

    TempFolder m_temp;
    // Declared after m_temp because the key's path is taken from it.
    ScopedMachineKey m_key{m_temp.Path("machine.key")};
    std::string m_folder;
};
}

TEST_F(EmailSettingsFileTest, FileHoldsTheSevenLinesWithoutAFinalLineFeedAndThePasswordProtected)
{
    ASSERT_TRUE(WriteEmailSettings(m_folder, Sample()));
    const std::string bytes = ReadAllBytes(FilePath());

    // Everything but the password line is fixed; the protected line differs from run to run.
    const std::string head = LeBytes("mail.quellbrook.test\n587\nYes\nreporter@quellbrook.test\n");
    const std::string tail = LeBytes("\nNo\nreports@quellbrook.test");
    // The middle part must not be empty. This also keeps the subtraction below from wrapping
    // around, as the sizes are unsigned.
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    // Compared as hex so that a mismatch in UTF-16 bytes can be read in the test output.
    EXPECT_EQ(Hex(bytes.substr(0, head.size())), Hex(head));
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - tail.size())), Hex(tail));

    // What remains between the fixed head and tail is the password line, decoded on its own.
    const wxString stored =
        FromUtf16LE(bytes.substr(head.size(), bytes.size() - head.size() - tail.size()));
    EXPECT_TRUE(stored.StartsWith(wxString::FromUTF8("\xC2\xA7TQP1:"))) << stored;
    // The file is split at line feeds, so one inside the protected text would push the SSL and
    // sender lines down by one.
    EXPECT_EQ(stored.Find('\n'), wxNOT_FOUND);
    EXPECT_EQ(stored.Find(wxString::FromUTF8("Pässwort")), wxNOT_FOUND);
    EXPECT_EQ(UnscrambleText(stored), wxString::FromUTF8("Pässwort 1"));
    EXPECT_EQ((fs::status(FilePath()).permissions() & fs::perms::all), fs::perms(0660));
}

TEST_F(EmailSettingsFileTest, WhatIsWrittenReadsBackAndSavingAgainReplacesTheFileWhole)
{
    ASSERT_TRUE(WriteEmailSettings(m_folder, Sample()));
    // The second save changes the server, both switches and the account. Leftovers of the longer
    // first version would show up as wrong values or extra lines.
    EmailSettings second = Sample();
    second.m_strServer = "smtp.other.test";
    second.m_bAuthentication = false;
    second.m_strUserName.clear();
    second.m_strPassword.clear();
    second.m_bSSL = true;
    ASSERT_TRUE(WriteEmailSettings(m_folder, second));

    SettingsRead<EmailSettings> read = ReadEmailSettings(m_folder);
    ASSERT_EQ(read.m_state, SettingsFileState::Ok) << read.m_strReason;
    EXPECT_EQ(read.m_value.m_strServer, "smtp.other.test");
    EXPECT_EQ(read.m_value.m_strPort, "587");
    EXPECT_FALSE(read.m_value.m_bAuthentication);
    EXPECT_EQ(read.m_value.m_strUserName, "");
    EXPECT_EQ(read.m_value.m_strPassword, "");
    EXPECT_TRUE(read.m_value.m_bSSL);
    EXPECT_EQ(read.m_value.m_strSender, "reports@quellbrook.test");

    const std::string bytes = ReadAllBytes(FilePath());
    // Six line feeds part seven lines, the last of which has none of its own.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 6);
    EXPECT_NE(bytes.substr(bytes.size() - 2), LeBytes("\n"));
    // Nothing but the domain folder and the key may be left in the temporary folder after two
    // saves.
    EXPECT_EQ(m_temp.Names(), (std::vector<std::string>{"QUELLBROOK", "machine.key"}));
    EXPECT_EQ(fs::directory_iterator(m_folder + "/EmailSetting")->path().filename(), "selectEmailsettingfile");
}

TEST_F(EmailSettingsFileTest, AFileOfAnOlderWriterWithTheScrambledPasswordIsRead)
{
    // The password line is in the older scrambled form. The reader has to accept it as well as the
    // protected one and give the plain text for both.
    WriteAllBytes(FilePath(), LeBytes("10.0.0.5\n25\nYes\nadmin\n") + ToUtf16LE(ScrambledForm("Secret#9")) +
                                  LeBytes("\nYes\nadmin@quellbrook.test"));
    SettingsRead<EmailSettings> read = ReadEmailSettings(m_folder);
    ASSERT_EQ(read.m_state, SettingsFileState::Ok) << read.m_strReason;
    EXPECT_EQ(read.m_value.m_strPassword, "Secret#9");
    EXPECT_EQ(read.m_value.PortNumber(), 25);
    EXPECT_TRUE(read.m_value.m_bSSL);
}

TEST_F(EmailSettingsFileTest, MissingAndDamagedFilesAreToldApart)
{
    // With no file the state is Missing and the values are the defaults: authentication on, SSL
    // off.
    SettingsRead<EmailSettings> missing = ReadEmailSettings(m_folder);
    EXPECT_EQ(missing.m_state, SettingsFileState::Missing);
    EXPECT_TRUE(missing.m_value.m_bAuthentication);
    EXPECT_FALSE(missing.m_value.m_bSSL);
    // A folder that does not exist and an empty folder name also count as Missing, not as damage.
    EXPECT_EQ(ReadEmailSettings(m_temp.Path("no such domain")).m_state, SettingsFileState::Missing);
    EXPECT_EQ(ReadEmailSettings("").m_state, SettingsFileState::Missing);

    // The server column shows how much is still handed over. A fault in one line or in the number
    // of lines leaves "mail" readable, whereas an odd byte count or a lone surrogate spoils the
    // decoding of the text and gives no server. "yes" in lower case is refused, and 65536 is the
    // first number beyond the port range. Text ending in a line feed after the SSL line counts as
    // 6 lines, not 7.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* error;
        const char* server;
    } cases[] = {
        {"authentication neither Yes nor No", LeBytes("mail\n25\nyes\nu\n\nNo\na@b.test"), "authentication line", "mail"},
        {"cut short after the port", LeBytes("mail\n25"), "holds 2 lines, not 7", "mail"},
        {"cut after the SSL line", LeBytes("mail\n25\nNo\nu\n\nNo\n"), "holds 6 lines, not 7", "mail"},
        {"a line feed after the sender", LeBytes("mail\n25\nNo\nu\n\nNo\na@b.test\n"),
         "sender line ends with a line feed", "mail"},
        {"a replacement character in the port", LeBytes(u"mail\n\uFFFD25\nNo\nu\n\nNo\na@b.test"),
         "port \"\\uFFFD25\" is not a port number", "mail"},
        {"a port beyond 65535", LeBytes("mail\n65536\nNo\nu\n\nNo\na@b.test"), "port \"65536\"", "mail"},
        {"an odd byte count", LeBytes("mail\n25\nNo\nu\n\nNo\na@b.test") + "m", "odd number of bytes", ""},
        {"a lone surrogate", LeBytes(u"mail\n25\nNo\nu\n\xD800\nNo\na@b.test"), "surrogate pair (U+D800)", ""},
        {"SSL line empty", LeBytes("mail\n25\nNo\nu\n\n\na@b.test"), "SSL line", "mail"},
        {"an eighth line", LeBytes("mail\n25\nNo\nu\n\nNo\na@b.test\nmore"), "8 lines", "mail"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAllBytes(FilePath(), c.bytes);
        SettingsRead<EmailSettings> read = ReadEmailSettings(m_folder);
        EXPECT_EQ(read.m_state, SettingsFileState::Damaged);
        // A part of the reason is enough, so the wording around it may change.
        EXPECT_NE(read.m_strReason.Find(c.error), wxNOT_FOUND) << read.m_strReason;
        EXPECT_EQ(read.m_value.m_strServer, c.server);
    }

    fs::remove(FilePath());
    // Something is there but cannot be read as a file, so it must not be reported as Missing,
    // which would pass for a domain without settings. The file has to go first, as a directory
    // cannot take its place.
    fs::create_directory(FilePath()); // something there that is not a file
    SettingsRead<EmailSettings> unreadable = ReadEmailSettings(m_folder);
    EXPECT_EQ(unreadable.m_state, SettingsFileState::Damaged);
    EXPECT_FALSE(unreadable.m_strReason.empty());
}

TEST_F(EmailSettingsFileTest, AFileThatCannotBeWrittenIsAFailureWithTheReasonAndTheOldFileStays)
{
    ASSERT_TRUE(WriteEmailSettings(m_folder, Sample()));
    const std::string before = ReadAllBytes(FilePath());

    // A domain folder that is not there and an empty path must both fail with a reason.
    for (const std::string& folder : {m_temp.Path("NOFOLDER"), std::string()})
    {
        SCOPED_TRACE(folder);
        const FileResult noFolder = WriteEmailSettings(folder, Sample());
        EXPECT_FALSE(noFolder);
        EXPECT_FALSE(noFolder.m_strError.empty());
    }

    // Without write permission on the folder no file can be created, renamed or removed in it.
    ASSERT_EQ(0, ::chmod((m_folder + "/EmailSetting").c_str(), 0500));
    // Root is not bound by these permission bits, so the write would succeed and the checks would
    // not apply.
    if (::geteuid() != 0)
    {
        EmailSettings changed = Sample();
        changed.m_strServer = "changed.test";
        const FileResult readOnly = WriteEmailSettings(m_folder, changed);
        EXPECT_FALSE(readOnly);
        EXPECT_FALSE(readOnly.m_strError.empty());
        // The failed save must leave the old file byte for byte, not cut short or half written.
        EXPECT_EQ(Hex(ReadAllBytes(FilePath())), Hex(before));
    }
    // Gives the permission back so that the temporary folder can be emptied. The EXPECTs above do
    // not leave the test, so a failure there still gets here.
    ASSERT_EQ(0, ::chmod((m_folder + "/EmailSetting").c_str(), 0700));
}

TEST_F(EmailSettingsFileTest, APasswordThatCannotBeProtectedIsNotWritten)
{
    const std::string damagedKey = m_temp.Path("short.key");
    // A key file of five bytes stands in for a damaged key.
    WriteAllBytes(damagedKey, "short");
    // Takes the place of the fixture's key for the rest of this test.
    ScopedMachineKey noKey(damagedKey);
    const FileResult result = WriteEmailSettings(m_folder, Sample());
    EXPECT_FALSE(result);
    EXPECT_EQ(result.m_strError, "The password could not be protected on this computer.");
    // No file existed before, so none may appear: the save fails as a whole and does not store the
    // other six lines or an unprotected password.
    EXPECT_FALSE(fs::exists(FilePath()));
}
