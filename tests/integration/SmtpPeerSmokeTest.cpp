// Checks the test mail server itself with a real vmime client, so the mail tests can trust what it records.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include "support/PeerEnv.h"
#include "support/SmtpStore.h"

namespace {

// The system's CA bundle. It is loaded beside the test CA for sends that must succeed, and alone
// where it must not be enough.
const char kSystemRoots[] = "/etc/ssl/certs/ca-certificates.crt";
const std::string kSender = "reports@quellbrook.test";
const std::string kRecipient = "admin@quellbrook.test";

// Gives vmime fixed credentials when it asks during a SASL logon; the rest of the exchange is left
// to the default authenticator.
class FixedAuthenticator : public vmime::security::sasl::defaultSASLAuthenticator
{
public:
    FixedAuthenticator(std::string user, std::string password)
        : m_strUser(std::move(user)), m_strPassword(std::move(password)) {}
    const vmime::string getUsername() const override { return m_strUser; }
    const vmime::string getPassword() const override { return m_strPassword; }

private:
    std::string m_strUser;
    std::string m_strPassword;
};

// Every certificate of a PEM file (a bundle holds many).
std::vector<vmime::shared_ptr<vmime::security::cert::X509Certificate>> LoadPem(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    const std::string begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
    std::vector<vmime::shared_ptr<vmime::security::cert::X509Certificate>> certs;
    // Each round cuts one block from its BEGIN through its END marker. With BEGIN at 0 and END at
    // 1000 the block is 1025 bytes, the END marker being 25 long. An unreadable file gives no text
    // and so no certificates.
    for (size_t at = pem.find(begin); at != std::string::npos; at = pem.find(begin, at)) {
        const size_t stop = pem.find(end, at);
        if (stop == std::string::npos)
            break;
        const std::string one = pem.substr(at, stop + end.size() - at);
        if (auto cert = vmime::security::cert::X509Certificate::import(
                reinterpret_cast<const vmime::byte_t*>(one.data()), one.size()))
            certs.push_back(cert);
        at = stop;
    }
    return certs;
}

struct Connection
{
    std::string protocol;  ///< "smtp" or "smtps"
    // Name of the environment variable that holds the port, not the port itself.
    const char* portVar;
    bool tls;              ///< with "smtp": STARTTLS, required
    std::string password;  ///< empty: no AUTH
    // PEM files whose certificates become the accepted roots; an empty list accepts none.
    std::vector<std::string> rootFiles;
};

vmime::shared_ptr<vmime::message> BuildMessage(const std::string& subject, const std::string& body)
{
    vmime::messageBuilder builder;
    builder.setExpeditor(vmime::mailbox(kSender));
    builder.getRecipients().appendAddress(vmime::make_shared<vmime::mailbox>(kRecipient));
    builder.setSubject(vmime::text(subject, vmime::charsets::UTF_8));
    // Declares the bytes given to setText as UTF-8; the logon test later looks for that charset in
    // the stored message.
    builder.getTextPart()->setCharset(vmime::charsets::UTF_8);
    builder.getTextPart()->setText(vmime::make_shared<vmime::stringContentHandler>(body));
    return builder.construct();
}

// Throws what vmime throws. With a message, vmime generates it; else the raw data goes as it is, the
// end-of-data mark adding the last CRLF.
void Send(const Connection& conn, const vmime::shared_ptr<vmime::message>& message, const std::string& raw = "")
{
    auto session = vmime::net::session::create();
    vmime::utility::url url(conn.protocol, PeerValue("TQB_SMTP_HOST"), std::stoi(PeerValue(conn.portVar)));
    auto transport = session->getTransport(
        url, vmime::make_shared<FixedAuthenticator>(PeerValue("TQB_SMTP_USER"), conn.password));
    transport->setProperty("connection.tls", conn.tls);
    // Without this vmime may go on in clear text when STARTTLS fails; required makes the failure
    // an exception.
    transport->setProperty("connection.tls.required", conn.tls);
    // An empty password turns the logon off, although the authenticator is passed in either way.
    transport->setProperty("options.need-authentication", !conn.password.empty());
    transport->setProperty("options.sasl", true);
    // No retry with a non-SASL logon after the SASL mechanisms failed, so a wrong password ends in
    // an exception.
    transport->setProperty("options.sasl.fallback", false);

    auto verifier = vmime::make_shared<vmime::security::cert::defaultCertificateVerifier>();
    std::vector<vmime::shared_ptr<vmime::security::cert::X509Certificate>> roots;
    for (const auto& file : conn.rootFiles)
        for (const auto& cert : LoadPem(file))
            roots.push_back(cert);
    // Must be set before connect, where the TLS handshake checks the certificate against these
    // roots.
    verifier->setX509RootCAs(roots);
    transport->setCertificateVerifier(verifier);

    // TLS and logon both happen here, so a bad certificate or password throws before any message
    // data is sent.
    transport->connect();
    if (message)
        transport->send(message);
    else {
        vmime::mailboxList recipients;
        recipients.appendMailbox(vmime::make_shared<vmime::mailbox>(kRecipient));
        vmime::utility::inputStreamStringAdapter data(raw);
        transport->send(vmime::mailbox(kSender), recipients, data, raw.size());
    }
    transport->disconnect();
}

// The decoded subject and first text part, read back from the stored raw data.
void ParseStored(const std::string& raw, std::string& subject, std::string& body)
{
    auto parsed = vmime::make_shared<vmime::message>();
    parsed->parse(raw);
    subject = parsed->getHeader()->Subject()->getValue<vmime::text>()->getConvertedText(vmime::charsets::UTF_8);
    vmime::messageParser parser(parsed);
    // A failure here returns from this helper only: the caller goes on with an empty body, and its
    // own checks then fail too. ASSERT needs a void function, which is why the results come back
    // by reference.
    ASSERT_GE(parser.getTextPartCount(), 1u);
    auto part = parser.getTextPartAt(0);
    vmime::string text;
    vmime::utility::outputStreamStringAdapter out(text);
    // extract undoes the transfer encoding but does not convert the charset; the result is UTF-8
    // because BuildMessage writes it so.
    part->getText()->extract(out);
    body = text;
}

class SmtpPeerSmokeTest : public ::testing::Test
{
protected:
    // vmime needs its platform handler before other use; once for the suite is enough, as the
    // handler is global.
    static void SetUpTestSuite() { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); }

    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_SMTP_STORE");
        TQB_REQUIRE_PEER("TQB_CA_CERT");
        // Starts from an empty store. Tests that loop over cases clear it again for each, so
        // counts refer to one case.
        m_store.Clear();
    }

    SmtpStore m_store = SmtpStore::FromPeerEnv();
};

