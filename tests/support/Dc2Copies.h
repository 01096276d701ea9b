#pragma once
// A test's own entries on both controllers as replication would leave them. DC2 of the test domain
// does not replicate, so what a test makes on DC1 is on DC1 alone: copied to DC2 with its
// objectGUID and objectSid, a change made on DC1 afterwards (a move) is one that has not reached
// DC2 yet. Each controller keeps its own lastLogon, which is set on each apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "support/LdapAdmin.h"
#include "support/PeerEnv.h"

namespace dc2copies
{
inline int SambaCtl(const std::string& arguments)
{
    return std::system(("\"" + PeerValue("TQB_SAMBA_CTL") + "\" " + arguments).c_str());
}

/// Copies DC1's entries (parents first) to DC2 with their GUIDs; true when all were added.
inline bool CopyToDc2(const std::vector<std::string>& dns)
{
    std::string command = "copy-to-dc2";
    for (const std::string& dn : dns)
        command += " '" + dn + "'";
    return !dns.empty() && SambaCtl(command) == 0;
}

/// lastLogon ticks (100 ns since 1601) of the instant nDays after now.
inline std::int64_t TicksDaysFromNow(double dDays)
{
    const std::int64_t nSeconds = static_cast<std::int64_t>(std::time(nullptr)) +
                                  static_cast<std::int64_t>(dDays * 86400) + 11644473600LL;
    return nSeconds * 10000000LL;
}

/// Sets lastLogon of each entry on one controller ("dc1" or "dc2"); true when it was written.
inline bool SetLastLogons(const std::string& controller,
                          const std::vector<std::pair<std::string, std::int64_t>>& logons)
{
    const std::string path = ::testing::TempDir() + "tqb-lastlogon-" + controller + "-" + std::to_string(getpid()) +
                             ".ldif";
    {
        std::ofstream ldif(path);
        for (const auto& [dn, ticks] : logons)
            ldif << "dn: " << dn << "\nchangetype: modify\nreplace: lastLogon\nlastLogon: " << ticks << "\n\n";
    }
    const bool bSet = SambaCtl("modify-on-" + controller + " '" + path + "'") == 0;
    std::remove(path.c_str());
    return bSet;
}
} // namespace dc2copies

/// DC1's entries (parents first) copied to DC2; the tree of the first is taken off DC2 again when
/// this goes, whatever the test came to.
class Dc2Copies
{
public:
    explicit Dc2Copies(std::vector<std::string> dns) : m_dns(std::move(dns)), m_bMade(dc2copies::CopyToDc2(m_dns)) {}
    ~Dc2Copies()
    {
        if (m_dns.empty())
            return;
        LdapAdmin dc2(PeerValue("TQB_DC2"));
        if (dc2.Exists(m_dns.front()))
        {
            EXPECT_TRUE(dc2.DeleteTree(m_dns.front())) << m_dns.front() << ": " << dc2.LastError();
        }
    }
    Dc2Copies(const Dc2Copies&) = delete;
    Dc2Copies& operator=(const Dc2Copies&) = delete;

    bool Made() const { return m_bMade; }

private:
    std::vector<std::string> m_dns;
    bool m_bMade = false;
};
