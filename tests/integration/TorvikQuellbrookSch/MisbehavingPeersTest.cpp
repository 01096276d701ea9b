// The real scheduler program against controllers and mail servers that misbehave as real ones do:
// trickling an answer a byte or a line at a time, answering every line late, stalling after the
// greeting. Every step ends and is named in its domain's error file, a slow server that answers
// every line still gets its mail, and a stop ends the program within seconds whatever the peers do.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include "core/reports/MailDataFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "platform/files/ProgramFolder.h"
#include "integration/core/reports/ReceivedMail.h"
#include "support/ChildProcess.h"
#include "support/LateDataAnswer.h"
#include "support/LdapAdmin.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/ScheduleFixture.h"
#include "support/ScopedMachineKey.h"
#include "support/SilentPort.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"
#include "support/TricklingPeer.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

wxString W(const std::string& text)
{
    return wxString::FromUTF8(text);
}

bool WaitUntil(const std::function<bool()>& condition, seconds bound)
{
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(milliseconds(200));
    }
    return condition();
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// The parts the peers play.

/// The StartTLS answer (success) to the client's first request, by its message id.
std::string StartTlsAnswer(const std::string& request)
{
    size_t at = 1;
    if (request.size() > 1 && (static_cast<unsigned char>(request[1]) & 0x80))
        at += static_cast<unsigned char>(request[1]) & 0x7F;
    ++at;
    const char id = request.size() > at + 2 && request[at] == 0x02 && request[at + 1] == 0x01 ? request[at + 2] : 1;
    return std::string("\x30\x0c\x02\x01", 4) + id + std::string("\x78\x07\x0a\x01\x00\x04\x00\x04\x00", 9);
}

/// A TLS record header of a record longer than any handshake waits for, and its first bytes.
const std::string kEndlessTlsRecord("\x16\x03\x03\x40\x00\x02\x00\x00", 8);

/// A controller that answers StartTLS and then sends its TLS handshake a byte every gap.
TricklingPeer::Part TricklingHandshake(milliseconds gap)
{
    return [gap](TricklingPeer::Connection& c) {
        const std::string request = c.ReadUntil("");
        if (!request.empty() && c.Send(StartTlsAnswer(request)))
            c.Trickle(kEndlessTlsRecord, gap, true);
    };
}

/// A controller that sends its StartTLS answer a byte every gap, and then its handshake so.
TricklingPeer::Part TricklingStartTlsAnswer(milliseconds gap)
{
    return [gap](TricklingPeer::Connection& c) {
        const std::string request = c.ReadUntil("");
        if (!request.empty())
            c.Trickle(StartTlsAnswer(request) + kEndlessTlsRecord, gap, true);
    };
}

/// How a relay passes the server's bytes on: from the client's nth message on a byte every gap, or
/// each piece the server sent whole but the gap after it came.
enum class Pace
{
    ByteByByte,
    Late
};

/// Counts the client's messages by their framing, never by what one read takes: on a loaded machine
/// a read may hold two. The first is the plain StartTLS request (one BER element); every one after
/// it is a TLS record. Takes the whole messages off the front of what the client sent.
class ClientMessageCount
{
public:
    void Add(const char* pBytes, size_t nBytes)
    {
        m_pending.append(pBytes, nBytes);
        for (size_t nLength; (nLength = WholeMessageLength()) > 0;)
        {
            m_pending.erase(0, nLength);
            ++m_nMessages;
        }
    }
    int Messages() const { return m_nMessages; }

private:
    size_t WholeMessageLength() const { return m_nMessages == 0 ? BerLength() : TlsRecordLength(); }
    size_t BerLength() const
    {
        if (m_pending.size() < 2)
            return 0;
        const auto first = static_cast<unsigned char>(m_pending[1]);
        size_t nHeader = 2, nBody = first;
        if (first & 0x80)
        {
            const size_t nOctets = first & 0x7f;
            if (m_pending.size() < 2 + nOctets)
                return 0;
            nBody = 0;
            for (size_t i = 0; i < nOctets; ++i)
                nBody = nBody << 8 | static_cast<unsigned char>(m_pending[2 + i]);
            nHeader += nOctets;
        }
        return m_pending.size() >= nHeader + nBody ? nHeader + nBody : 0;
    }
    size_t TlsRecordLength() const
    {
        if (m_pending.size() < 5)
            return 0;
        const size_t nBody = static_cast<size_t>(static_cast<unsigned char>(m_pending[3])) << 8 |
                             static_cast<unsigned char>(m_pending[4]);
        return m_pending.size() >= 5 + nBody ? 5 + nBody : 0;
    }