// The clear-text AUTH port exists so mail tests can catch a client that logs on without TLS;
// its case shows the store really records such a logon.
TEST_F(SmtpPeerSmokeTest, EachLogonPortDeliversTheMessageWithItsEnvelopeAndUtf8TextAndRecordsItsTls)
{
    struct Case
    {
        const char* name;
        Connection conn;
        const char* mode;
        bool bTls;
    };
    const std::string password = PeerValue("TQB_SMTP_PASSWORD");
    const std::string ca = PeerValue("TQB_CA_CERT");
    // Each row names a port, the mode the store should record for it, and whether TLS is expected.
    // The clear-text row needs no roots, as no certificate is shown.
    const Case cases[] = {
        {"STARTTLS", {"smtp", "TQB_SMTP_PORT_STARTTLS_AUTH", true, password, {kSystemRoots, ca}}, "starttls-auth", true},
        {"implicit TLS", {"smtps", "TQB_SMTP_PORT_SMTPS_AUTH", true, password, {kSystemRoots, ca}}, "smtps-auth", true},
        {"in clear", {"smtp", "TQB_SMTP_PORT_PLAIN_AUTH", false, password, {}}, "plain-auth", false},
    };
    // Umlauts and the euro sign make the charset matter: a wrong or missing one would garble them
    // on the way back.
    const std::string subject = "Report für Müller";
    const std::string body = "Grüße aus Quellbrook\r\nZweite Zeile: 10 €\r\n";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        ASSERT_NO_THROW(Send(c.conn, BuildMessage(subject, body)));

        const auto messages = m_store.Messages();
        ASSERT_EQ(messages.size(), 1u);
        const auto& got = messages[0];
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_EQ(std::to_string(got.port), PeerValue(c.conn.portVar));
        EXPECT_EQ(got.tls, c.bTls);
        EXPECT_EQ(got.authLogin, PeerValue("TQB_SMTP_USER"));
        EXPECT_EQ(got.mailFrom, kSender);
        EXPECT_EQ(got.rcptTos, std::vector<std::string>{kRecipient});
        EXPECT_NE(got.raw.find("charset=utf-8"), std::string::npos) << got.raw;

        std::string gotSubject, gotBody;
        ParseStored(got.raw, gotSubject, gotBody);
        EXPECT_EQ(gotSubject, subject);
        // Searched for rather than compared whole, so differing line ends around the text do not
        // matter.
        EXPECT_NE(gotBody.find("Grüße aus Quellbrook"), std::string::npos) << gotBody;
        EXPECT_NE(gotBody.find("10 €"), std::string::npos) << gotBody;

        const auto auths = m_store.AuthEvents();
        ASSERT_EQ(auths.size(), 1u);
        // The logon's own TLS flag, apart from the message's: it shows whether the password itself
        // went over TLS.
        EXPECT_EQ(auths[0].tls, c.bTls);
        EXPECT_TRUE(auths[0].success);
        EXPECT_EQ(auths[0].mode, c.mode);
    }
}

