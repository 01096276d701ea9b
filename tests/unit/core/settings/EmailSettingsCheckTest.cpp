/*
 * Checks that CheckEmailSettings returns the message for the first entry that fails, or an empty
 * text when all pass. Entry builds the settings as they would be typed, blanks included, and the
 * call trims them in place, so the second test looks at the same object afterwards.
 */
#include <gtest/gtest.h>

#include "core/settings/EmailSettingsCheck.h"

namespace
{
// m_bSSL is not a parameter and keeps its default. Server, user and sender are decoded as UTF-8;
// port and password are assigned directly.
EmailSettings Entry(const char* server, const char* port, bool bAuthentication, const char* user,
                    const char* password, const char* sender)
{
    EmailSettings settings;
    settings.m_strServer = wxString::FromUTF8(server);
    settings.m_strPort = port;
    settings.m_bAuthentication = bAuthentication;
    settings.m_strUserName = wxString::FromUTF8(user);
    settings.m_strPassword = password;
    settings.m_strSender = wxString::FromUTF8(sender);
    return settings;
}
}

TEST(EmailSettingsCheckTest, TheFirstFailingCheckInTheDialogsOrderGivesItsMessage)
{
    // The three escaped bytes are the UTF-8 form of the typographic apostrophe U+2019, which is
    // why the expected messages go through FromUTF8 before they are compared.
    const char* const kSenderMissing = "Please enter sender\xE2\x80\x99s email address.";
    // Rows with several faults fix the order: with everything empty the server is named, and with
    // port, user and sender all empty it is the port. Turning authentication off lifts the need
    // for a user and password, yet a user name that is kept must still be free of line breaks.
    const struct
    {
        const char* name;
        EmailSettings settings;
        const char* message;
    } cases[] = {
        {"everything empty", Entry("", "", true, "", "", ""), "Please enter server name."},
        {"blank server", Entry("   ", "25", true, "u", "p", "a@b.test"), "Please enter server name."},
        {"server with a line break", Entry("mail\nRCPT", "25", true, "u", "p", "a@b.test"),
         "Please enter valid server name."},
        {"server with a tab", Entry("mail\tx", "25", true, "u", "p", "a@b.test"), "Please enter valid server name."},
        {"port empty", Entry("mail", " ", true, "", "", ""), "Please enter port no."},
        {"user empty with authentication", Entry("mail", "25", true, " ", "p", "a@b.test"), "Please enter user name."},
        {"user with a line break", Entry("mail", "25", true, "u\nv", "p", "a@b.test"), "Please enter valid user name."},
        {"password blank with authentication", Entry("mail", "25", true, "u", "  ", "a@b.test"),
         "Please enter password."},
        {"sender empty", Entry("mail", "25", false, "", "", ""), kSenderMissing},
        {"sender with a blank", Entry("mail", "25", false, "", "", "a b@c.test"), "Please enter valid email address."},
        {"sender with two at-signs", Entry("mail", "25", false, "", "", "a@b@c.test"),
         "Please enter valid email address."},
        {"sender with a line break", Entry("mail", "25", false, "", "", "a@c.test\r\nBcc: x@y.test"),
         "Please enter valid email address."},
        {"kept user with a line break, authentication off", Entry("mail", "25", false, "u\nv", "", "a@b.test"),
         "Please enter valid user name."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The call changes its argument, and the table is const, so each row is checked on a copy.
        EmailSettings settings = c.settings;
        EXPECT_EQ(CheckEmailSettings(settings), wxString::FromUTF8(c.message));
    }
}

TEST(EmailSettingsCheckTest, AcceptedEntriesAreTrimmedAndAnAccountIsNotNeededWithoutAuthentication)
{
    // Each text field has blanks at its ends, and the password also has one inside that must
    // survive the trimming.
    EmailSettings settings = Entry(" mail.test ", " 0 ", true, " reporter ", " p w ", " a@b.test ");
    EXPECT_EQ(CheckEmailSettings(settings), "");
    EXPECT_EQ(settings.m_strServer, "mail.test");
    EXPECT_EQ(settings.m_strPort, "0");
    EXPECT_EQ(settings.m_strUserName, "reporter");
    EXPECT_EQ(settings.m_strPassword, "p w");
    EXPECT_EQ(settings.m_strSender, "a@b.test");

    // Ports "0" and "99999" are both accepted: this check asks for an entry and does not judge its
    // range.
    EmailSettings noAccount = Entry("mail.test", "99999", false, "", "", "a@b.test");
    EXPECT_EQ(CheckEmailSettings(noAccount), "");
    EXPECT_EQ(noAccount.m_strPort, "99999");
}
