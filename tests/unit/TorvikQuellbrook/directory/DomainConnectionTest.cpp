/*
 * Checks how a domain's connection values are read from its settings file, which names may serve
 * as its folder, and how a bind with them fails. The file tests write a settings file through
 * DomainFolder, which points the program-wide domain folder setting at a temporary folder, and
 * read it back with ReadDomainSettings. The bind test aims TestDomainBind at a Listener on the
 * loopback address, so that an attempt to connect would be noticed. No test needs a directory
 * server.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/directory/PasswordCodec.h"
#include "TorvikQuellbrook/shell/DomainFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
/// A TCP listener on a free loopback port that can tell whether anyone connected.
class Listener
{
public:
    // The port in the address stays 0, so the system picks a free one and getsockname reads it
    // back. If a step fails Port() stays 0, which the test has to check before it uses the
    // listener.
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(m_fd, 4) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_nPort = ntohs(addr.sin_port);
    }
    ~Listener() { close(m_fd); }
    int Port() const { return m_nPort; }
    bool SomeoneConnected() const
    {
        // Nothing accepts here: a connection waiting in the queue already makes the listening
        // socket readable. The 200 ms leave room for one that is still arriving.
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, 200) > 0;
    }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

/// A domain folder under "info/" of a program folder of the test's own, which the domain
/// folders are found in while the object lives.
class DomainFolder
{
public:
    explicit DomainFolder(const wxString& name)
    {
        SetDomainProgramFolder(m_root.Path(""));
        m_folder = m_root.Path("info/" + name.ToStdString());
        std::filesystem::create_directories(m_folder + "/AdsSetting");
    }
    // The setting outlives the object, so it is emptied here. This body runs before m_root is
    // destroyed, so the setting does not point at a folder that is gone.
    ~DomainFolder() { SetDomainProgramFolder(""); }
    std::string SettingFile() const { return m_folder + "/AdsSetting/AdsSettingFile"; }

private:
    TempFolder m_root;
    std::string m_folder;
};

// The process id keeps test programs that run side by side from using the same domain name.
wxString UniqueDomain()
{
    return wxString::Format("TQBUNIT%d", static_cast<int>(getpid()));
}
}

TEST(DomainConnection, BindErrorTextTellsRefusedCredentialsFromEverythingElse)
{
    // One code has a text of its own; the six below share the general one, 0x80070005 among them.
    EXPECT_EQ(BindErrorText(static_cast<HRESULT>(0x8007052E)), " Invalid credential !");
    for (DWORD hr : {0x8007203Au, 0x80072030u, 0x80070775u, 0x80005000u, 0x80004005u, 0x80070005u})
        EXPECT_EQ(BindErrorText(static_cast<HRESULT>(hr)), " Domain either does not exist or could not be contacted !")
            << std::hex << hr;
}

TEST(DomainConnection, EmptyConnectionValuesFailAtOnceWithNothingSent)
{
    Listener listener;
    ASSERT_NE(listener.Port(), 0);
    const wxString server = wxString::Format("127.0.0.1:%d", listener.Port());
    // An empty server is reported before an empty user or password: the last case lacks all three
    // and gets the domain text.
    struct
    {
        wxString server, user, password;
        const char* text;
    } cases[] = {
        {"", "QUELLBROOK\\Administrator", "pw", " Domain either does not exist or could not be contacted !"},
        {server, "", "pw", " Invalid credential !"},
        {server, "QUELLBROOK\\Administrator", "", " Invalid credential !"},
        {"", "", "", " Domain either does not exist or could not be contacted !"},
    };
    for (const auto& c : cases)
    {
        wxString error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(TestDomainBind("QUELLBROOK", c.user, c.password, c.server, error));
        // The bound tells a refusal made up front from an attempt that waits on the network.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(error, c.text) << c.server << " / " << c.user;
    }
    // Asked once after all cases, as a connection made by an earlier one would still be waiting in
    // the queue.
    EXPECT_FALSE(listener.SomeoneConnected());
}

TEST(DomainConnection, NetBIOSNamesUnsafeAsFolderNamesAreRecognised)
{
    // The longest good name has 15 characters, the first bad one of letters alone has 16. A dot is
    // allowed inside a name, but not as the whole name.
    for (const char* good : {"QUELLBROOK", "A", "SALES-2", "ABCDEFGHIJKLMNO", "my.domain"})
        EXPECT_TRUE(IsSafeDomainFolderName(good)) << good;
    for (const char* bad : {"", ".", "..", "ABCDEFGHIJKLMNOP", "A/B", "A\\B", "A:B", "A*", "A?", "A\"B", "A<B", "A>B",
                            "A|B", "A`B"})
        EXPECT_FALSE(IsSafeDomainFolderName(bad)) << bad;
}

TEST(DomainConnection, ConnectionFileIsReadByPositionWithThePasswordDecoded)
{
    TempFolder keyFolder;
    // The key has to be in place before ScrambleText runs and until the file is read. It is
    // declared after keyFolder and so goes before the folder does.
    ScopedMachineKey key(keyFolder.Path("machine.key"));
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    ASSERT_TRUE(WriteSettingsFile(folder.SettingFile(),
                                  {"QUELLBROOK", "QUELLBROOK\\Administrator", ScrambleText("Quell-Test-2026!"),
                                   "dc1.quellbrook.test"},
                                  false));
    wxString d, u, p, s;
    ASSERT_TRUE(ReadDomainSettings(domain, d, u, p, s));
    EXPECT_EQ(d, "QUELLBROOK");
    EXPECT_EQ(u, "QUELLBROOK\\Administrator");
    EXPECT_EQ(p, "Quell-Test-2026!");
    EXPECT_EQ(s, "dc1.quellbrook.test");
}

TEST(DomainConnection, ThreeLineConnectionFileGivesAnEmptyServer)
{
    const wxString domain = UniqueDomain();
    DomainFolder folder(domain);
    // An older file: the password in the scrambled form ("abc").
    ASSERT_TRUE(WriteSettingsFile(folder.SettingFile(), {"QUELLBROOK", "admin@quellbrook.test", "tuv"}, true));
    // The server starts as "before" to show that a missing fourth line empties it rather than
    // leaving it alone.
    wxString d, u, p, s = "before";
    ASSERT_TRUE(ReadDomainSettings(domain, d, u, p, s));
    EXPECT_EQ(u, "admin@quellbrook.test");
    EXPECT_EQ(p, "abc");
    EXPECT_EQ(s, "");
}

TEST(DomainConnection, MissingConnectionFileLeavesTheValuesAsGiven)
{
    // Four different letters, so that one check on the joined text finds a value that was changed,
    // emptied or swapped.
    wxString d = "d", u = "u", p = "p", s = "s";
    EXPECT_FALSE(ReadDomainSettings("TQB-NO-SUCH-DOMAIN", d, u, p, s));
    EXPECT_EQ(d + u + p + s, "dups");
}
