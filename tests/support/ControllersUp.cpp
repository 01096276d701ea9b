#include "support/ControllersUp.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "support/PeerEnv.h"

bool ControllerRuns(const std::string& strDir)
{
    std::ifstream pidFile(strDir + "/run/samba.pid");
    long nPid = 0;
    if (!(pidFile >> nPid) || nPid <= 0)
        return false;
    // The state follows the command name, which may itself hold spaces and parentheses.
    std::ifstream statFile("/proc/" + std::to_string(nPid) + "/stat");
    std::string strStat;
    if (!std::getline(statFile, strStat))
        return false;
    const size_t nEnd = strStat.rfind(')');
    if (nEnd == std::string::npos || nEnd + 2 >= strStat.size())
        return false;
    const char cState = strStat[nEnd + 2];
    return cState != 'T' && cState != 't' && cState != 'Z' && cState != 'X';
}

void ControllersUpEnvironment::SetUp()
{
    const std::string strCtl = PeerValue("TQB_SAMBA_CTL");
    const std::string strPeers = PeerValue("TQB_PEER_DIR");
    if (strCtl.empty() || strPeers.empty())
        return;
    // A folder where no domain was ever set up has no controller to bring back.
    struct stat conf {};
    if (::stat((strPeers + "/dc2/etc/smb.conf").c_str(), &conf) != 0)
        return;
    // The read-only controller's folder is there only while a test has it joined: one left behind
    // would be a third controller for every later test.
    struct stat rodc {};
    const bool bRodcLeft = ::stat((strPeers + "/rodc").c_str(), &rodc) == 0;
    if (ControllerRuns(strPeers + "/dc1") && ControllerRuns(strPeers + "/dc2") && !bRodcLeft)
        return;
    const int nRc = std::system(("\"" + strCtl + "\" ensure-up").c_str());
    ASSERT_EQ(nRc, 0) << "a controller an earlier test left down could not be brought back";
}
