// Times one pass of the alert and action engine over the bulk units of the benchmark domain
// against the account query the pass makes: (a) the query alone, (b) a pass whose template
// selects no account, (c) a pass that disables every bulk account. Prints (b)/(a), the cost of
// (c) over (a) per account acted on, the time per account of each thousand acted on, and the
// mail the pass sent per account when the mail server is running. Run by alert-engine-bench.sh
// inside the peers' namespace, peers.env in the environment. (c) changes the directory, so it
// runs once, last; (a) and (b) run TQB_BENCH_ROUNDS times (default 3) and the best is printed.
// Usage: tqb_engine_bench
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TorvikQuellbrook/directory/AccountQuery.h"
#include "TorvikQuellbrook/reports/MailDataFile.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "TorvikQuellbrook/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/CAlertActionEngine.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "platform/ProgramFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

wxString W(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// Lines of a UTF-16LE log file; 0 when it is not there.
size_t LineCount(const std::string& path)
{
    const std::string bytes = fs::exists(path) ? ReadAllBytes(path) : std::string();
    size_t n = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        n += bytes[i] == '\n' && bytes[i + 1] == 0;
    return n;
}
}

int main()
{
    if (Env("TQB_ADMIN_PASSWORD").empty())
    {
        std::fprintf(stderr, "peers.env is not in the environment\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool bMailServer = !Env("TQB_SMTP_STORE").empty();
    const int nRounds = std::max(1, std::atoi(Env("TQB_BENCH_ROUNDS").empty() ? "3" : Env("TQB_BENCH_ROUNDS").c_str()));
    const std::string base = Env("TQB_DOMAIN_BASE_DN");
    // Both bulk units, as the unit picker hands over a unit with the units below it.
    const std::vector<wxString> unitDNs = {W("OU=Bulk," + base), W("OU=More,OU=Bulk," + base)};
    const DomainAccount account{W(Env("TQB_DC1")), W(Env("TQB_ADMIN_USER")), W(Env("TQB_ADMIN_PASSWORD"))};

    TempFolder root;
    if (!root.IsMade())
        return 2;
    ScopedMachineKey key(root.Path("machine.key"));
    if (bMailServer)
        setenv(MAIL_SENDER_EXTRA_CA_VARIABLE, Env("TQB_CA_CERT").c_str(), 1);
    SetProgramFolder(W(root.Path("prog")));
    const std::string domainFolder = root.Path("prog/info/QUELLBROOK");
    for (const char* sub : {"AdsSetting", "EmailSetting", "TemplateSetting", "AlertSetting"})
        fs::create_directories(domainFolder + "/" + sub);
    wxString error;
    if (!WriteConnectionFile(W(domainFolder), "QUELLBROOK", account, error))
    {
        std::fprintf(stderr, "connection file: %s\n", error.utf8_string().c_str());
        return 2;
    }
    if (bMailServer)
    {
        EmailSettings mail;
        mail.m_strServer = W(Env("TQB_SMTP_HOST"));
        mail.m_strPort = W(Env("TQB_SMTP_PORT_STARTTLS"));
        mail.m_bAuthentication = false;
        mail.m_strSender = "scheduler@quellbrook.test";
        if (!WriteEmailSettings(W(domainFolder), mail))
            return 2;
    }
    WriteAllBytes(domainFolder + "/TemplateSetting/Bench Template",
                  LeBytes("Bench Template\n<COLUMN NAMES><SAMAccountName;AccountType;InactivityTime(days);"
                          "AccountAge(days);Mail;>"));

    FakeSchedulerSeams fakes;
    CAlertActionEngine engine(fakes.m_clock);

    AlertRunRequest request;
    request.m_strDomainFolder = "QUELLBROOK";
    request.m_strProgramFolder = GetProgramFolder();
    request.m_bSelectedUnits = true;
    request.m_units = {{"Bulk", unitDNs[0]}, {"More", unitDNs[1]}};
    request.m_strEmailTemplate = "Bench Template";
    request.m_strRecipients = "admin@quellbrook.test";
    request.m_strAccountType = "USER/COMPUTER";
    request.m_disable.m_bOn = true;
    request.m_disable.m_bNotify = true;

    std::vector<double> query, idle;
    size_t nAccounts = 0;
    for (int round = 0; round < nRounds; ++round)
    {
        std::vector<wxString> unavailable;
        AccountQueryContext context(AccountQueryProgram::Scheduler);
        context.m_bSubtree = 0;
        auto started = Clock::now();
        const bool bOk = CollectOUAccounts(context, unavailable, unitDNs, W(Env("TQB_DOMAIN_DNS")), account);
        query.push_back(Seconds(started));
        nAccounts = context.m_accounts.size();
        if (!bOk || !unavailable.empty())
            std::fprintf(stderr, "query failed (%d: %s) or controllers unavailable (%zu)\n", bOk,
                         context.m_strError.utf8_string().c_str(), unavailable.size());

        // Nothing is this old: the alert and the disable both select no account.
        fakes.m_clock.m_now = CDateTime::Now();
        request.m_strInactiveDays = "100000";
        request.m_disable.m_strDays = "100000";
        started = Clock::now();
        (void)engine.RunAlertAndActions(request);
        idle.push_back(Seconds(started));
        std::printf("round %d: query %.3f s, pass selecting none %.3f s\n", round + 1, query.back(), idle.back());
    }
    std::unique_ptr<SmtpStore> store;
    if (bMailServer)
    {
        store = std::make_unique<SmtpStore>(SmtpStore::FromPeerEnv());
        store->Clear();
    }

    // A month on every bulk account is past 10 days, whether it never logged on or did so before.
    fakes.m_clock.m_now = CDateTime::Now().AddDays(30);
    request.m_strInactiveDays = "10";
    request.m_disable.m_strDays = "10";
    const CDateTime& d = fakes.m_clock.m_now;
    char name[32];
    std::snprintf(name, sizeof name, "%02d_%02d_%04d.txt", d.GetMonth(), d.GetDay(), d.GetYear());
    const std::string disableLog = domainFolder + "/LogData/DisableAccountLog/" + name;
    // The log's growth during the pass shows whether an account costs more as the pass goes on.
    std::vector<std::pair<double, size_t>> progress;
    std::atomic<bool> bActing{true};
    const auto started = Clock::now();
    std::thread watcher([&] {
        // Reads only what was appended since its last look, so that watching costs little.
        size_t nRead = 0, nLines = 0;
        while (bActing)
        {
            std::ifstream log(disableLog, std::ios::binary);
            if (log && log.seekg(static_cast<std::streamoff>(nRead)))
            {
                std::string bytes((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
                bytes.resize(bytes.size() & ~size_t(1));
                for (size_t i = 0; i < bytes.size(); i += 2)
                    nLines += bytes[i] == '\n' && bytes[i + 1] == 0;
                nRead += bytes.size();
            }
            progress.emplace_back(Seconds(started), nLines);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    (void)engine.RunAlertAndActions(request);
    const double acting = Seconds(started);
    bActing = false;
    watcher.join();
    const size_t nActed = LineCount(disableLog);

    const double bestQuery = *std::min_element(query.begin(), query.end());
    const double bestIdle = *std::min_element(idle.begin(), idle.end());
    std::printf("accounts in the bulk units %zu, rounds %d (best)\n"
                "(a) query %.3f s\n(b) pass selecting none %.3f s, b/a %.2f\n"
                "(c) pass disabling %zu accounts %.3f s, (c - a) per acted account %.2f ms\n",
                nAccounts, nRounds, bestQuery, bestIdle, bestIdle / bestQuery, nActed, acting,
                nActed ? (acting - bestQuery) * 1000.0 / nActed : 0.0);
    // The log is written while the pass acts; each thousand's time is from its first line seen
    // to the next thousand's (within the watcher's quarter second).
    const size_t kStep = 1000;
    double fromSeconds = -1;
    size_t fromCount = 0;
    for (const auto& [seconds, count] : progress)
    {
        if (fromSeconds < 0 && count > 0)
            fromSeconds = seconds, fromCount = count;
        if (fromSeconds >= 0 && count >= (fromCount / kStep + 1) * kStep)
        {
            std::printf("  disabled %zu to %zu: %.1f ms per account\n", fromCount, count,
                        (seconds - fromSeconds) * 1000.0 / double(count - fromCount));
            fromSeconds = seconds, fromCount = count;
        }
    }
    if (fromSeconds >= 0 && nActed > fromCount)
        std::printf("  disabled %zu to %zu: %.1f ms per account\n", fromCount, nActed,
                    (acting - fromSeconds) * 1000.0 / double(nActed - fromCount));
    if (store)
    {
        size_t nBytes = 0;
        const std::vector<SmtpStoredMessage> messages = store->Messages();
        for (const SmtpStoredMessage& message : messages)
            nBytes += message.raw.size();
        std::printf("mail of (c): %zu messages, %zu bytes, %.0f bytes per acted account\n", messages.size(),
                    nBytes, nActed ? double(nBytes) / nActed : 0.0);
    }
    else
        std::printf("no mail server: no mail was sent\n");
    SetProgramFolder(wxString());
    return nActed == nAccounts ? 0 : 1;
}
