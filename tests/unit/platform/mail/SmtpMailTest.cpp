// What the mail layer decides before and between attempts, seen by a local port that counts the
// connections made to it and hangs up on each. Delivery itself is tested against the SMTP peer.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/mail/MailKit.h"
#include "platform/mail/SmtpMail.h"
#include "support/FifoRescue.h"
#include "support/HangUpPort.h"
#include "support/TempFolder.h"

namespace
{
MailContent Mail()
{
    MailContent content;
    content.m_strFrom = "reports@quellbrook.test";
    content.m_to = {"admin@quellbrook.test"};
    content.m_strSubject = "subject";
    content.m_strBody = "body";
    return content;
}

SmtpServer Server(int nPort, SmtpSecurity security, bool bAuthenticate)
{
    SmtpServer server;
    server.m_strHost = "127.0.0.1";
    server.m_nPort = nPort;
    server.m_security = security;
    server.m_bAuthenticate = bAuthenticate;
    server.m_strUser = "reporter";
    server.m_strPassword = "secret";
    server.m_rootCaFiles = {kSystemRootCaFile};
    return server;
}

TEST(SmtpMailTest, AddressListsSplitAtSemicolonsAndCommasWithoutEmptyPieces)
{
    const struct
    {
        const char* list;
        std::vector<wxString> addresses;
    } cases[] = {
        {"a@x.test", {"a@x.test"}},
        {"a@x.test;b@x.test,c@x.test", {"a@x.test", "b@x.test", "c@x.test"}},
        {" a@x.test ; ;b@x.test;", {"a@x.test", "b@x.test"}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(SplitAddressList(c.list), c.addresses);
    }
}

TEST(SmtpMailTest, MailThatCannotGoOutIsRefusedBeforeAnyConnection)
{
    HangUpPort port;
    ASSERT_NE(port.Port(), 0);
    MailContent missingFile = Mail();
    missingFile.m_attachmentPaths = {"/nonexistent/Report.pdf"};
    MailContent noRecipient = Mail();
    noRecipient.m_to.clear();
    SmtpServer privateInClear = Server(port.Port(), SmtpSecurity::None, false);
    privateInClear.m_bPrivateContent = true;
    const struct
    {
        const char* name;
        SmtpServer server;
        MailContent content;
        const char* reason;
    } cases[] = {
        {"a password over a connection without TLS", Server(port.Port(), SmtpSecurity::None, true), Mail(),
         "not sent in clear"},
        {"a mail holding passwords over a connection without TLS", privateInClear, Mail(), "holds passwords"},
        {"an attachment that cannot be read", Server(port.Port(), SmtpSecurity::None, false), missingFile,
         "/nonexistent/Report.pdf"},
        {"no recipient", Server(port.Port(), SmtpSecurity::None, false), noRecipient, "no recipient"},
        {"no server", Server(port.Port(), SmtpSecurity::None, false), Mail(), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmtpServer server = c.server;
        if (!c.reason)
            server.m_strHost.clear();
        const SmtpResult result = SendSmtpMail(server, c.content);
        EXPECT_FALSE(result.m_bSent);
        EXPECT_FALSE(result.m_strError.empty());
        if (c.reason)
        {
            EXPECT_NE(result.m_strError.Find(c.reason), wxNOT_FOUND) << result.m_strError;
        }
    }
    EXPECT_EQ(port.Connections(), 0);
}

TEST(SmtpMailTest, AttachmentThatIsNoRegularFileOrTooLargeEndsTheSendBeforeAnyConnection)
{
    HangUpPort port;
    ASSERT_NE(port.Port(), 0);
    TempFolder folder;
    const std::string fifo = folder.Path("Report.csv");
    ASSERT_TRUE(MakeFifo(fifo));
    const std::string large = folder.Path("Large.pdf");
    WriteAllBytes(large, "%PDF");
    ASSERT_EQ(::truncate(large.c_str(), 50 * 1024 * 1024 + 1), 0);
    const struct
    {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"FIFO without a writer", fifo, "is not a regular file"},
        {"endless device", "/dev/zero", "is not a regular file"},
        {"one byte over 50 MiB", large, "is damaged: it is larger than 52428800 bytes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MailContent content = Mail();
        content.m_attachmentPaths = {wxString::FromUTF8(c.path)};
        const SmtpResult result = WithoutWaitingOn(
            fifo, [&] { return SendSmtpMail(Server(port.Port(), SmtpSecurity::None, false), content); });
        EXPECT_FALSE(result.m_bSent);
        EXPECT_NE(result.m_strError.Find("Cannot attach the file: \"" + c.path + "\" " + c.reason), wxNOT_FOUND)
            << result.m_strError;
    }
    EXPECT_EQ(port.Connections(), 0);
}

TEST(SmtpMailTest, KitRetriesAFailedSendOnceButNeverInClearWithAPassword)
{
    const struct
    {
        const char* name;
        int nSSL;
        bool bAuthenticate;
        int nConnections;
        bool bPrivate = false;
    } cases[] = {
        {"STARTTLS without logon: retried in clear", 0, false, 2},
        {"STARTTLS with logon: not retried", 0, true, 1},
        {"STARTTLS of a mail holding passwords: not retried", 0, false, 1, true},
        {"implicit TLS with logon: retried over TLS", 1, true, 2},
        {"implicit TLS of a mail holding passwords: retried over TLS", 1, false, 2, true},
        {"implicit TLS for any nonzero flag", 2, false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HangUpPort port;
        ASSERT_NE(port.Port(), 0);
        // The security given here is not the kit's: the SSL flag decides.
        SmtpServer server = Server(port.Port(), SmtpSecurity::None, c.bAuthenticate);
        server.m_bPrivateContent = c.bPrivate;
        const SmtpResult result = KitSendMail(server, c.nSSL, Mail());
        EXPECT_FALSE(result.m_bSent);
        EXPECT_NE(result.m_strError.Find("127.0.0.1"), wxNOT_FOUND) << result.m_strError;
        EXPECT_EQ(port.Connections(), c.nConnections);
    }
}
}