    std::string m_pending;
    int m_nMessages = 0;
};

/// A relay to the server that passes the client's bytes on at once, and the server's as the pace says.
TricklingPeer::Part Relay(const std::string& address, int nPort, Pace pace, int nFromMessage, milliseconds gap)
{
    return [=](TricklingPeer::Connection& c) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(nPort));
        if (server < 0 || inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1 ||
            ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        {
            if (server >= 0)
                ::close(server);
            return;
        }
        ClientMessageCount sent;
        std::string held; // the server's bytes not yet passed on
        std::vector<std::pair<Clock::time_point, size_t>> due; // when the pieces of it go, Late
        auto nextByte = Clock::now();
        for (bool bOpen = true; bOpen;)
        {
            pollfd fds[2] = {{c.Fd(), POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 20) < 0 || c.Ending())
                break;
            char buf[4096];
            for (int i = 0; i < 2 && bOpen; ++i)
            {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0)
                    bOpen = false;
                else if (i == 0)
                {
                    sent.Add(buf, static_cast<size_t>(n));
                    bOpen = ::send(server, buf, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
                }
                else
                {
                    held.append(buf, static_cast<size_t>(n));
                    due.emplace_back(Clock::now() + gap, static_cast<size_t>(n));
                }
            }
            const bool bPaced = sent.Messages() >= nFromMessage;
            if (pace == Pace::Late)
            {
                size_t nDue = 0;
                while (!due.empty() && (!bPaced || Clock::now() >= due.front().first))
                {
                    nDue += due.front().second;
                    due.erase(due.begin());
                }
                if (nDue > 0)
                {
                    bOpen = bOpen && c.Send(held.substr(0, nDue));
                    held.erase(0, nDue);
                }
                continue;
            }
            const bool bTrickling = bPaced;
            if (!held.empty() && (!bTrickling || Clock::now() >= nextByte))
            {
                const size_t n = bTrickling ? 1 : held.size();
                bOpen = bOpen && c.Send(held.substr(0, n));
                held.erase(0, n);
                nextByte = Clock::now() + gap;
            }
        }
        // The client gone, the server answers what it was sent to its end: once the part returns,
        // every request the client sent has been carried out.
        ::shutdown(server, SHUT_WR);
        for (char buf[4096]; !c.Ending();)
        {
            pollfd p{server, POLLIN, 0};
            if (::poll(&p, 1, 20) < 0 || (p.revents != 0 && ::recv(server, buf, sizeof buf, 0) <= 0))
                break;
        }
        ::close(server);
    };
}

/// A mail server whose greeting is a "220-" line every gap, never ended.
TricklingPeer::Part EndlessGreeting(milliseconds gap)
{
    return [gap](TricklingPeer::Connection& c) {
        while (c.Send("220-trickle.test still greeting\r\n") && c.Pause(gap))
        {
        }
    };
}

/// A mail server that greets and then answers EHLO a byte every gap.
TricklingPeer::Part TricklingEhloAnswer(milliseconds gap)
{
    return [gap](TricklingPeer::Connection& c) {
        if (c.Send("220 trickle.test ESMTP\r\n") && !c.ReadUntil("\r\n").empty())
            c.Trickle("250-trickle.test", gap, true);
    };
}

/// A mail server that greets and then says nothing more.
TricklingPeer::Part SilentAfterGreeting()
{
    return [](TricklingPeer::Connection& c) {
        if (c.Send("220 stall.test ESMTP\r\n"))
            while (!c.ReadUntil("\r\n").empty())
            {
            }
    };
}

/// A plain mail server (no STARTTLS) that answers every command, its greeting too, late by the gap;
/// the messages it took go to the list.
TricklingPeer::Part LateButAnswering(milliseconds gap, std::vector<std::string>& taken, std::mutex& mutex)
{
    return [gap, &taken, &mutex](TricklingPeer::Connection& c) {
        if (!c.Pause(gap) || !c.Send("220 late.test ESMTP\r\n"))
            return;
        for (;;)
        {
            const std::string line = c.ReadUntil("\r\n");
            if (line.empty())
                return;
            std::string verb = line.substr(0, 4);
            std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char ch) { return std::toupper(ch); });
            std::string reply = "250 OK\r\n";
            if (verb == "EHLO" || verb == "HELO")
                reply = "250 late.test\r\n";
            else if (verb == "DATA")
            {
                if (!c.Pause(gap) || !c.Send("354 go on\r\n"))
                    return;
                const std::string data = c.ReadUntil("\r\n.\r\n");
                const std::lock_guard<std::mutex> lock(mutex);
                taken.push_back(data);
            }
            else if (verb == "QUIT")
                reply = "221 bye\r\n";
            if (!c.Pause(gap) || !c.Send(reply) || verb == "QUIT")
                return;
        }
    };
}

