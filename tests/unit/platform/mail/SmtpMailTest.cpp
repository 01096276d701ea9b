// What the mail layer decides before and between attempts, seen by a local port that counts the
// connections made to it and hangs up on each. Delivery itself is tested against the SMTP peer.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/mail/MailKit.h"
#include "platform/mail/SmtpMail.h"
#include "support/FifoRescue.h"
#include "support/HangUpPort.h"
#include "support/LateDataAnswer.h"
#include "support/LeBytes.h"
#include "support/LoopbackListener.h"
#include "support/MimeParts.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"

namespace
{
// A mail that is complete as it stands; tests change one part of it, so that a refusal can be put
// down to that part.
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
    // User and password are filled in below whatever this flag says, so a test with the flag off
    // shows that the flag, not a password being present, decides whether a send counts as one with
    // a logon.
    server.m_bAuthenticate = bAuthenticate;
    server.m_strUser = "reporter";
    server.m_strPassword = "secret";
    server.m_rootCaFiles = {kSystemRootCaFile};
    return server;
}

/// Why the bytes would not pass a relay hardened against SMTP smuggling; empty when they would.
std::string WireFault(const std::string& bytes)
{
    // Lines count from 1 for the message. nLength counts the bytes of the current line without its
    // CRLF, so 998 bytes pass and the 999th is reported.
    size_t nLine = 1;
    size_t nLength = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        {
            ++nLine;
            nLength = 0;
            // Steps over the LF of the pair just accepted; otherwise the next round would report
            // it as a bare LF.
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n')
            return "bare CR or LF on line " + std::to_string(nLine);
        if (c >= 0x80)
            return "8-bit byte on line " + std::to_string(nLine);
        if (++nLength > 998)
            return "line " + std::to_string(nLine) + " over 998 bytes";
    }
    // The loop does not object to an empty text or to one that stops in the middle of a line, so
    // the end needs a check of its own.
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return "no CRLF at the end";
    return std::string();
}

