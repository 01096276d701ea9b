// Times the whole domain account query (first search and the last-logon pass over every
// controller) against ldapsearch fetching the same 11 attributes from the controllers over
// StartTLS with paging: one after the other (the sequential pair) and all at once (the parallel
// pair), and the query of one unit of 13 accounts against the pair over that unit; prints the
// ratios as "ratio NAME X" lines, NAME ending in the benchmark's account count. Prints the
// query's peak memory growth per account. Each measurement runs
// TQB_BENCH_ROUNDS times (default 3); the best and the spread are printed.
// Run by account-query-bench.sh inside the peers' namespace, with peers.env in the environment.
// Exits 1 when a query or an ldapsearch failed, as its figures then mean nothing.
// Usage: tqb_query_bench
#include "core/directory/AccountQuery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <thread>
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

// One ldapsearch of every account below the base (the domain by default) with the query's
// attributes; the password goes through a private file, never the command line. False when it failed.
bool LdapSearch(const std::string& host, const std::string& passwordFile, const std::string& base = std::string(),
                const char* scope = "sub")
{
    std::string command = "ldapsearch -ZZ -LLL -o ldif-wrap=no -x -H ldap://" + host + " -D '" +
                          Env("TQB_ADMIN_UPN") + "' -y '" + passwordFile + "' -b '" +
                          (base.empty() ? Env("TQB_DOMAIN_BASE_DN") : base) + "' -s " + scope +
                          " -E pr=1000/noprompt '" + kAccountFilter + "'";
    for (const wxString& a : AccountSearchAttributes(AccountQueryProgram::Main))
        command += " " + a.utf8_string();
    command += " >/dev/null";
    if (std::system(command.c_str()) == 0)
        return true;
    std::fprintf(stderr, "ldapsearch on %s failed\n", host.c_str());
    return false;
}

double Sequential(const std::vector<std::string>& hosts, const std::string& passwordFile, bool& bFailed)
{
    const auto started = Clock::now();
    for (const std::string& host : hosts)
        bFailed = !LdapSearch(host, passwordFile) || bFailed;
    return Seconds(started);
}

double Parallel(const std::vector<std::string>& hosts, const std::string& passwordFile, bool& bFailed,
                const std::string& base = std::string(), const char* scope = "sub")
{
    const auto started = Clock::now();
    std::vector<std::thread> searches;
    // One flag per search: the threads write apart.
    std::vector<char> failed(hosts.size(), 0);
    for (size_t i = 0; i < hosts.size(); ++i)
        searches.emplace_back([&, i] { failed[i] = !LdapSearch(hosts[i], passwordFile, base, scope); });
    for (std::thread& search : searches)
        search.join();
    bFailed = std::find(failed.begin(), failed.end(), 1) != failed.end() || bFailed;
    return Seconds(started);
}

struct Figures
{
    std::vector<double> values;

    double Best() const { return *std::min_element(values.begin(), values.end()); }
    double Spread() const { return *std::max_element(values.begin(), values.end()) - Best(); }
};

// The accounts directly under the unit, through DC1 as the administrator.
bool QueryUnit(const std::string& unit, const std::string& password, AccountQueryContext& context,
               std::vector<wxString>& unavailable)
{
    context.m_bSubtree = 0;
    return CollectOUAccounts(context, unavailable, {wxString::FromUTF8(unit.c_str())},
                             wxString::FromUTF8(Env("TQB_DOMAIN_DNS")),
                             {wxString::FromUTF8(Env("TQB_DC1")), wxString::FromUTF8(Env("TQB_ADMIN_USER")),
                              wxString::FromUTF8(password)});
}

