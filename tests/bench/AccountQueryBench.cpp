// Times the whole domain account query (first search and the last-logon pass over both
// controllers) against ldapsearch fetching the same 11 attributes from both controllers over
// StartTLS with paging, and prints the query's peak memory growth per account.
// Run by account-query-bench.sh inside the peers' namespace, with peers.env in the environment.
// Usage: tqb_query_bench
#include "TorvikQuellbrook/directory/AccountQuery.h"

#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// One ldapsearch of every account with the query's attributes; the password goes through a
// private file, never the command line.
double TimeLdapSearch(const std::string& host, const std::string& passwordFile)
{
    std::string command = "ldapsearch -ZZ -LLL -o ldif-wrap=no -x -H ldap://" + host + " -D '" +
                          Env("TQB_ADMIN_UPN") + "' -y '" + passwordFile + "' -b '" + Env("TQB_DOMAIN_BASE_DN") +
                          "' -E pr=1000/noprompt '" + kAccountFilter + "'";
    for (const wxString& a : AccountSearchAttributes(AccountQueryProgram::Main))
        command += " " + a.utf8_string();
    command += " >/dev/null";
    const auto started = Clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "ldapsearch on %s failed\n", host.c_str());
    return Seconds(started);
}
}

int main()
{
    if (Env("TQB_ADMIN_PASSWORD").empty())
    {
        std::fprintf(stderr, "peers.env is not in the environment\n");
        return 2;
    }
    char passwordFile[] = "/tmp/tqb-bench-XXXXXX";
    const int fd = mkstemp(passwordFile);
    const std::string password = Env("TQB_ADMIN_PASSWORD");
    if (fd < 0 || write(fd, password.data(), password.size()) != static_cast<ssize_t>(password.size()))
        return 2;
    close(fd);

    const long rssBefore = MaxRssKb();
    const size_t heapBefore = mallinfo2().uordblks;
    size_t heldBytes = 0;
    double dQuery = 0;
    size_t nAccounts = 0;
    std::vector<wxString> unavailable;
    const auto started = Clock::now();
    {
        AccountQueryContext context;
        const bool bOk = CollectDomainAccounts(
            context, unavailable, wxString::FromUTF8(Env("TQB_DOMAIN_DNS")),
            {wxString::FromUTF8(Env("TQB_DC1")), wxString::FromUTF8(Env("TQB_ADMIN_USER")), wxString::FromUTF8(password)});
        dQuery = Seconds(started);
        nAccounts = context.m_accounts.size();
        heldBytes = mallinfo2().uordblks - heapBefore;
        // Each pass step again, to show where the time goes.
        for (const char* host : {"TQB_DC1", "TQB_DC2"})
        {
            const auto stepStarted = Clock::now();
            QueryLastLogonOnDC(context, wxString::FromUTF8(Env("TQB_ADMIN_USER")), wxString::FromUTF8(password),
                               wxString::FromUTF8(Env(host)));
            std::printf("last-logon step on %s alone %.2f s\n", Env(host).c_str(), Seconds(stepStarted));
        }
        if (!bOk || !unavailable.empty())
            std::fprintf(stderr, "query failed (%d) or controllers unavailable (%zu)\n", bOk, unavailable.size());
    }
    const long rssGrowth = MaxRssKb() - rssBefore;

    const double dDc1 = TimeLdapSearch(Env("TQB_DC1"), passwordFile);
    const double dDc2 = TimeLdapSearch(Env("TQB_DC2"), passwordFile);
    unlink(passwordFile);

    std::printf("accounts %zu\nquery %.2f s\nldapsearch DC1 %.2f s + DC2 %.2f s = %.2f s\nratio %.2f\n"
                "peak memory growth %ld KB (%.0f bytes per account), records held %.0f bytes per account\n",
                nAccounts, dQuery, dDc1, dDc2, dDc1 + dDc2, dQuery / (dDc1 + dDc2), rssGrowth,
                nAccounts ? rssGrowth * 1024.0 / nAccounts : 0.0, nAccounts ? double(heldBytes) / nAccounts : 0.0);
    return 0;
}