TEST(SmtpMailTest, MessageGoesInShortCrlfLinesOfAsciiAndAMimeParserReadsBackTheBodyAndTheFilesText)
{
    TempFolder folder;
    const std::string csv = folder.Path("Inactive Accounts Report.csv");
    // The CSV carries a UTF-16 byte-order mark and mixes CR LF with a lone LF. As an attachment it
    // has to arrive with exactly these bytes, unlike the body, whose line ends are made uniform.
    WriteAllBytes(csv, "\xff\xfe" + LeBytes(u"Name,Tage\r\nM\u00fcller,15\n\u20ac\r\n"));
    const std::string html = folder.Path("Report.HTML");
    // The literal is split after \x9f because the letter e is a hex digit and would be read as
    // part of the escape.
    WriteAllBytes(html, "<p>Gr\xc3\xbc\xc3\x9f" "e</p>\n<p>two</p>\n");
    const std::string pdf = folder.Path("Report.pdf");
    // The length is given because a zero byte stands in the middle; at 18 it also takes in the
    // literal's own terminating zero. The lone CR and LF and the line with a single dot would not
    // survive being sent as text.
    const std::string pdfBytes("%PDF-1.4\r\n\x80\x81\r\x00\n.\n", 18);
    WriteAllBytes(pdf, pdfBytes);
    const std::string latin = folder.Path("Notes.txt");
    // A lone 0xFC is not valid UTF-8 and the file has no byte-order mark, so nothing in its bytes
    // tells the charset.
    WriteAllBytes(latin, "M\xfcller\n");

    MailContent content;
    content.m_strFrom = "reports@quellbrook.test";
    content.m_to = {"admin@quellbrook.test"};
    content.m_cc = {"second@quellbrook.test"};
    content.m_strSubject = wxString::FromUTF8("Bericht f\xc3\xbcr M\xc3\xbcller");
    // The alert table's own line ends, a lone CR, a line far over 998 bytes, a leading dot, a
    // trailing blank and the characters quoted-printable must escape.
    const std::string longLine(2000, 'x');
    content.m_strBody = wxString::FromUTF8("<TABLE>\n <TR>\r\n  <TD>a=b</TD>\r" + longLine +
                                           "\n.\ntrailing \nM\xc3\xbcller \xe2\x82\xac</TABLE>");
    content.m_bHtmlBody = true;
    content.m_attachmentPaths = {wxString::FromUTF8(csv), wxString::FromUTF8(html), wxString::FromUTF8(pdf),
                                 wxString::FromUTF8(latin)};

    MailMessage message;
    wxString error;
    ASSERT_TRUE(BuildMailMessage(content, message, error)) << error;
    EXPECT_EQ(WireFault(message.m_strBytes), "");
    EXPECT_EQ(message.m_strFrom, "reports@quellbrook.test");
    // The envelope lists everyone the mail goes to, those of To first and then those of Cc.
    EXPECT_EQ(message.m_recipients, (std::vector<wxString>{"admin@quellbrook.test", "second@quellbrook.test"}));

    const MimeMessage parsed = ParseWithEmailPackage(message.m_strBytes);
    EXPECT_TRUE(parsed.defects.empty());
    EXPECT_EQ(parsed.subject, "Bericht f\xc3\xbcr M\xc3\xbcller");
    EXPECT_TRUE(std::regex_match(parsed.messageId, std::regex("<[^@<>]+@quellbrook\\.test>"))) << parsed.messageId;
    // The body comes first and the four attachments follow in the order of m_attachmentPaths,
    // which is why the loop below looks at part i + 1.
    ASSERT_EQ(parsed.parts.size(), 5u);
    const MimePart& body = parsed.parts[0];
    EXPECT_EQ(body.contentType, "text/html");
    EXPECT_EQ(body.charset, "utf-8");
    EXPECT_FALSE(body.attachment);
    EXPECT_TRUE(body.textClean);
    // Every line end a line break of its own, which the parser shows as LF; the long line whole.
    EXPECT_EQ(body.text, "<TABLE>\n <TR>\n  <TD>a=b</TD>\n" + longLine + "\n.\ntrailing \nM\xc3\xbcller \xe2\x82\xac</TABLE>");

    const struct
    {
        const char* filename;
        const char* type;
        const char* charset;
        std::string bytes;
        const char* text; ///< nullptr: no text part
    } files[] = {
        {"Inactive Accounts Report.csv", "text/csv", "utf-16", ReadAllBytes(csv),
         "Name,Tage\r\nM\xc3\xbcller,15\n\xe2\x82\xac\r\n"},
        {"Report.HTML", "text/html", "utf-8", ReadAllBytes(html), "<p>Gr\xc3\xbc\xc3\x9f" "e</p>\n<p>two</p>\n"},
        {"Report.pdf", "application/pdf", "", pdfBytes, nullptr},
        // No charset its bytes show: kept whole rather than read as ASCII.
        {"Notes.txt", "application/octet-stream", "", "M\xfcller\n", nullptr},
    };
    for (size_t i = 0; i < std::size(files); ++i)
    {
        SCOPED_TRACE(files[i].filename);
        const MimePart& part = parsed.parts[i + 1];
        EXPECT_TRUE(part.attachment);
        EXPECT_EQ(part.filename, files[i].filename);
        EXPECT_EQ(part.contentType, files[i].type);
        EXPECT_EQ(part.charset, files[i].charset);
        // Base64 puts any bytes into short ASCII lines, so a file's own line ends and 8-bit bytes
        // cannot clash with the rules WireFault checks.
        EXPECT_EQ(part.transferEncoding, "base64");
        EXPECT_EQ(part.bytes, files[i].bytes);
        EXPECT_TRUE(part.defects.empty());
        if (files[i].text)
        {
            EXPECT_TRUE(part.textClean);
            EXPECT_EQ(part.text, files[i].text);
        }
    }
}