// With TQB_BENCH_MOVED set, the unit the script moved that many accounts into on DC1 alone: the
// other controllers still hold them under their old units, so each is asked for all of them by
// objectGUID. Prints the query's time and the time per moved account; no figures without it.
Figures MovedUnitQuery(const std::string& password, int nRounds, bool& bFailed)
{
    Figures figures;
    const size_t nMoved = static_cast<size_t>(std::atol(Env("TQB_BENCH_MOVED").c_str()));
    if (nMoved == 0)
        return figures;
    const std::string movedUnit = "OU=Moved," + Env("TQB_DOMAIN_BASE_DN");
    for (int round = 0; round < nRounds; ++round)
    {
        std::vector<wxString> unavailable;
        AccountQueryContext context;
        const auto started = Clock::now();
        const bool bOk = QueryUnit(movedUnit, password, context, unavailable);
        figures.values.push_back(Seconds(started));
        if (!bOk || !unavailable.empty() || context.m_accounts.size() != nMoved)
        {
            std::fprintf(stderr, "moved unit query failed, controllers unavailable or %zu accounts of %zu\n",
                         context.m_accounts.size(), nMoved);
            bFailed = true;
        }
    }
    std::printf("moved unit of %zu accounts: query %.3f s (+%.3f), %.3f ms a moved account\n", nMoved, figures.Best(),
                figures.Spread(), figures.Best() * 1000.0 / static_cast<double>(nMoved));
    return figures;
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
    std::vector<std::string> hosts;
    for (const char* name : {"TQB_DC1", "TQB_DC2", "TQB_DC3"})
        if (!Env(name).empty())
            hosts.push_back(Env(name));
    const int nRounds = std::max(1, std::atoi(Env("TQB_BENCH_ROUNDS").empty() ? "3" : Env("TQB_BENCH_ROUNDS").c_str()));

    // One connection before anything is measured, so that what the libraries set up once per
    // process (TLS, the directory client) does not pass for what the query holds per account.
    const long rssCold = MaxRssKb();
    {
        std::vector<wxString> names, hostNames;
        GetDomainControllers(wxString::FromUTF8(Env("TQB_DC1")), wxString::FromUTF8(Env("TQB_ADMIN_USER")),
                             wxString::FromUTF8(password), names, hostNames);
    }
    const long rssWarmUp = MaxRssKb() - rssCold;

    bool bFailed = false;
    Figures query, sequential, parallel;
    size_t nAccounts = 0;
    long rssGrowth = 0;
    size_t heldBytes = 0;
    for (int round = 0; round < nRounds; ++round)
    {
        const long rssBefore = MaxRssKb();
        const size_t heapBefore = mallinfo2().uordblks;
        std::vector<wxString> unavailable;
        const auto started = Clock::now();
        {
            AccountQueryContext context;
            const bool bOk = CollectDomainAccounts(context, unavailable, wxString::FromUTF8(Env("TQB_DOMAIN_DNS")),
                                                   {wxString::FromUTF8(Env("TQB_DC1")),
                                                    wxString::FromUTF8(Env("TQB_ADMIN_USER")),
                                                    wxString::FromUTF8(password)});
            query.values.push_back(Seconds(started));
            if (round == 0)
            {
                // The high-water mark only grows, so the first round is the one that shows the peak.
                nAccounts = context.m_accounts.size();
                heldBytes = mallinfo2().uordblks - heapBefore;
                rssGrowth = MaxRssKb() - rssBefore;
            }
            if (!bOk || !unavailable.empty())
            {
                std::fprintf(stderr, "query failed (%d: %s) or controllers unavailable (%zu)\n", bOk,
                             context.m_strError.utf8_string().c_str(), unavailable.size());
                bFailed = true;
            }
        }
        sequential.values.push_back(Sequential(hosts, passwordFile, bFailed));
        parallel.values.push_back(Parallel(hosts, passwordFile, bFailed));
        std::printf("round %d: query %.2f s, sequential %.2f s, parallel %.2f s\n", round + 1, query.values.back(),
                    sequential.values.back(), parallel.values.back());
    }

    // One small unit of the large domain, directly under it, against the pair over that unit.
    const std::string smallUnit = "OU=Small," + Env("TQB_DOMAIN_BASE_DN");
    Figures unitQuery, unitPair;
    size_t nUnitAccounts = 0;
    for (int round = 0; round < nRounds; ++round)
    {
        std::vector<wxString> unavailable;
        AccountQueryContext context;
        const auto started = Clock::now();
        const bool bOk = QueryUnit(smallUnit, password, context, unavailable);
        unitQuery.values.push_back(Seconds(started));
        nUnitAccounts = context.m_accounts.size();
        if (!bOk || !unavailable.empty())
        {
            std::fprintf(stderr, "unit query failed or controllers unavailable\n");
            bFailed = true;
        }
        unitPair.values.push_back(Parallel(hosts, passwordFile, bFailed, smallUnit, "one"));
    }
    unlink(passwordFile);
    std::printf("unit of %zu accounts: query %.3f s (+%.3f), ldapsearch parallel %.3f s (+%.3f)\n", nUnitAccounts,
                unitQuery.Best(), unitQuery.Spread(), unitPair.Best(), unitPair.Spread());
    const Figures moved = MovedUnitQuery(password, nRounds, bFailed);
    const std::string size = Env("TQB_BENCH_ACCOUNTS").empty() ? std::to_string(nAccounts) : Env("TQB_BENCH_ACCOUNTS");

    std::printf("accounts %zu, controllers %zu, rounds %d (best, spread)\n"
                "query %.2f s (+%.2f)\nldapsearch sequential %.2f s (+%.2f)\nldapsearch parallel %.2f s (+%.2f)\n"
                "query / sequential %.2f, query / parallel %.2f\n"
                "peak memory growth %ld KB (%.0f bytes per account), records held %.0f bytes per account\n"
                "(after a first connection that took %ld KB)\n",
                nAccounts, hosts.size(), nRounds, query.Best(), query.Spread(), sequential.Best(), sequential.Spread(),
                parallel.Best(), parallel.Spread(), query.Best() / sequential.Best(), query.Best() / parallel.Best(),
                rssGrowth, nAccounts ? rssGrowth * 1024.0 / nAccounts : 0.0,
                nAccounts ? double(heldBytes) / nAccounts : 0.0, rssWarmUp);
    std::printf("ratio query_over_parallel_pair.%s %.2f\n", size.c_str(), query.Best() / parallel.Best());
    std::printf("ratio query_over_sequential_pair.%s %.2f\n", size.c_str(), query.Best() / sequential.Best());
    std::printf("ratio unit_query_over_pair.%s %.2f\n", size.c_str(), unitQuery.Best() / unitPair.Best());
    if (!moved.values.empty())
        std::printf("seconds moved_unit_query.%s %.3f\n", Env("TQB_BENCH_MOVED").c_str(), moved.Best());
    if (bFailed)
        std::printf("a query or an ldapsearch failed: the figures above are not the benchmark's\n");
    return bFailed ? 1 : 0;
}