TEST_F(SmtpPeerSmokeTest, CertificateFromAnUnknownCaIsRefusedBeforeThePasswordIsSent)
{
    const std::string password = PeerValue("TQB_SMTP_PASSWORD");
    // With no root nothing can be verified; with the system's roots the check runs against real
    // issuers and still has to refuse the test server's certificate.
    const struct
    {
        const char* name;
        std::vector<std::string> roots;
    } cases[] = {
        {"no root loaded", {}},
        {"only the system's roots", {kSystemRoots}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        const Connection conn{"smtp", "TQB_SMTP_PORT_STARTTLS_AUTH", true, password, c.roots};
        EXPECT_THROW(Send(conn, BuildMessage("refused", "refused")), vmime::security::cert::certificateException);
        EXPECT_TRUE(m_store.Messages().empty());
        // No logon event means the failure came before AUTH, so the password stayed with the
        // client.
        EXPECT_TRUE(m_store.AuthEvents().empty());
    }
}

TEST_F(SmtpPeerSmokeTest, RefusingPortsFailTheSendAndStoreNothing)
{
    const std::string ca = PeerValue("TQB_CA_CERT");
    const struct
    {
        const char* name;
        Connection conn;
        // Whether a logon is expected to have been tried: with an empty password Send makes none.
        bool authAttempted;
    } cases[] = {
        {"wrong password", {"smtp", "TQB_SMTP_PORT_STARTTLS_AUTH", true, "not-the-password", {ca}}, true},
        {"recipient refused", {"smtp", "TQB_SMTP_PORT_REJECT", false, "", {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        EXPECT_THROW(Send(c.conn, BuildMessage("refused", "refused")), vmime::exception);
        EXPECT_TRUE(m_store.Messages().empty());
        // vmime tries each mechanism the server offers, so a wrong password may fail more than once.
        const auto auths = m_store.AuthEvents();
        EXPECT_EQ(!auths.empty(), c.authAttempted);
        for (const auto& auth : auths) {
            EXPECT_TRUE(auth.tls);
            EXPECT_FALSE(auth.success);
        }
    }
}

// As strict as a relay hardened against SMTP smuggling, so that every mail test checks the mail's
// line ends, line lengths and 8-bit bytes.
TEST_F(SmtpPeerSmokeTest, MessageARelayWouldRefuseIsRefusedWithItsReasonAndNotStored)
{
    const std::string head = "From: reports@quellbrook.test\r\nTo: admin@quellbrook.test\r\nSubject: s\r\n";
    // ENCODING is a placeholder that With replaces. The search is case-sensitive, so the header
    // name Content-Transfer-Encoding does not match.
    const std::string mixed = head + "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                     "--b\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                     "Content-Transfer-Encoding: ENCODING\r\n\r\nGr\xc3\xbc\xc3\x9f"
                                     "e\r\n--b--";
    // Replaces the first occurrence in a copy. The text must contain what: otherwise find gives
    // npos and replace throws std::out_of_range.
    const auto With = [](std::string text, const std::string& what, const std::string& by) {
        return text.replace(text.find(what), what.size(), by);
    };
    // The 999 and 998 byte rows sit either side of the limit, counted without CRLF. The literals
    // are split before "e" because a hex escape would take that letter as another digit.
    const struct
    {
        const char* name;
        std::string raw;
        const char* reason; ///< nullptr: taken
    } cases[] = {
        {"bare LF in the body", head + "\r\nfirst\nsecond", "bare CR or LF on line 5"},
        {"bare CR in a header", With(head, "Subject: s", "Subject: s\rX-Smuggled: 1") + "\r\nbody",
         "bare CR or LF on line 3"},
        {"bare LF before a dot", head + "\r\nfirst\n.\nsecond", "bare CR or LF on line 5"},
        {"a line of 999 bytes", head + "\r\n" + std::string(999, 'x'), "line 5 is 999 bytes long, over 998"},
        {"a line of 998 bytes", head + "\r\n" + std::string(998, 'x'), nullptr},
        {"8-bit byte in a 7bit body", head + "\r\nGr\xc3\xbc\xc3\x9f" "e",
         "8-bit byte in the message, whose transfer encoding is 7bit"},
        {"8-bit byte in a header", With(head, "Subject: s", "Subject: Gr\xc3\xbc\xc3\x9f" "e") + "\r\nbody",
         "8-bit byte in the header of the message"},
        {"8-bit byte in a quoted-printable part", With(mixed, "ENCODING", "quoted-printable"),
         "8-bit byte in the message part 1, whose transfer encoding is quoted-printable"},
        {"8-bit byte in an 8bit part", With(mixed, "ENCODING", "8bit"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        const Connection conn{"smtp", "TQB_SMTP_PORT_PLAIN", false, "", {}};
        if (!c.reason) {
            ASSERT_NO_THROW(Send(conn, nullptr, c.raw));
            const auto messages = m_store.Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].raw, c.raw + "\r\n");
            continue;
        }
        // Try and catch instead of EXPECT_THROW, because the reply text is checked too. An
        // exception of another type escapes and fails the test.
        try {
            Send(conn, nullptr, c.raw);
            ADD_FAILURE() << "taken";
        } catch (const vmime::exceptions::command_error& e) {
            // Matching the reason with its line number or length shows that the intended rule
            // refused the message, not some other one.
            EXPECT_NE(e.response().find(std::string("5.6.0 Message refused: ") + c.reason), std::string::npos)
                << e.response();
        }
        EXPECT_TRUE(m_store.Messages().empty());
    }
}

} // namespace
