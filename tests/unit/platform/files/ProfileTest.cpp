/*
 * Checks the user's profile through its free functions: where the file lies, what survives a close
 * and a reopen, and how absent keys, absent values and long texts read. The fixture points HOME
 * and XDG_CONFIG_HOME into a temporary folder and only then opens the profile, so the settings of
 * whoever runs the tests stay out of it. The open profile is state the read and write functions
 * share, which is why tests close and reopen it to go through the file.
 */
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/Profile.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace
{
// The profile of a user whose home and configuration folder are the test's own.
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsMade());
        m_env.Set("HOME", m_temp.Path("home"));
        m_env.Set("XDG_CONFIG_HOME", m_temp.Path("config"));
        OpenProfile();
    }
    void TearDown() override { CloseProfile(); }

    // Declared before m_env and so destroyed after it: the folder outlives the variables that
    // point into it.
    TempFolder m_temp;
    ScopedEnvironment m_env;
};
}

TEST_F(ProfileTest, FileIsInTheUsersConfigurationFolder)
{
    EXPECT_EQ(m_temp.Path("config/TorvikQuellbrook.conf"), ProfileFilePath().ToStdString());
    ScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", "relative/config"); // not absolute: to be ignored
    EXPECT_EQ(m_temp.Path("home/.config/TorvikQuellbrook.conf"), ProfileFilePath().ToStdString());
    env.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(m_temp.Path("home/.config/TorvikQuellbrook.conf"), ProfileFilePath().ToStdString());
}

TEST_F(ProfileTest, ValueWrittenIsReadBackAfterTheProfileIsReopened)
{
    ASSERT_TRUE(RegWriteString(PROFILE_KEY, "VertSplitPos", "$HOME %1 \\ 250"));
    ASSERT_TRUE(WriteProfileInt(APPLICATION_LOOK_ENTRY, 221));
    // The stat between close and reopen shows that the values have reached the expected file, so
    // the reads below do not rest on what was held in memory.
    CloseProfile();
    struct stat st{};
    ASSERT_EQ(0, ::stat(m_temp.Path("config/TorvikQuellbrook.conf").c_str(), &st));
    OpenProfile();

    wxString strValue;
    EXPECT_TRUE(RegReadString(PROFILE_KEY, "VertSplitPos", strValue));
    EXPECT_EQ("$HOME %1 \\ 250", strValue.ToStdString()); // kept as written, nothing expanded
    EXPECT_EQ(221, GetProfileInt(APPLICATION_LOOK_ENTRY, 215));
    EXPECT_EQ(215, GetProfileInt("Absent", 215));
}

TEST_F(ProfileTest, MissingKeyLeavesTheTextAndMissingValueEmptiesIt)
{
    wxString strValue = "before";
    EXPECT_FALSE(RegReadString("Software\\Nobody", "CheckWindow", strValue));
    EXPECT_EQ("before", strValue.ToStdString());

    ASSERT_TRUE(RegWriteString(PROFILE_KEY, "Other", "x"));
    // PROFILE_KEY exists now through the write of "Other", so this is the second kind of miss:
    // still false, but the "before" in the text is replaced by an empty value.
    EXPECT_FALSE(RegReadString(PROFILE_KEY, CHECK_WINDOW_ENTRY, strValue));
    EXPECT_TRUE(strValue.empty());
}

TEST_F(ProfileTest, LongValueIsReadAsItsFirst127Characters)
{
    const std::string text(300, 'v');
    ASSERT_TRUE(RegWriteString(PROFILE_KEY, "Long", text));
    wxString strValue;
    ASSERT_TRUE(RegReadString(PROFILE_KEY, "Long", strValue));
    EXPECT_EQ(text.substr(0, 127), strValue.ToStdString());
}

TEST(ProfileClosed, NothingIsReadOrWritten)
{
    // No fixture opens a profile here; the call sets the closed state whatever ran before. A
    // closed profile then reads like a missing key: the text stays and the default comes back.
    CloseProfile();
    wxString strValue = "before";
    EXPECT_FALSE(RegReadString(PROFILE_KEY, CHECK_WINDOW_ENTRY, strValue));
    EXPECT_EQ("before", strValue.ToStdString());
    EXPECT_FALSE(RegWriteString(PROFILE_KEY, CHECK_WINDOW_ENTRY, "1234"));
    EXPECT_EQ(215, GetProfileInt(APPLICATION_LOOK_ENTRY, 215));
}