/// The network waits the cut cases run with: a fifth of the real ones (LDAP: 3 s for a reply,
/// 12 s for a bind; mail: 6 s for a reply, 24 s for a step), or a tenth (mail: 3 s and 12 s).
const char* const kFifthOfTheWaits = "TORVIKQB_NETWORK_WAIT_PERCENT=20";
const char* const kTenthOfTheWaits = "TORVIKQB_NETWORK_WAIT_PERCENT=10";

struct CutCase
{
    const char* name;
    bool bController; ///< the controller misbehaves, else the mail server
    std::function<TricklingPeer::Part()> part;
    /// What the domain's error file says, once, the server's "address:port" put for "{server}".
    std::string expected;
};

class MisbehavingPeersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        TQB_REQUIRE_PEER("TQB_SMTP_STORE");
        ASSERT_TRUE(m_root.IsMade());
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        fs::create_directories(Prog(""));
        fs::copy_file(TQB_SCHEDULER_BINARY, Prog("TorvikQuellbrookSch"));
        fs::copy_file(TQB_MAIL_SENDER_BINARY, Prog("QBK_MailSender"));
        fs::create_directories(m_root.Path("lock"));
        m_store.Clear();
    }
    void TearDown() override
    {
        Stop();
        SetProgramFolder("");
    }

    std::string Prog(const std::string& rest) const { return m_root.Path("prog/" + rest); }

    /// A fresh program folder for the next case.
    void Clean()
    {
        Stop();
        fs::remove_all(Prog("info"));
        fs::remove_all(Prog("TempData"));
        m_store.Clear();
        SetProgramFolder(W(Prog("")));
    }

    /// A domain whose alert (no action, the whole domain) is due since midnight and mails through
    /// the given server.
    void MakeDueDomain(const std::string& name, const DomainAccount& account, const EmailSettings& mail)
    {
        const std::string folder = Prog("info/" + name);
        MakeScheduleDomain(folder, W(name), account, mail);
        fs::create_directories(folder + "/AlertSetting");
        fs::create_directories(folder + "/TemplateSetting");
        WriteAllBytes(folder + "/TemplateSetting/Peer Template",
                      LeBytes("Peer Template\n<COLUMN NAMES><SAMAccountName;AccountType;Mail;>"));
        AlertSettings alert;
        alert.m_strEmailTemplate = "Peer Template";
        alert.m_strHour = "00";
        alert.m_strMinute = "00";
        alert.m_strInactiveDays = "30";
        alert.m_strRecipients = "admin@quellbrook.test";
        alert.m_strActionTemplate = "Do Not Perform any Action";
        alert.m_strSelection = "All";
        ASSERT_TRUE(WriteAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"), alert));
    }
    static DomainAccount RealDomain()
    {
        return {W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")), W(PeerValue("TQB_ADMIN_PASSWORD"))};
    }
    static EmailSettings MailServer(const std::string& host, const std::string& port)
    {
        EmailSettings mail;
        mail.m_strServer = W(host);
        mail.m_strPort = W(port);
        mail.m_bAuthentication = false;
        mail.m_strSender = "scheduler@quellbrook.test";
        return mail;
    }
    static EmailSettings TestMailServer()
    {
        return MailServer(PeerValue("TQB_SMTP_HOST"), PeerValue("TQB_SMTP_PORT_STARTTLS"));
    }

    void Start(const std::vector<std::string>& extra)
    {
        std::vector<std::string> env = ServiceEnvironment(m_root.Path("lock"));
        env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + PeerValue("TQB_CA_CERT"));
        env.push_back("TORVIKQB_PASS_GAP_MS=2000");
        env.insert(env.end(), extra.begin(), extra.end());
        m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
        ASSERT_GT(m_pid, 0);
    }
    /// SIGTERM; the seconds until the program ended (a minute and more: it did not), its status.
    double StopTimed(int& nStatus)
    {
        const auto stop = Clock::now();
        EXPECT_EQ(kill(m_pid, SIGTERM), 0);
        nStatus = WaitForExit(m_pid);
        const double stopSeconds = SecondsSince(stop);
        if (nStatus != -1)
            m_pid = -1;
        return stopSeconds;
    }
    void Stop()
    {
        if (m_pid <= 0)
            return;
        int nStatus = 0;
        (void)StopTimed(nStatus);
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            WaitForExit(m_pid);
            m_pid = -1;
        }
    }
    std::string Errors(const std::string& name) const { return ReadAllBytes(Prog("info/" + name + "/error.txt")); }
    std::string Diagnostics() const { return ReadAllBytes(m_root.Path("scheduler.err")); }
    bool AlertDayMarked(const std::string& name) const
    {
        return ReadAllBytes(Prog("TempData/TQBK Backup/ZMRKAlertlogfile")).find(LeBytes("\n" + name + "\n")) !=
               std::string::npos;
    }
    bool StoreHolds(const std::string& subject) const
    {
        for (const SmtpStoredMessage& message : m_store.Messages())
            if (ReadReceivedMail(message.raw).subject == subject)
                return true;
        return false;
    }

    /// Each case a real scheduler with the waits given, until the step is named and the stop obeyed.
    void RunCutCases(const std::vector<CutCase>& cases, const char* pszWaits);

    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    SmtpStore m_store = SmtpStore::FromPeerEnv();
    pid_t m_pid = -1;
};

