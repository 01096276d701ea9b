// Times the alert and action engine over the bulk units of the benchmark domain against the
// account query the pass makes: (a) the query alone, (b) a pass whose template selects no account;
// then the dashboard's count of users and computers against one query of the domain; then one pass
// for each action (set password, disable, move, delete) over every bulk account (with
// TQB_BENCH_SAMPLE, over the sample unit's accounts instead), its time less the query of those
// accounts per change against ldapmodify making the same change to each account of the anchor unit
// over one connection. The goals' ratios are printed as "ratio NAME X" lines. Run by alert-engine-bench.sh
// inside the peers' namespace, peers.env in the environment. The action passes change the
// directory, so they run once, last; (a), (b) and the dashboard run TQB_BENCH_ROUNDS times
// (default 3) and the best is printed. Exits 1 when a query or the dashboard's count failed, the
// bulk units are empty, or a pass acted on another number of accounts than it should.
// Usage: tqb_engine_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "core/directory/AccountQuery.h"
#include "core/reports/ActionLog.h"
#include "core/reports/DashboardCounts.h"
#include "core/reports/MailDataFile.h"
#include "core/settings/ActionTemplateFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/CAlertActionEngine.h"
#include "platform/files/ProgramFolder.h"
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

/// One action's pass: the request's choice of it.
struct ActionRun
{
    ActionLogKind m_kind;
    const char* m_pszName;
    AlertActionChoice* m_pChoice;
};

std::string Base64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += kDigits[n >> 18 & 63];
        out += kDigits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

