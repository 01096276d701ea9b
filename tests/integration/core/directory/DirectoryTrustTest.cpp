#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PeerEnv.h"
#include "support/TempFolder.h"

// The trust a bind goes under is the administrator's: the system's settings, LDAPCONF and the
// LDAP* environment, and a user's rc file only in a home folder of their own that nobody else may
// write. An rc file in the folder a program is started from adds nothing. libldap reads its settings
// once a process, so every bind here is a process of its own, started from a folder holding an
// ldaprc.

namespace
{
// What a file in the test names.
enum class Names
{
    Nothing,
    TestCa,      ///< TLS_CACERT: the CA that issued the controllers' certificates
    OtherCa,     ///< TLS_CACERT: a CA that issued nothing the test binds to
    TestCaFolder, ///< TLS_CACERTDIR: a folder holding the test CA
    /// Relative names of the test CA and of a folder holding it, as the working folder holds them.
    RelativeWorkingFolderCa,
    RelativeWorkingFolderCaFolder,
    TestCaRelativeToRoot ///< TLS_CACERT: the test CA's path without its leading "/"
};

enum class Home
{
    Own,        ///< owned by the user running the bind, 0700
    GroupOpen,  ///< the user's, but the group may write it
    OthersOpen, ///< the user's, but anyone may write it (sticky, as /tmp)
    Foreign     ///< another user's, 0755
};

struct TrustCase
{
    const char* m_pszName;
    Names m_workingFolderRc; ///< the ldaprc in the folder the bind starts in
    Home m_home;
    Names m_homeRc;          ///< the .ldaprc in the home folder
    Names m_environment;     ///< LDAPTLS_CACERT
    Names m_ldapConf;        ///< the file LDAPCONF names
    bool m_bBinds;
    /// What the bind gives when it does not bind: the server's certificate refused reads as a server
    /// that cannot be reached; a CA file that is not there is a local error before anything is sent.
    const char* m_pszNotBound = "8007203a\n";
};

void PrintTo(const TrustCase& c, std::ostream* os)
{
    *os << c.m_pszName;
}

constexpr uid_t kNobody = 65534;

class DirectoryTrust : public ::testing::TestWithParam<TrustCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder();
        // A CA of its own that signed none of the controllers' certificates.
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Not the test CA'"
                                    " -keyout '" + s_folder->Path("other.key") + "' -out '" +
                                    s_folder->Path("other.crt") + "' 2>/dev/null";
        s_bOtherCaMade = std::system(command.c_str()) == 0;
        mkdir(s_folder->Path("cadir").c_str(), 0755);
        WriteAllBytes(s_folder->Path("cadir/test-ca.pem"), ReadAllBytes(PeerValue("LDAPTLS_CACERT")));
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    /// The file or folder a setting names.
    static std::string Value(Names names)
    {
        switch (names)
        {
        case Names::TestCa: return PeerValue("LDAPTLS_CACERT");
        case Names::OtherCa: return s_folder->Path("other.crt");
        case Names::TestCaFolder: return s_folder->Path("cadir");
        case Names::RelativeWorkingFolderCa: return "test-ca.crt";
        case Names::RelativeWorkingFolderCaFolder: return "cadir";
        case Names::TestCaRelativeToRoot: return PeerValue("LDAPTLS_CACERT").substr(1);
        case Names::Nothing: break;
        }
        return "";
    }

    static std::string Setting(Names names)
    {
        if (names == Names::Nothing)
            return "";
        const bool bFolder = names == Names::TestCaFolder || names == Names::RelativeWorkingFolderCaFolder;
        return (bFolder ? "TLS_CACERTDIR " : "TLS_CACERT ") + Value(names) + "\n";
    }

    static TempFolder* s_folder;
    static bool s_bOtherCaMade;
};

TempFolder* DirectoryTrust::s_folder = nullptr;
bool DirectoryTrust::s_bOtherCaMade = false;

/// Starts the probe in strFolder with env, waits for it; its exit status, what it printed in strOut.
int RunProbe(const std::string& strFolder, const std::vector<std::string>& env, const std::string& strOutPath,
             std::string& strOut)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, strFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, strOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string program = TQB_BIND_PROBE_BINARY;
    const std::string server = PeerValue("TQB_DC1");
    const std::string user = PeerValue("TQB_ADMIN_USER");
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(server.c_str()),
                    const_cast<char*>(user.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    const int status = WaitForExit(pid);
    strOut = ReadAllBytes(strOutPath);
    return status;
}
}