std::string DomainControllerAddress()
{
    return PeerValue("TQB_DC1_ADDR").empty() ? "127.0.0.1" : PeerValue("TQB_DC1_ADDR");
}

std::string WithServer(std::string text, const std::string& server)
{
    const size_t at = text.find("{server}");
    if (at != std::string::npos)
        text.replace(at, 8, server);
    return text;
}
}

void MisbehavingPeersTest::RunCutCases(const std::vector<CutCase>& cases, const char* pszWaits)
{
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clean();
        // 127.0.0.1, which the controller's certificate names, for the relay to it.
        TricklingPeer peer(c.bController ? "127.0.0.1" : "127.0.0.61", c.part());
        ASSERT_NE(peer.Port(), 0);
        const std::string name = c.bController ? "ATRICKLE" : "QUELLBROOK";
        if (c.bController)
            MakeDueDomain(name, {W(peer.Server()), RealDomain().m_strUser, RealDomain().m_strPassword},
                          TestMailServer());
        else
            MakeDueDomain(name, RealDomain(), MailServer("127.0.0.61", std::to_string(peer.Port())));
        const std::string expected = WithServer(c.expected, peer.Server());
        Start({pszWaits});

        ASSERT_TRUE(WaitUntil([&] { return peer.Connections() >= 1; }, seconds(60))) << Diagnostics();
        const auto held = Clock::now();
        ASSERT_TRUE(WaitUntil([&] { return Errors(name).find(expected) != std::string::npos; }, seconds(150)))
            << Errors(name) << Diagnostics();
        std::cout << c.name << ": held " << SecondsSince(held) << " s" << std::endl;
        // A mail that failed is the day's failure, written: the day is run. The run goes on after
        // naming the mail, and a stop before its end rightly leaves the day to the next start, so
        // the stop comes once the day is marked.
        if (!c.bController)
        {
            EXPECT_TRUE(WaitUntil([&] { return AlertDayMarked(name); }, seconds(60))) << Errors(name) << Diagnostics();
        }
        int nStatus = 0;
        const double stopSeconds = StopTimed(nStatus);
        std::cout << c.name << ": stopped after " << stopSeconds << " s" << std::endl;
        EXPECT_EQ(nStatus, 0);
        EXPECT_LT(stopSeconds, 10.0);
        EXPECT_EQ(Count(Errors(name), expected), 1u) << Errors(name);
    }
}

// Each controller holds its domain's bind only as long as the bind's limit (12 s here): the bind
// ends, and the domain's error file names the server and why, once. Then a stop ends the scheduler
// within 10 s.
TEST_F(MisbehavingPeersTest, AControllerThatNeverEndsItsAnswerIsCutAndNamedOnce)
{
    RunCutCases(
        {
            {"a controller that answers StartTLS and trickles its handshake a byte every 0.5 s", true,
             [] { return TricklingHandshake(milliseconds(500)); },
             "the server {server} kept sending without ending its answer to the bind for 12 s"},
            // The StartTLS request, the hello, the change of cipher, the client's empty certificate and
            // its Finished come first: the bind is the client's sixth message.
            {"a controller that trickles its answer to the bind a byte every 1 s", true,
             [] { return Relay(DomainControllerAddress(), 389, Pace::ByteByByte, 6, milliseconds(1000)); },
             "the server {server} kept sending without ending its answer to the bind for 12 s"},
        },
        kFifthOfTheWaits);
}