/// The LDIF of the action's change to each anchor account, as the engine makes it.
std::string AnchorLdif(ActionLogKind kind, int nAnchor, const std::string& base)
{
    std::string ldif;
    for (int i = 0; i < nAnchor; ++i)
    {
        const std::string rdn = "CN=Anchor User " + std::to_string(i);
        const std::string dn = rdn + ",OU=Anchor," + base;
        switch (kind)
        {
        case ActionLogKind::SetRandomPassword:
        {
            std::string password;
            for (const char c : std::string("\"{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1}\""))
                password += std::string{c, '\0'};
            ldif += "dn: " + dn + "\nchangetype: modify\nreplace: unicodePwd\nunicodePwd:: " + Base64(password) +
                    "\n-\n\n";
            break;
        }
        case ActionLogKind::Disable:
            ldif += "dn: " + dn + "\nchangetype: modify\nreplace: userAccountControl\nuserAccountControl: 514\n-\n\n";
            break;
        case ActionLogKind::Move:
            ldif += "dn: " + dn + "\nchangetype: modrdn\nnewrdn: " + rdn + "\ndeleteoldrdn: 1\nnewsuperior: "
                    "OU=AnchorTarget," + base + "\n\n";
            break;
        case ActionLogKind::Delete:
            ldif += "dn: " + rdn + ",OU=AnchorTarget," + base + "\nchangetype: delete\n\n";
            break;
        }
    }
    return ldif;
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
    if (const FileResult written = WriteConnectionFile(W(domainFolder), "QUELLBROOK", account); !written)
    {
        std::fprintf(stderr, "connection file: %s\n", written.m_strError.utf8_string().c_str());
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

    bool bFailed = false;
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
        {
            std::fprintf(stderr, "query failed (%d: %s) or controllers unavailable (%zu)\n", bOk,
                         context.m_strError.utf8_string().c_str(), unavailable.size());
            bFailed = true;
        }

        // Nothing is this old: the alert and the disable both select no account.
        fakes.m_clock.m_now = CDateTime::Now();
        request.m_strInactiveDays = "100000";
        request.m_disable.m_strDays = "100000";
        started = Clock::now();
        (void)engine.RunAlertAndActions(request, StopToken::Program());
        idle.push_back(Seconds(started));
        std::printf("round %d: query %.3f s, pass selecting none %.3f s\n", round + 1, query.back(), idle.back());
    }
    // Units that are not there query as empty: nothing would be measured.
    if (nAccounts == 0)
    {
        std::fprintf(stderr, "the bulk units hold no account\n");
        bFailed = true;
    }
    const double bestQuery = *std::min_element(query.begin(), query.end());
    const double bestIdle = *std::min_element(idle.begin(), idle.end());
    std::printf("accounts in the bulk units %zu, rounds %d (best)\n(a) query %.3f s\n"
                "(b) pass selecting none %.3f s, b/a %.2f\n",
                nAccounts, nRounds, bestQuery, bestIdle, bestIdle / bestQuery);

    // The dashboard's count of users and computers over the whole domain against one query of it.
    std::vector<double> dashboard, domainQuery;
    for (int round = 0; round < nRounds; ++round)
    {
        std::vector<wxString> unavailable;
        AccountQueryContext context;
        auto started = Clock::now();
        if (!CollectDomainAccounts(context, unavailable, W(Env("TQB_DOMAIN_DNS")), account) || !unavailable.empty())
        {
            std::fprintf(stderr, "domain query failed (%s)\n", context.m_strError.utf8_string().c_str());
            bFailed = true;
        }
        domainQuery.push_back(Seconds(started));
        DashboardCountInputs inputs;
        inputs.m_strDomainFolder = W(domainFolder);
        inputs.m_now = CDateTime::Now();
        started = Clock::now();
        const DashboardCountResult counted = CountDashboard(inputs, {});
        dashboard.push_back(Seconds(started));
        if (!counted.m_connection.m_bConnected)
        {
            std::fprintf(stderr, "dashboard: %s\n", counted.m_connection.m_strBindError.utf8_string().c_str());
            bFailed = true;
        }
    }
    const double bestDashboard = *std::min_element(dashboard.begin(), dashboard.end());
    const double bestDomainQuery = *std::min_element(domainQuery.begin(), domainQuery.end());
    std::printf("dashboard count %.3f s, one domain query %.3f s\n", bestDashboard, bestDomainQuery);

    std::unique_ptr<SmtpStore> store;
    if (bMailServer)
    {
        store = std::make_unique<SmtpStore>(SmtpStore::FromPeerEnv());
        store->Clear();
    }

    // With a sample unit the action passes act on it rather than on the bulk units: (a) is then
    // the query of that unit.
    const int nSample = std::atoi(Env("TQB_BENCH_SAMPLE").empty() ? "0" : Env("TQB_BENCH_SAMPLE").c_str());
    double actedQuery = bestQuery;
    size_t nToAct = nAccounts;
    if (nSample > 0)
    {
        const std::vector<wxString> sampleDNs = {W("OU=Sample," + base)};
        request.m_units = {{"Sample", sampleDNs[0]}};
        std::vector<double> sampleQuery;
        for (int round = 0; round < nRounds; ++round)
        {
            std::vector<wxString> unavailable;
            AccountQueryContext context(AccountQueryProgram::Scheduler);
            context.m_bSubtree = 0;
            const auto started = Clock::now();
            (void)CollectOUAccounts(context, unavailable, sampleDNs, W(Env("TQB_DOMAIN_DNS")), account);
            sampleQuery.push_back(Seconds(started));
            nToAct = context.m_accounts.size();
        }
        actedQuery = *std::min_element(sampleQuery.begin(), sampleQuery.end());
        std::printf("the action passes act on the sample unit: %zu accounts, its query %.3f s\n", nToAct, actedQuery);
    }

    // A month on every bulk account is past 10 days, whether it never logged on or did so before.
    fakes.m_clock.m_now = CDateTime::Now().AddDays(30);
    request.m_strInactiveDays = "10";
    request.m_disable.m_bOn = false;
    const CDateTime& d = fakes.m_clock.m_now;
    char name[32];
    std::snprintf(name, sizeof name, "%02d_%02d_%04d.txt", d.GetMonth(), d.GetDay(), d.GetYear());
    const std::string target = "OU=Target," + base;
    request.m_strMoveTargetOU = W(target);

    // Each action in a pass of its own, in an order that leaves the next its accounts: the
    // delete pass acts on the unit the move filled.
    const ActionRun runs[] = {
        {ActionLogKind::SetRandomPassword, "set_password", &request.m_setPassword},
        {ActionLogKind::Disable, "disable", &request.m_disable},
        {ActionLogKind::Move, "move", &request.m_move},
        {ActionLogKind::Delete, "delete", &request.m_delete},
    };
    const std::string passwordFile = root.Path("admin.password");
    WriteAllBytes(passwordFile, Env("TQB_ADMIN_PASSWORD"));
    chmod(passwordFile.c_str(), 0600);
    const int nAnchor = std::atoi(Env("TQB_BENCH_ANCHOR").empty() ? "0" : Env("TQB_BENCH_ANCHOR").c_str());
    const std::string size = Env("TQB_BENCH_ACCOUNTS").empty() ? std::to_string(nAccounts) : Env("TQB_BENCH_ACCOUNTS");
    bool bAllActed = true;
    // TQB_BENCH_ACTIONS names the actions to run ("set_password,disable,move,delete" by default);
    // the delete acts on what the move moved.
    const std::string chosen = "," + (Env("TQB_BENCH_ACTIONS").empty() ? "set_password,disable,move,delete"
                                                                        : Env("TQB_BENCH_ACTIONS")) + ",";
    for (const ActionRun& run : runs)
    {
        if (chosen.find("," + std::string(run.m_pszName) + ",") == std::string::npos)
            continue;
        *run.m_pChoice = AlertActionChoice{true, "10", true};
        if (run.m_kind == ActionLogKind::Delete)
            request.m_units = {{"Target", W(target)}};
        const std::string log = domainFolder + "/LogData/" + ActionLogFolderName(run.m_kind).utf8_string() + "/" + name;
        const size_t nBefore = LineCount(log);
        const auto started = Clock::now();
        (void)engine.RunAlertAndActions(request, StopToken::Program());
        const double acting = Seconds(started);
        const size_t nActed = LineCount(log) - nBefore;
        bAllActed = bAllActed && nActed == nToAct;
        run.m_pChoice->m_bOn = false;
        const double perChange = nActed ? (acting - actedQuery) * 1000.0 / nActed : 0.0;

        // The same changes of the anchor unit's accounts by ldapmodify over one connection.
        double anchorPerChange = 0;
        if (nAnchor > 0)
        {
            const std::string ldif = root.Path(std::string(run.m_pszName) + ".ldif");
            WriteAllBytes(ldif, AnchorLdif(run.m_kind, nAnchor, base));
            const std::string command = "ldapmodify -ZZ -x -H ldap://" + Env("TQB_DC1") + " -D '" +
                                        Env("TQB_ADMIN_UPN") + "' -y '" + passwordFile + "' -f '" + ldif +
                                        "' >/dev/null";
            const auto anchorStarted = Clock::now();
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "ldapmodify of the %s changes failed\n", run.m_pszName);
            anchorPerChange = Seconds(anchorStarted) * 1000.0 / nAnchor;
        }
        std::printf("%s: pass acting on %zu accounts %.3f s, (pass - a) per change %.2f ms; ldapmodify %.2f ms a "
                    "change\n",
                    run.m_pszName, nActed, acting, perChange, anchorPerChange);
        if (anchorPerChange > 0)
            std::printf("ratio engine_over_ldapmodify.%s.%s %.2f\n", run.m_pszName, size.c_str(),
                        perChange / anchorPerChange);
    }
    std::printf("ratio dashboard_over_query.%s %.2f\n", size.c_str(), bestDashboard / bestDomainQuery);
    if (store)
    {
        size_t nBytes = 0;
        const std::vector<SmtpStoredMessage> messages = store->Messages();
        for (const SmtpStoredMessage& message : messages)
            nBytes += message.raw.size();
        std::printf("mail of the action passes: %zu messages, %zu bytes\n", messages.size(), nBytes);
    }
    else
        std::printf("no mail server: no mail was sent\n");
    SetProgramFolder(wxString());
    return bAllActed && !bFailed ? 0 : 1;
}