TEST_P(DirectoryTrust, BindTrustsTheConfiguredCaOnly)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    TQB_REQUIRE_PEER("LDAPTLS_CACERT");
    ASSERT_TRUE(s_folder->IsMade());
    ASSERT_TRUE(s_bOtherCaMade);
    const TrustCase& c = GetParam();

    TempFolder workingFolder, home, out;
    ASSERT_TRUE(workingFolder.IsMade() && home.IsMade() && out.IsMade());
    WriteAllBytes(workingFolder.Path("ldaprc"), Setting(c.m_workingFolderRc));
    // What a relative name would find if it were read against the folder the bind starts in.
    WriteAllBytes(workingFolder.Path("test-ca.crt"), ReadAllBytes(PeerValue("LDAPTLS_CACERT")));
    ASSERT_EQ(mkdir(workingFolder.Path("cadir").c_str(), 0755), 0);
    WriteAllBytes(workingFolder.Path("cadir/test-ca.pem"), ReadAllBytes(PeerValue("LDAPTLS_CACERT")));
    WriteAllBytes(home.Path(".ldaprc"), Setting(c.m_homeRc));
    WriteAllBytes(out.Path("ldap.conf"), Setting(c.m_ldapConf));
    std::string homePath = home.Path("");
    homePath.pop_back(); // the trailing slash
    switch (c.m_home)
    {
    case Home::Own: ASSERT_EQ(chmod(homePath.c_str(), 0700), 0); break;
    case Home::GroupOpen: ASSERT_EQ(chmod(homePath.c_str(), 0770), 0); break;
    case Home::OthersOpen: ASSERT_EQ(chmod(homePath.c_str(), 01777), 0); break;
    case Home::Foreign:
        ASSERT_EQ(geteuid(), 0u) << "a home folder of another user needs root to make";
        ASSERT_EQ(chown(homePath.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chmod(homePath.c_str(), 0755), 0);
        break;
    }

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("LDAP", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + homePath);
    env.push_back("TQB_PROBE_PASSWORD=" + PeerValue("TQB_ADMIN_PASSWORD"));
    if (c.m_environment != Names::Nothing)
        env.push_back("LDAPTLS_CACERT=" + Value(c.m_environment));
    if (c.m_ldapConf != Names::Nothing)
        env.push_back("LDAPCONF=" + out.Path("ldap.conf"));

    std::string printed;
    const int status = RunProbe(workingFolder.Path(""), env, out.Path("probe.out"), printed);
    if (c.m_bBinds)
    {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(printed, "00000000\n");
    }
    else
    {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(printed, c.m_pszNotBound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkingFolderAndHome, DirectoryTrust,
    ::testing::Values(
        TrustCase{"EnvironmentStandsOverTheWorkingFolder", Names::OtherCa, Home::Own, Names::Nothing, Names::TestCa,
                  Names::Nothing, true},
        TrustCase{"LdapConfStandsOverTheWorkingFolder", Names::OtherCa, Home::Own, Names::Nothing, Names::Nothing,
                  Names::TestCa, true},
        TrustCase{"WorkingFolderCaAddsNoTrust", Names::TestCa, Home::Own, Names::Nothing, Names::Nothing,
                  Names::Nothing, false},
        TrustCase{"WorkingFolderCaFolderAddsNoTrust", Names::TestCaFolder, Home::Own, Names::Nothing, Names::OtherCa,
                  Names::Nothing, false},
        TrustCase{"OwnClosedHomeStandsOverTheWorkingFolder", Names::OtherCa, Home::Own, Names::TestCa,
                  Names::Nothing, Names::Nothing, true},
        TrustCase{"HomeTheGroupMayWriteIsIgnored", Names::Nothing, Home::GroupOpen, Names::TestCa, Names::Nothing,
                  Names::Nothing, false},
        TrustCase{"HomeAnyoneMayWriteIsIgnored", Names::Nothing, Home::OthersOpen, Names::TestCa, Names::Nothing,
                  Names::Nothing, false},
        TrustCase{"HomeOfAnotherUserIsIgnored", Names::Nothing, Home::Foreign, Names::TestCa, Names::Nothing,
                  Names::Nothing, false},
        // A relative TLS file name is read against "/", whichever setting gave it.
        TrustCase{"RelativeCaOfTheEnvironmentIsNoFileOfTheWorkingFolder", Names::Nothing, Home::Own, Names::Nothing,
                  Names::RelativeWorkingFolderCa, Names::Nothing, false, "8007203b\n"},
        TrustCase{"RelativeCaOfLdapConfIsNoFileOfTheWorkingFolder", Names::Nothing, Home::Own, Names::Nothing,
                  Names::Nothing, Names::RelativeWorkingFolderCa, false, "8007203b\n"},
        TrustCase{"RelativeCaFolderOfLdapConfIsNoFolderOfTheWorkingFolder", Names::Nothing, Home::Own,
                  Names::Nothing, Names::Nothing, Names::RelativeWorkingFolderCaFolder, false},
        TrustCase{"RelativeCaOfTheOwnHomeRcIsNoFileOfTheWorkingFolder", Names::Nothing, Home::Own,
                  Names::RelativeWorkingFolderCa, Names::Nothing, Names::Nothing, false, "8007203b\n"},
        TrustCase{"RelativeCaOfTheEnvironmentIsReadAgainstTheRoot", Names::Nothing, Home::Own, Names::Nothing,
                  Names::TestCaRelativeToRoot, Names::Nothing, true}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.m_pszName); });