TEST(SmtpMailTest, MessageIdNamesTheSendersDomain)
{
    // The domain is taken over as the sender writes it, capitals included. The part before the @
    // differs from mail to mail, so the pattern asks only that it is not empty and holds no @ or
    // angle bracket.
    const struct
    {
        const char* sender;
        const char* pattern;
    } cases[] = {
        {"reports@quellbrook.test", "<[^@<>]+@quellbrook\\.test>"},
        {"Alerts.Team@Mail.Example-1.org", "<[^@<>]+@Mail\\.Example-1\\.org>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sender);
        MailContent content = Mail();
        content.m_strFrom = c.sender;
        MailMessage message;
        wxString error;
        ASSERT_TRUE(BuildMailMessage(content, message, error)) << error;
        const std::string id = ParseWithEmailPackage(message.m_strBytes).messageId;
        EXPECT_TRUE(std::regex_match(id, std::regex(c.pattern))) << id;
    }
}

TEST(SmtpMailTest, DateHeaderCarriesTheOffsetInForceWhenSent)
{
    // In Berlin 00:59:59 UTC is still 01:59:59 +0100, and twelve seconds later the clock shows
    // 03:00:11 +0200. In October 00:30 and 01:30 UTC both read 02:30 and differ in the offset
    // alone. Kathmandu adds 5:45 to 18:20 and so moves on to the next day, which must change the
    // weekday and the date as well.
    const struct
    {
        const char* zone;
        time_t instant;
        const char* date;
    } cases[] = {
        {"Europe/Berlin", UtcInstant(2026, 3, 29, 0, 59) + 59, "Sun, 29 Mar 2026 01:59:59 +0100"},
        {"Europe/Berlin", UtcInstant(2026, 3, 29, 1, 0) + 11, "Sun, 29 Mar 2026 03:00:11 +0200"},
        {"Europe/Berlin", UtcInstant(2026, 10, 25, 0, 30), "Sun, 25 Oct 2026 02:30:00 +0200"},
        {"Europe/Berlin", UtcInstant(2026, 10, 25, 1, 30), "Sun, 25 Oct 2026 02:30:00 +0100"},
        {"America/New_York", UtcInstant(2026, 11, 1, 6, 5), "Sun, 1 Nov 2026 01:05:00 -0500"},
        {"Asia/Kathmandu", UtcInstant(2026, 12, 17, 18, 20), "Fri, 18 Dec 2026 00:05:00 +0545"},
    };
    for (const auto& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(MailDateText(c.instant), c.date) << c.zone;
    }

    // A mail built now carries that header for the time it was built.
    ScopedTimeZone zone("Asia/Kathmandu");
    // The clock may move on while the mail is built, so the times before and after enclose it and
    // any second between them is accepted below.
    const time_t before = std::time(nullptr);
    MailMessage message;
    wxString error;
    ASSERT_TRUE(BuildMailMessage(Mail(), message, error)) << error;
    const time_t after = std::time(nullptr);
    std::smatch date;
    ASSERT_TRUE(std::regex_search(message.m_strBytes, date, std::regex("\r\nDate: ([^\r]*)\r\n")));
    bool bOneOfThem = false;
    for (time_t t = before; t <= after; ++t)
        bOneOfThem = bOneOfThem || date[1].str() == MailDateText(t).ToStdString();
    EXPECT_TRUE(bOneOfThem) << date[1].str();
    // Checked on its own as well, because the comparison above takes its expected text from the
    // same MailDateText the header may be built with.
    EXPECT_NE(date[1].str().find("+0545"), std::string::npos) << date[1].str();
}

TEST(SmtpMailTest, MessageHoldingALineEndOtherThanCrlfIsNotSent)
{
    // A server that takes a bare LF for a line end could read the dot after "first" as the end of
    // the mail and go on to treat "second" as a command. The bytes are therefore refused rather
    // than repaired, before a connection is made.
    const struct
    {
        const char* name;
        std::string bytes;
        int nConnections;
    } cases[] = {
        {"bare LF", "Subject: s\r\n\r\nfirst\n.\r\nsecond\r\n", 0},
        {"bare CR", "Subject: s\r\n\r\nfirst\rsecond\r\n", 0},
        {"last line without its CRLF", "Subject: s\r\n\r\nbody", 0},
        {"CRLF only: it goes to the server", "Subject: s\r\n\r\nbody\r\n", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new port for each row, so the count belongs to that row alone.
        HangUpPort port;
        ASSERT_NE(port.Port(), 0);
        MailMessage message;
        message.m_strBytes = c.bytes;
        message.m_strFrom = "reports@quellbrook.test";
        message.m_recipients = {"admin@quellbrook.test"};
        const SmtpResult result = SendMailMessage(Server(port.Port(), SmtpSecurity::None, false), message);
        // Holds for the well-formed row too: it does reach the port, but the port hangs up, so its
        // one connection is what sets it apart.
        EXPECT_FALSE(result.m_bSent);
        if (c.nConnections == 0)
        {
            EXPECT_EQ(result.m_strError, "The mail is not sent: it holds a line end other than CRLF, which mail "
                                         "servers refuse.");
        }
        EXPECT_EQ(port.Connections(), c.nConnections);
    }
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
    // All rows share this port, so the single count of 0 at the end speaks for every one of them.
    HangUpPort port;
    ASSERT_NE(port.Port(), 0);
    MailContent missingFile = Mail();
    missingFile.m_attachmentPaths = {"/nonexistent/Report.pdf"};
    MailContent noRecipient = Mail();
    noRecipient.m_to.clear();
    // vmime writes a file name as it is: its LF would end the header and start one of the name's.
    TempFolder folder;
    const std::string injecting = folder.Path("Report\nBcc: someone@elsewhere.test\n.csv");
    WriteAllBytes(injecting, "a,b\r\n");
    MailContent lineEndInName = Mail();
    lineEndInName.m_attachmentPaths = {wxString::FromUTF8(injecting)};
    // The logon is off here, so the refusal can come only from the mark for private content and
    // not from the rule about passwords.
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
        {"a file name holding a line end", Server(port.Port(), SmtpSecurity::None, false), lineEndInName,
         "holds a line end other than CRLF"},
        {"no server", Server(port.Port(), SmtpSecurity::None, false), Mail(), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmtpServer server = c.server;
        // A null reason marks the row without a server: its host is emptied here, and of the error
        // it is asked only that there is one.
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
    // 50 * 1024 * 1024 + 1 is 52428801, one byte over the limit. Extending the file sets its size
    // without writing 50 MiB.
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
        // As any of the rows may be the one that opens the FIFO, all go through WithoutWaitingOn;
        // a plain open for reading would wait for a writer that never comes.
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
        // 0 stands for STARTTLS at first and a connection in clear for the retry; any other value
        // means implicit TLS for both attempts.
        int nSSL;
        bool bAuthenticate;
        // 1 is a first attempt without a retry, 2 a first attempt and its retry. The port hangs up
        // on each, so the first attempt fails every time and the count shows whether a second one
        // was allowed.
        int nConnections;
        // Has a default so that rows without private content can leave it out.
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
        // Private content counts like a logon: with STARTTLS the retry would go in clear and is
        // left out, so 1 connection; with implicit TLS the retry is encrypted as well, so 2.
        server.m_bPrivateContent = c.bPrivate;
        const SmtpResult result = KitSendMail(server, c.nSSL, Mail());
        EXPECT_FALSE(result.m_bSent);
        EXPECT_NE(result.m_strError.Find("127.0.0.1"), wxNOT_FOUND) << result.m_strError;
        EXPECT_EQ(port.Connections(), c.nConnections);
    }
}
}

// What failed on this side is named, not read off vmime's detail, which calls a refused port
// "timed out".
TEST(SmtpMailTest, AFailedConnectionSaysWhetherTheNameTheConnectionOrTheServerFailed)
{
    const int nClosedPort = ClosedLoopbackPort();
    HangUpPort hangUp;
    ASSERT_TRUE(nClosedPort != 0 && hangUp.Port() != 0);
    // The port does not matter here. Names under .invalid are reserved never to exist, so the
    // attempt ends at the lookup, before there is an address to connect to.
    SmtpServer unknownName = Server(25, SmtpSecurity::None, false);
    unknownName.m_strHost = "no-such-host.invalid";
    const struct
    {
        const char* name;
        SmtpServer server;
        std::string reason; ///< the whole text, or its beginning when it ends in ": "
    } cases[] = {
        {"nobody listens", Server(nClosedPort, SmtpSecurity::None, false),
         "Cannot connect to the SMTP server 127.0.0.1:" + std::to_string(nClosedPort) +
             ": the connection was refused or the server cannot be reached."},
        {"the server hangs up", Server(hangUp.Port(), SmtpSecurity::None, false),
         "The SMTP server 127.0.0.1:" + std::to_string(hangUp.Port()) + " closed the connection."},
        {"the name is unknown", unknownName, "The name of the SMTP server no-such-host.invalid:25 cannot be looked up: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SmtpResult result = SendSmtpMail(c.server, Mail());
        EXPECT_FALSE(result.m_bSent);
        // These failures do not rule out another attempt, unlike a mail that was stopped.
        EXPECT_FALSE(result.m_bGivenUp);
        const std::string error = result.m_strError.utf8_string();
        // The text after the final ": " comes from the system's name lookup and can differ between
        // machines, so only the beginning is compared, and something has to follow it. Texts
        // without that ending are compared whole.
        if (c.reason.size() > 2 && c.reason.compare(c.reason.size() - 2, 2, ": ") == 0)
        {
            EXPECT_EQ(error.compare(0, c.reason.size(), c.reason), 0) << error;
            EXPECT_GT(error.size(), c.reason.size()) << "no cause after the colon";
        }
        else
            EXPECT_EQ(error, c.reason);
    }
}

// A stop that comes once the message's end is sent waits for the server's answer, which says
// whether the server took the mail: a 250 a second later is a mail sent, a refusal is the failure
// it names, and a server that says nothing is given up on after a few seconds. A stop before the
// data's end cancels the mail at once.
TEST(SmtpMailTest, AStopAfterTheDatasEndWaitsForTheServersAnswerAndOneBeforeItCancels)
{
    const struct
    {
        const char* name;
        std::string reply; ///< empty: none
        bool bStopAtData;  ///< the stop comes with DATA, before the message
        bool bSent;
        std::string error; ///< its beginning
    } cases[] = {
        {"taken a second after the stop", "250 OK queued\r\n", false, true, ""},
        {"refused a second after the stop", "554 5.7.1 Message refused: spam\r\n", false, false,
         "The SMTP server 127.0.0.1:{port} refused DATA: "},
        {"never answered", "", false, false, "The mail was cancelled."},
        {"stopped with DATA", "250 OK queued\r\n", true, false, "The mail was cancelled."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared ahead of the peer and the server, which both refer to it, so that it outlives
        // them.
        std::atomic<bool> stop{false};
        LateDataAnswer answer(c.reply);
        // The stop is set from the peer's side of the dialogue, at the DATA command or at the end
        // of the message. That ties it to a known point of the send, which a timer in the test
        // could not do.
        if (c.bStopAtData)
            answer.m_atData = [&] { stop = true; };
        else
            answer.m_atDataEnd = [&] { stop = true; };
        answer.m_bLet = true;
        TricklingPeer peer("127.0.0.1", answer.Part());
        ASSERT_NE(peer.Port(), 0);
        SmtpServer server = Server(peer.Port(), SmtpSecurity::None, false);
        server.m_stop = StopToken(stop);
        const auto start = std::chrono::steady_clock::now();
        const SmtpResult result = SendSmtpMail(server, Mail());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string error = c.error;
        // The port is known only once the peer listens, so the table holds a marker of six
        // characters that is replaced here.
        if (const size_t at = error.find("{port}"); at != std::string::npos)
            error.replace(at, 6, std::to_string(peer.Port()));
        EXPECT_EQ(result.m_bSent, c.bSent) << result.m_strError;
        // Only the beginning is compared, because a refusal goes on with the server's own words.
        // For the mail that is sent the expected text is empty and matches whatever is there.
        EXPECT_EQ(result.m_strError.utf8_string().compare(0, error.size(), error), 0) << result.m_strError;
        // No other attempt of the mail waits again.
        EXPECT_EQ(result.m_bGivenUp, !c.bSent);
        // A stop that comes with DATA must keep the message from being handed over at all, so the
        // peer has taken none; in the other rows it has taken the one mail before the stop takes
        // effect.
        EXPECT_EQ(answer.Taken(), c.bStopAtData ? 0u : 1u);
        // Well above the few seconds a silent server is given, but short enough to catch a send
        // that sits out a long protocol timeout after the stop.
        EXPECT_LT(seconds, 10.0);
    }
}
