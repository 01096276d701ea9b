// A test program that stops or freezes DC2 and then dies before its teardown, and the test program
// after it: that one starts with both controllers running again.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/directory/AccountQuery.h"
#include "support/ControllersUp.h"
#include "support/PeerEnv.h"
#include "support/TempFolder.h"
#include "support/WithoutDc2.h"

namespace
{
std::string Dc2Folder()
{
    return PeerValue("TQB_PEER_DIR") + "/dc2";
}

/// Runs one test of this program in a process of its own; its exit status, its output in strLog.
int RunOwnTest(const std::string& strTest, const std::string& strLog)
{
    const std::string strSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string strCommand = "\"" + strSelf + "\" --gtest_also_run_disabled_tests --gtest_filter=ControllersUp." +
                                   strTest + " >\"" + strLog + "\" 2>&1";
    const int nStatus = std::system(strCommand.c_str());
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
}

std::string ReadAll(const std::string& strPath)
{
    std::ifstream file(strPath);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Dc2AnswersLdap()
{
    return std::system(("ldapsearch -x -H ldap://" + PeerValue("TQB_DC2_ADDR") +
                        " -o nettimeout=5 -s base -b '' -LLL dnsHostName >/dev/null 2>&1")
                           .c_str()) == 0;
}
}

// What the processes started below run: a crash right after DC2 went away, and a test that only
// looks at the controllers.
TEST(ControllersUp, DISABLED_StopsDc2ThenDies)
{
    ASSERT_EQ(RunSambaCtl("stop-dc2"), 0);
    ::raise(SIGKILL);
}

TEST(ControllersUp, DISABLED_FreezesDc2ThenDies)
{
    ASSERT_EQ(RunSambaCtl("pause-dc2"), 0);
    ::raise(SIGKILL);
}

TEST(ControllersUp, DISABLED_JoinsAReadOnlyControllerThenDies)
{
    ASSERT_EQ(RunSambaCtl("join-rodc"), 0);
    ::raise(SIGKILL);
}

TEST(ControllersUp, DISABLED_FindsTwoControllersListed)
{
    std::vector<wxString> names, hosts;
    ASSERT_EQ(GetDomainControllers(wxString::FromUTF8(PeerValue("TQB_DC1")), wxString::FromUTF8(PeerValue("TQB_ADMIN_USER")),
                                   wxString::FromUTF8(PeerValue("TQB_ADMIN_PASSWORD")), names, hosts),
              S_OK);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<wxString>{"DC1", "DC2"}));
}

TEST(ControllersUp, DISABLED_FindsBothControllersRunning)
{
    EXPECT_TRUE(ControllerRuns(PeerValue("TQB_PEER_DIR") + "/dc1"));
    EXPECT_TRUE(ControllerRuns(Dc2Folder()));
}

TEST(ControllersUp, AControllerATestLeftDownWhenItDiedIsBackForTheNextTestProgram)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    TQB_REQUIRE_PEER("TQB_DC2_ADDR");
    // Whatever this test comes to, it leaves DC2 running.
    struct BringBack
    {
        ~BringBack() { RunSambaCtl("ensure-up"); }
    } bringBack;
    TempFolder temp;
    const struct
    {
        const char* test;
        const char* left;
        const char* logged; // by the next program's check
    } cases[] = {
        {"DISABLED_StopsDc2ThenDies", "stopped", "[peers] dc2 was down, left so by an earlier test: starting it again"},
        {"DISABLED_FreezesDc2ThenDies", "frozen", "[peers] dc2 was frozen, left so by an earlier test: thawing it"},
    };
    for (const auto& c : cases)
    {
        const std::string strDied = temp.Path("died.log");
        EXPECT_EQ(RunOwnTest(c.test, strDied), 128 + SIGKILL) << ReadAll(strDied);
        EXPECT_FALSE(ControllerRuns(Dc2Folder())) << "the test that died left DC2 " << c.left;

        const std::string strNext = temp.Path("next.log");
        EXPECT_EQ(RunOwnTest("DISABLED_FindsBothControllersRunning", strNext), 0) << ReadAll(strNext);
        EXPECT_NE(ReadAll(strNext).find(c.logged), std::string::npos) << ReadAll(strNext);
        EXPECT_TRUE(Dc2AnswersLdap()) << "after DC2 was left " << c.left;
    }
}

TEST(ControllersUp, AReadOnlyControllerATestLeftJoinedWhenItDiedIsRemovedForTheNextTestProgram)
{
    TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
    TQB_REQUIRE_PEER("TQB_RODC");
    // Whatever this test comes to, it leaves the domain with its two controllers.
    struct Remove
    {
        ~Remove() { RunSambaCtl("remove-rodc"); }
    } remove;
    TempFolder temp;
    const std::string strRodc = PeerValue("TQB_PEER_DIR") + "/rodc";
    const std::string strDied = temp.Path("died.log");
    EXPECT_EQ(RunOwnTest("DISABLED_JoinsAReadOnlyControllerThenDies", strDied), 128 + SIGKILL) << ReadAll(strDied);
    EXPECT_TRUE(ControllerRuns(strRodc)) << ReadAll(strDied);

    const std::string strNext = temp.Path("next.log");
    EXPECT_EQ(RunOwnTest("DISABLED_FindsTwoControllersListed", strNext), 0) << ReadAll(strNext);
    EXPECT_NE(ReadAll(strNext).find(
                  "[peers] a read-only controller was left in the domain by an earlier test: removing it"),
              std::string::npos)
        << ReadAll(strNext);
    EXPECT_FALSE(std::filesystem::exists(strRodc));
}