// Each mail server holds the alert mail only as long as its steps' limits (12 s a step here, for
// each of the three ways a mail is tried): the mail fails, and the domain's error file names the
// server and why, once. Then a stop ends the scheduler within 10 s.
TEST_F(MisbehavingPeersTest, AMailServerThatNeverEndsItsAnswerIsCutAndNamedOnce)
{
    RunCutCases(
        {
            {"a mail server that sends a \"220-\" line every 2 s and never ends its greeting", false,
             [] { return EndlessGreeting(milliseconds(2000)); },
             "The SMTP server {server} kept sending without ending its answer to its greeting for 12 s."},
            {"a mail server that trickles its EHLO answer a byte every 1 s", false,
             [] { return TricklingEhloAnswer(milliseconds(1000)); },
             "The SMTP server {server} kept sending without ending its answer to EHLO for 12 s."},
            {"a mail server that greets and then stalls", false, [] { return SilentAfterGreeting(); },
             "The SMTP server {server} did not answer in time."},
        },
        kTenthOfTheWaits);
}

// A mail server that answers every line, its greeting too, 4 s late (under the 6 s it may take for
// one) and offers no STARTTLS: the STARTTLS attempt fails after two answers, and the plain one,
// with waits of its own, takes the mail.
TEST_F(MisbehavingPeersTest, AServerThatAnswersEveryLineLateStillGetsTheMail)
{
    Clean();
    std::vector<std::string> taken;
    std::mutex mutex;
    TricklingPeer peer("127.0.0.62", LateButAnswering(milliseconds(4000), taken, mutex));
    ASSERT_NE(peer.Port(), 0);
    MakeDueDomain("QUELLBROOK", RealDomain(), MailServer("127.0.0.62", std::to_string(peer.Port())));
    Start({kFifthOfTheWaits});
    const auto hasMail = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return !taken.empty();
    };
    ASSERT_TRUE(WaitUntil(hasMail, seconds(180))) << Errors("QUELLBROOK") << Diagnostics();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_NE(taken.front().find("Subject: \"QUELLBROOK\" Inactive Account Notification"), std::string::npos)
            << taken.front();
    }
    ASSERT_TRUE(WaitUntil([&] { return AlertDayMarked("QUELLBROOK"); }, seconds(60)));
    EXPECT_EQ(Errors("QUELLBROOK"), "");
    EXPECT_GE(peer.Connections(), 2); // the STARTTLS attempt and the plain one
}

// With the waits as the service has them, a stop while a peer trickles ends the scheduler within 10 s.
// An alert whose mail the stop kept from going leaves its day unmarked, and the next start sends it.
TEST_F(MisbehavingPeersTest, AStopWhileAPeerTricklesEndsTheSchedulerWithinTenSeconds)
{
    const CutCase cases[] = {
        {"a controller that trickles its handshake a byte every 5 s", true,
         [] { return TricklingHandshake(milliseconds(5000)); }, ""},
        {"a controller that trickles its StartTLS answer a byte every 5 s", true,
         [] { return TricklingStartTlsAnswer(milliseconds(5000)); }, ""},
        {"a mail server that sends a \"220-\" line every 20 s", false,
         [] { return EndlessGreeting(milliseconds(20000)); }, ""},
        {"a mail server that greets and then stalls", false, [] { return SilentAfterGreeting(); }, ""},
    };
    // Where each case's client waits on the peer: the StartTLS answer and the handshake's first
    // byte sent; the answer's first byte; the first greeting line; the client's EHLO read.
    const std::function<bool(const TricklingPeer::Progress&)> waiting[] = {
        [](const TricklingPeer::Progress& done) { return done.m_nSends >= 2; },
        [](const TricklingPeer::Progress& done) { return done.m_nSends >= 1; },
        [](const TricklingPeer::Progress& done) { return done.m_nSends >= 1; },
        [](const TricklingPeer::Progress& done) { return done.m_nHeard >= 1; },
    };
    static_assert(std::size(cases) == std::size(waiting));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const CutCase& c = cases[i];
        SCOPED_TRACE(c.name);
        Clean();
        TricklingPeer peer("127.0.0.63", c.part());
        ASSERT_NE(peer.Port(), 0);
        const std::string name = c.bController ? "ATRICKLE" : "QUELLBROOK";
        if (c.bController)
            MakeDueDomain(name, {W(peer.Server()), "ATRICKLE\\admin", "S3cret!"}, TestMailServer());
        else
            MakeDueDomain(name, RealDomain(), MailServer("127.0.0.63", std::to_string(peer.Port())));
        Start({});
        ASSERT_TRUE(WaitUntil([&] { return waiting[i](peer.Done()); }, seconds(60))) << Diagnostics();
        int nStatus = 0;
        const double stopSeconds = StopTimed(nStatus);
        std::cout << c.name << ": stopped after " << stopSeconds << " s" << std::endl;
        EXPECT_EQ(nStatus, 0);
        EXPECT_LT(stopSeconds, 10.0);
        EXPECT_FALSE(AlertDayMarked(name));
        if (c.bController)
            continue;
        // The next start, with a mail server that answers, sends the day's alert.
        MakeDueDomain(name, RealDomain(), TestMailServer());
        Start({});
        EXPECT_TRUE(WaitUntil([&] { return StoreHolds("\"QUELLBROOK\" Inactive Account Notification"); },
                              seconds(90)))
            << Errors(name) << Diagnostics();
    }
}

// A stop while the mail server scans the alert mail it was sent whole, before its answer: the
// scheduler waits for that answer a few seconds. A mail the server took counts as sent and the day is
// marked, so the next start sends nothing again; one it never answers is the stop's, and the day is
// left to the next start. Either way the stop ends the scheduler within 10 s.
TEST_F(MisbehavingPeersTest, AStopWhileTheServerAnswersTheMailsDataLetsTheMailCount)
{
    const struct
    {
        const char* name;
        const char* reply; ///< empty: none
        bool bSent;
    } cases[] = {{"taken a second after the stop", "250 OK queued\r\n", true}, {"never answered", "", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clean();
        LateDataAnswer server(c.reply);
        TricklingPeer peer("127.0.0.64", server.Part());
        ASSERT_NE(peer.Port(), 0);
        MakeDueDomain("QUELLBROOK", RealDomain(), MailServer("127.0.0.64", std::to_string(peer.Port())));
        Start({});
        ASSERT_TRUE(WaitUntil([&] { return server.Taken() >= 1; }, seconds(90)))
            << Errors("QUELLBROOK") << Diagnostics();
        const auto stop = Clock::now();
        ASSERT_EQ(kill(m_pid, SIGTERM), 0);
        server.m_bLet = true;
        const int nStatus = WaitForExit(m_pid);
        const double stopSeconds = SecondsSince(stop);
        m_pid = -1;
        std::cout << c.name << ": stopped after " << stopSeconds << " s" << std::endl;
        EXPECT_EQ(nStatus, 0);
        EXPECT_LT(stopSeconds, 10.0);
        EXPECT_EQ(server.Taken(), 1u);
        EXPECT_EQ(AlertDayMarked("QUELLBROOK"), c.bSent) << Errors("QUELLBROOK") << Diagnostics();
        if (c.bSent)
            EXPECT_EQ(Errors("QUELLBROOK"), "");
        else
            EXPECT_EQ(Count(Errors("QUELLBROOK"), "was not sent: The mail was cancelled.\r\n"), 1u)
                << Errors("QUELLBROOK");
    }
}

// A controller that answers every request a second late: the stop comes once the engine has
// disabled one of four accounts. The scheduler ends within 10 s, and makes no change after the
// signal but the one it may have sent already.
TEST_F(MisbehavingPeersTest, AStopDuringTheChangesMakesNoneAfterIt)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    Clean();
    TricklingPeer peer("127.0.0.1", Relay(DomainControllerAddress(), 389, Pace::Late, 0, milliseconds(1000)));
    ASSERT_NE(peer.Port(), 0);
    const std::string unit = "OU=TqbStop" + std::to_string(getpid()) + "," + DomainBaseDN();
    LdapAdmin admin(PeerValue("TQB_DC1"));
    ASSERT_TRUE(admin.Add(unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    const SubtreeRemovedAtEnd removed{admin, unit};
    std::vector<std::string> sams, dns;
    for (int i = 0; i < 4; ++i)
    {
        sams.push_back("tqbs" + std::to_string(getpid()) + "x" + std::to_string(i));
        dns.push_back("CN=" + sams.back() + "," + unit);
    }
    std::string strError;
    ASSERT_TRUE(AddUsersUnusedSince2020(admin, unit, sams, strError)) << strError;

    MakeDueDomain("QUELLBROOK", {W(peer.Server()), RealDomain().m_strUser, RealDomain().m_strPassword},
                  TestMailServer());
    const std::string folder = Prog("info/QUELLBROOK");
    fs::create_directories(folder + "/ActionSetting");
    WriteAllBytes(folder + "/ActionSetting/Disable Old",
                  LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n30\n0\nMoveOUs No\nDelAcc No\n"));
    SettingsRead<AlertSettings> read = ReadAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"));
    ASSERT_EQ(read.m_state, SettingsFileState::Ok);
    AlertSettings& alert = read.m_value;
    alert.m_strActionTemplate = "Disable Old";
    alert.m_strSelection = "[SELECTED]";
    alert.m_units = {{"Stop", W(unit)}};
    ASSERT_TRUE(WriteAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"), alert));

    const auto disabled = [&] {
        return std::count_if(dns.begin(), dns.end(), [&](const std::string& dn) {
            return admin.Read(dn, "userAccountControl") == std::vector<std::string>{"546"};
        });
    };
    Start({});
    ASSERT_TRUE(WaitUntil([&] { return disabled() >= 1; }, seconds(120))) << Errors("QUELLBROOK") << Diagnostics();
    const long nAtSignal = disabled();
    int nStatus = 0;
    const double stopSeconds = StopTimed(nStatus);
    std::cout << "disabled at the signal: " << nAtSignal << ", stopped after " << stopSeconds << " s" << std::endl;
    EXPECT_EQ(nStatus, 0);
    EXPECT_LT(stopSeconds, 10.0);
    // Every change the scheduler sent before its end has been answered, and so made.
    ASSERT_TRUE(WaitUntil([&] { return peer.Done().m_nEnded == peer.Connections(); }, seconds(30)));
    EXPECT_LE(disabled(), nAtSignal + 1);
    EXPECT_LT(disabled(), 4);
}

namespace
{
/// nCount journal records of disabled users that a killed pass left open, of accounts the directory
/// no longer holds, written here as the journal holds them.
void PlantJournal(const std::string& journal, int nCount)
{
    std::string records;
    char id[17];
    for (int i = 0; i < nCount; ++i)
    {
        std::snprintf(id, sizeof id, "%016X", i + 1);
        records += std::string("A\t") + id + "\tdisable\t06_01_2026.txt\tgone" + std::to_string(i) +
                   "\tuser\tCN=gone" + std::to_string(i) +
                   ",DC=quellbrook,DC=test\t\tDisable\t06/01/2026,02:00:00\t95\t400\t\t\t\n";
    }
    fs::create_directories(fs::path(journal).parent_path());
    WriteAllBytes(journal, records);
}

/// A stop while the scheduler is busy with something other than one network wait.
struct BusyStopCase
{
    const char* name;
    /// Makes the program folder and its peers; what it starts lives until the case ends.
    std::function<std::shared_ptr<void>()> setUp;
    /// True once the scheduler is at the work the stop is to cut.
    std::function<bool()> busy;
    /// What the files and the peers show after the stop.
    std::function<void()> afterStop;
};
}

// The stop comes while the schedules build their reports, while an alert run settles a large journal
// left by a killed pass, and while the external mail sender ignores it. Each time the scheduler ends
// within 10 s; what the stop cut is left for the next start: the reports not mailed are not counted
// as run, the records not reached stay open, the alert's day stays unmarked.
TEST_F(MisbehavingPeersTest, AStopWhileTheSchedulerIsBusyEndsItWithinTenSeconds)
{
    constexpr int kSchedules = 12;
    const auto reportName = [](int i) { return "Stop report " + std::to_string(i); };
    std::shared_ptr<TricklingPeer> relay;
    std::string journal;
    uintmax_t nPlanted = 0;
    const BusyStopCase cases[] = {
        {"the reports of 12 schedules being built through a controller that answers 1 s late",
         [&]() -> std::shared_ptr<void> {
             relay = std::make_shared<TricklingPeer>(
                 "127.0.0.1", Relay(DomainControllerAddress(), 389, Pace::Late, 0, milliseconds(1000)));
             const std::string folder = Prog("info/QUELLBROOK");
             MakeScheduleDomain(folder, "QUELLBROOK",
                                {W(relay->Server()), RealDomain().m_strUser, RealDomain().m_strPassword},
                                TestMailServer());
             for (int i = 0; i < kSchedules; ++i)
                 WriteSchedule(folder, InactiveSchedule(W(reportName(i)), {"Daily;-;00:00;01/01/2024;-"}));
             return relay;
         },
         // The bind of the schedule pass, then the first report's own.
         [&] { return relay->Connections() >= 2; },
         [&] {
             EXPECT_EQ(Count(Errors("QUELLBROOK"), "was not sent"), 0u) << Errors("QUELLBROOK");
             const std::string ran = ReadAllBytes(Prog("TempData/TQBK Backup/ZMRKSchlogfile"));
             const size_t nRan = Count(ran, LeBytes("Stop report "));
             // A report whose mail went before the signal counts as run; none after it.
             EXPECT_LE(nRan, 1u) << ran;
             EXPECT_EQ(m_store.Messages().size(), nRan);
             // The next start, with the controller answering at once, mails every report once.
             MakeScheduleDomain(Prog("info/QUELLBROOK"), "QUELLBROOK", RealDomain(), TestMailServer());
             Start({});
             EXPECT_TRUE(WaitUntil([&] { return m_store.Messages().size() >= kSchedules; }, seconds(150)))
                 << Errors("QUELLBROOK") << Diagnostics();
             for (int i = 0; i < kSchedules; ++i)
             {
                 size_t nMails = 0;
                 for (const SmtpStoredMessage& message : m_store.Messages())
                     nMails += ReadReceivedMail(message.raw).subject == reportName(i);
                 EXPECT_EQ(nMails, 1u) << reportName(i);
             }
         }},
        {"an alert run settling 300000 records a killed pass left in the journal",
         [&]() -> std::shared_ptr<void> {
             // A silent controller's domain, first in the folder, holds the start-up settle, so
             // that the alert run settles the journal itself.
             auto quiet = std::make_shared<SilentPort>("127.0.0.65");
             MakeScheduleDomain(Prog("info/AQUIET"), "AQUIET", {W(quiet->Server()), "AQUIET\\admin", "S3cret!"},
                                TestMailServer());
             JournalEntry entry;
             entry.m_strDayFile = "12_14_2026.txt";
             entry.m_record = {"quiet", "user", "CN=quiet,DC=aquiet", wxString(), "Disable", "12/14/2026,14:30:00",
                               "Never logon", "6"};
             EXPECT_TRUE(CActionJournal(ActionJournalPath(W(Prog("")), "AQUIET")).Begin(entry));
             MakeDueDomain("QUELLBROOK", RealDomain(), TestMailServer());
             journal = ActionJournalPath(W(Prog("")), "QUELLBROOK").utf8_string();
             PlantJournal(journal, 300000);
             nPlanted = fs::file_size(journal);
             return quiet;
         },
         // Its close lines are being written.
         [&] { return fs::file_size(journal) > nPlanted; },
         [&] {
             EXPECT_GT(OpenJournalEntries(ReadAllBytes(journal)).size(), 0u) << "the rest stays open";
             EXPECT_FALSE(AlertDayMarked("QUELLBROOK"));
             EXPECT_EQ(m_store.Messages().size(), 0u);
             // A record whose read the stop cut stays open, said once; those not reached, without a word.
             EXPECT_LE(Count(Errors("QUELLBROOK"), "cannot be read from the directory now (the scheduler was stopping"),
                       1u)
                 << Errors("QUELLBROOK");
         }},
        {"the alert mail handed to an external sender that ignores the stop",
         [&]() -> std::shared_ptr<void> {
             // Nothing listens there: the scheduler's own transports fail at once.
             MakeDueDomain("QUELLBROOK", RealDomain(), MailServer("127.0.0.66", "1"));
             WriteAllBytes(Prog("QBK_MailSender"), "#!/bin/sh\ntrap '' TERM\n: >\"" + m_root.Path("sender-started") +
                                                       "\"\nexec sleep 120\n");
             fs::permissions(Prog("QBK_MailSender"), fs::perms::owner_all);
             return nullptr;
         },
         [&] { return fs::exists(m_root.Path("sender-started")); },
         [&] {
             EXPECT_FALSE(AlertDayMarked("QUELLBROOK"));
             EXPECT_EQ(Count(Errors("QUELLBROOK"), "was not sent: The mail was cancelled."), 1u)
                 << Errors("QUELLBROOK");
         }},
    };
    for (const BusyStopCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clean();
        fs::remove(m_root.Path("sender-started"));
        fs::copy_file(TQB_MAIL_SENDER_BINARY, Prog("QBK_MailSender"), fs::copy_options::overwrite_existing);
        const std::shared_ptr<void> peers = c.setUp();
        Start({});
        ASSERT_TRUE(WaitUntil(c.busy, seconds(120))) << Errors("QUELLBROOK") << Diagnostics();
        int nStatus = 0;
        const double stopSeconds = StopTimed(nStatus);
        std::cout << c.name << ": stopped after " << stopSeconds << " s" << std::endl;
        EXPECT_EQ(nStatus, 0);
        EXPECT_LT(stopSeconds, 10.0);
        Stop();
        c.afterStop();
        Stop();
    }
}
