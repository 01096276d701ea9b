// Times the real scheduler's first alert and first scheduled report after its start, beside domains
// a member may plant: the test domain's alert and a daily schedule are due at once and mail to the
// test mail server; beside it, each sorting before it,
//   TQB_BENCH_SILENT   domain folders (default 10) whose controller takes the connection and never
//                      answers, each with its alert and a schedule due,
//   TQB_BENCH_REFUSING domain folders (default 0) whose controller hangs up at once, each with its
//                      alert and a schedule due (one port counts their connections: a pass that
//                      reaches them all adds one each),
//   TQB_BENCH_STALL    1 (or 2), a domain folder whose controller answers the test bind and then holds
//                      every answer for 20 s, with its alert (or only a schedule) due, and
//   TQB_BENCH_PLANTED  domain folders (default 300) with a connection file to a port that refuses,
//                      whose journals are planted: the first half hard links to one 8 MB file of
//                      lines "A\t<16 hex>\treset\t\t\t\t\t\t\t\t\t\t", the rest sparse 64 MB files.
// TQB_BENCH_REAL_ALERT=0 leaves the test domain's alert not due (only its schedule).
// TQB_BENCH_MIDNIGHT=1 sets the test domain's alert and schedule to 23:59 and starts the scheduler in
// a time zone where it is then 23:59:56, so that its first passes come after midnight.
// Prints the seconds from the start to the alert mail and to the report mail, the passes the
// refusing domains saw by then, the scheduler's peak memory (VmHWM), the seconds a stop request
// took, and the bytes the planted domains' error files hold.
// TQB_BENCH_SCHEDULER names another scheduler binary to time, such as an older build.
// TQB_BENCH_CASE=stalled-copies or stalled-after-bind runs one of the cases described at
// StalledCopiesBench and StalledAfterBindBench instead.
// Run inside the peers' namespace with peers.env in the environment.
// Usage: tqb_start_bench
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/reports/MailDataFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "core/settings/ScheduleFile.h"
#include "support/CountingRelay.h"
#include "support/HangUpPort.h"
#include "support/ChildProcess.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/SilentPort.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"
#include "support/ZoneBeforeMidnight.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name, const char* fallback = "")
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

wxString W(const std::string& text)
{
    return wxString::FromUTF8(text);
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

bool MakeDomain(const std::string& folder, const std::string& name, const DomainAccount& account, bool bAlertDue,
                bool bScheduleDue = false)
{
    for (const char* sub : {"AdsSetting", "EmailSetting", "AlertSetting", "TemplateSetting"})
        fs::create_directories(folder + "/" + sub);
    if (const FileResult written = WriteConnectionFile(folder, W(name), account); !written)
    {
        std::fprintf(stderr, "connection file: %s\n", written.m_strError.utf8_string().c_str());
        return false;
    }
    EmailSettings mail;
    mail.m_strServer = W(Env("TQB_SMTP_HOST"));
    mail.m_strPort = W(Env("TQB_SMTP_PORT_STARTTLS"));
    mail.m_bAuthentication = false;
    mail.m_strSender = "scheduler@quellbrook.test";
    if (!static_cast<bool>(WriteEmailSettings(folder, mail)))
        return false;
    if (bScheduleDue)
    {
        fs::create_directories(folder + "/ScheduleSetting");
        ScheduleSettings schedule;
        schedule.m_strScheduleName = W(name + " report");
        schedule.m_strDescription = "-";
        schedule.m_inactive = {true, "7", "USER/COMPUTER"};
        schedule.m_bCSV = true;
        schedule.m_strSubject = W(name + " report");
        schedule.m_strRecipients = "admin@quellbrook.test";
        schedule.m_arrScheduleEntries = {"Daily;-;00:00;01/01/2024;-"};
        if (const FileResult written = WriteScheduleFile(folder, schedule); !written)
        {
            std::fprintf(stderr, "schedule file: %s\n", written.m_strError.utf8_string().c_str());
            return false;
        }
    }
    if (!bAlertDue)
        return true;
    // Without its template the alert sends no mail.
    std::ofstream(folder + "/TemplateSetting/Bench Template", std::ios::binary)
        << LeBytes("Bench Template\n<COLUMN NAMES><SAMAccountName;AccountType;Mail;>");
    AlertSettings alert;
    alert.m_strEmailTemplate = "Bench Template";
    alert.m_strHour = "00";
    alert.m_strMinute = "00";
    alert.m_strInactiveDays = "30";
    alert.m_strRecipients = "admin@quellbrook.test";
    alert.m_strActionTemplate = "Do Not Perform any Action";
    alert.m_strSelection = "All";
    return static_cast<bool>(WriteAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"), alert));
}

/// The test domain's alert and schedule due at 23:59, the latest minute of a day.
bool DueAtTheDaysLastMinute(const std::string& folder, const std::string& name)
{
    const wxString strAlert = W(folder + "/AlertSetting/NotificationFile");
    SettingsRead<AlertSettings> alertRead = ReadAlertSettingsFile(strAlert);
    if (!alertRead)
        return false;
    AlertSettings& alert = alertRead.m_value;
    alert.m_strHour = "23";
    alert.m_strMinute = "59";
    if (!static_cast<bool>(WriteAlertSettingsFile(strAlert, alert)))
        return false;
    SettingsRead<ScheduleSettings> read = ReadScheduleFile(W(folder), W(name + " report"));
    if (!read)
    {
        std::fprintf(stderr, "schedule file: %s\n", read.m_strReason.utf8_string().c_str());
        return false;
    }
    ScheduleSettings& schedule = read.m_value;
    schedule.m_arrScheduleEntries = {"Daily;-;23:59;01/01/2024;-"};
    return static_cast<bool>(WriteScheduleFile(W(folder), schedule));
}

std::string PlantedName(int i)
{
    const std::string number = std::to_string(1000 + i);
    return "APLANT" + number.substr(1);
}

long StatusValue(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + name.size());
    return -1;
}

long PeakKilobytes(pid_t pid)
{
    return StatusValue(pid, "VmHWM");
}

/// A scheduler started on the program folder with the test mail server's roots trusted and the
/// passes nGapMs apart.
pid_t StartScheduler(const TempFolder& root, const std::string& prog, int nGapMs)
{
    std::vector<std::string> env = ServiceEnvironment(root.Path("lock"));
    env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + Env("TQB_CA_CERT"));
    env.push_back("TORVIKQB_PASS_GAP_MS=" + std::to_string(nGapMs));
    return StartProgram(prog + "TorvikQuellbrookSch", env, root.Path("scheduler.err"));
}

/// A program folder with the scheduler and the mail sender in it.
bool MakeProgramFolder(const TempFolder& root, const std::string& prog)
{
    fs::create_directories(prog + "TempData/TQBKjournal");
    fs::create_directories(root.Path("lock"));
    fs::copy_file(Env("TQB_BENCH_SCHEDULER", TQB_SCHEDULER_BINARY), prog + "TorvikQuellbrookSch");
    fs::copy_file(TQB_MAIL_SENDER_BINARY, prog + "QBK_MailSender");
    return true;
}

void StopScheduler(pid_t pid)
{
    kill(pid, SIGTERM);
    if (WaitForExit(pid) < 0)
    {
        kill(pid, SIGKILL);
        (void)WaitForExit(pid);
    }
}

/// A folder "ACOUNT" whose controller hangs up at once, with its alert (bAlert) or a schedule due:
/// every pass of that kind binds it once, so the port's connections count the passes.
bool MakePassCounter(const std::string& prog, const HangUpPort& passes, bool bAlert)
{
    return passes.Port() != 0 && MakeDomain(prog + "info/ACOUNT", "ACOUNT",
                                            {W("127.0.0.1:" + std::to_string(passes.Port())), "ACOUNT\\a", "x"},
                                            bAlert, !bAlert);
}

/// n domain folders strPrefix + 100, 101, ... whose controller is the test domain's through a relay
/// that passes the first connection (the pass's test bind) and holds the first answer on each later
/// one for nHoldSeconds; their connection files name strDomain, or each its folder when empty.
bool MakeStalledFolders(const std::string& prog, int n, const std::string& strPrefix, const std::string& strDomain,
                        int nHoldSeconds, bool bAlertDue, std::vector<std::unique_ptr<CountingRelay>>& relays)
{
    for (int i = 0; i < n; ++i)
    {
        relays.push_back(std::make_unique<CountingRelay>(Env("TQB_DC1_ADDR", "127.0.0.1"), 389));
        CountingRelay& relay = *relays.back();
        relay.HoldFromConnection(2, nHoldSeconds);
        const std::string name = strPrefix + std::to_string(100 + i);
        if (relay.Port() == 0 ||
            !MakeDomain(prog + "info/" + name, strDomain.empty() ? name : strDomain,
                        {W("127.0.0.1:" + std::to_string(relay.Port())), W(Env("TQB_ADMIN_USER")),
                         W(Env("TQB_ADMIN_PASSWORD"))},
                        bAlertDue, !bAlertDue))
            return false;
    }
    return true;
}

/// TQB_BENCH_CASE=stalled-copies: the real domain's folder with a daily schedule, beside
/// TQB_BENCH_COPIES (default 3) copies of it sorting first (folders "ACOPYnnn" whose connection
/// file names the real domain), each with a schedule due and a controller that answers the test
/// bind and then holds every answer for 120 s, and a folder whose controller hangs up, whose
/// connections count the schedule passes. Passes at the usual gap. Prints the seconds to the real
/// report and the schedule passes by then.
int StalledCopiesBench()
{
    const int nCopies = std::atoi(Env("TQB_BENCH_COPIES", "3").c_str());
    TempFolder root;
    ScopedMachineKey key(root.Path("machine.key"));
    const std::string prog = root.Path("prog/");
    MakeProgramFolder(root, prog);
    if (!MakeDomain(prog + "info/QUELLBROOK", "QUELLBROOK",
                    {W(Env("TQB_DC1")), W(Env("TQB_ADMIN_USER")), W(Env("TQB_ADMIN_PASSWORD"))}, false, true))
        return 1;
    HangUpPort passes;
    std::vector<std::unique_ptr<CountingRelay>> relays;
    if (!MakePassCounter(prog, passes, false) ||
        !MakeStalledFolders(prog, nCopies, "ACOPY", "QUELLBROOK", 120, false, relays))
        return 1;
    const SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    const auto start = Clock::now();
    const pid_t pid = StartScheduler(root, prog, 30000);
    if (pid <= 0)
        return 1;
    double reportSeconds = -1;
    // The copies' mails have the same subject: the real folder's is known by its kept copy.
    const std::string sent = prog + "ScheduleLogData/QUELLBROOK/Success";
    std::error_code ec;
    while (Seconds(start) < 600 && IsRunning(pid) && reportSeconds < 0)
    {
        if (fs::is_directory(sent, ec) && !fs::is_empty(sent, ec))
            reportSeconds = Seconds(start);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const int nPasses = passes.Connections();
    StopScheduler(pid);
    std::printf("stalled copies of the real domain folder %d\n", nCopies);
    std::printf("real report mail after %.1f s (-1: none within 600 s), schedule passes by then %d\n",
                reportSeconds, nPasses);
    return reportSeconds >= 0 ? 0 : 1;
}

/// TQB_BENCH_CASE=stalled-after-bind: TQB_BENCH_STALLED (default 100) domain folders whose
/// controller answers the test bind and then holds the first answer of every later connection for
/// 12 s, each with its alert due, and a folder whose controller hangs up, whose connections count
/// the alert passes; passes 5 s apart. Once every stalled domain's run is held, the holds are
/// lifted for new connections, so the runs end with their mails. Prints the scheduler's memory
/// (VmRSS) at rest before the first pass, its peak (VmHWM) and most threads, and its memory and
/// threads once the runs have ended and two more passes have gone.
int StalledAfterBindBench()
{
    const int nStalled = std::atoi(Env("TQB_BENCH_STALLED", "100").c_str());
    TempFolder root;
    ScopedMachineKey key(root.Path("machine.key"));
    const std::string prog = root.Path("prog/");
    MakeProgramFolder(root, prog);
    HangUpPort passes;
    std::vector<std::unique_ptr<CountingRelay>> relays;
    if (!MakePassCounter(prog, passes, true) || !MakeStalledFolders(prog, nStalled, "ASTALL", "", 12, true, relays))
        return 1;
    const SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    const auto start = Clock::now();
    const pid_t pid = StartScheduler(root, prog, 5000);
    if (pid <= 0)
        return 1;
    long nRest = -1;
    long nMostThreads = 0;
    const auto allHeld = [&] {
        return std::all_of(relays.begin(), relays.end(), [](const auto& relay) { return relay->Connections() >= 2; });
    };
    while (Seconds(start) < 300 && IsRunning(pid) && !allHeld())
    {
        if (passes.Connections() == 0)
            nRest = StatusValue(pid, "VmRSS");
        nMostThreads = std::max(nMostThreads, StatusValue(pid, "Threads"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double heldSeconds = allHeld() ? Seconds(start) : -1;
    for (const auto& relay : relays)
        relay->HoldFromConnection(1 << 30, 0);
    const auto mailed = [&] {
        int n = 0;
        for (const SmtpStoredMessage& message : store.Messages())
            n += message.raw.find("\"ASTALL") != std::string::npos ? 1 : 0;
        return n;
    };
    while (Seconds(start) < 600 && IsRunning(pid) && mailed() < nStalled)
    {
        nMostThreads = std::max(nMostThreads, StatusValue(pid, "Threads"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double endedSeconds = mailed() >= nStalled ? Seconds(start) : -1;
    const int nPassesThen = passes.Connections();
    while (Seconds(start) < 700 && IsRunning(pid) && passes.Connections() < nPassesThen + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long nPeak = PeakKilobytes(pid);
    const long nSettled = StatusValue(pid, "VmRSS");
    const long nSettledThreads = StatusValue(pid, "Threads");
    StopScheduler(pid);
    std::printf("domains stalled after the bind %d: all held after %.1f s, all their alert mails after %.1f s "
                "(-1: not within the bound)\n",
                nStalled, heldSeconds, endedSeconds);
    std::printf("memory at rest (VmRSS) %ld kB; peak (VmHWM) %ld kB, most threads %ld\n", nRest, nPeak,
                nMostThreads);
    std::printf("two passes after the runs ended: memory (VmRSS) %ld kB, threads %ld\n", nSettled,
                nSettledThreads);
    return endedSeconds >= 0 ? 0 : 1;
}
}

int main()
{
    if (Env("TQB_ADMIN_PASSWORD").empty() || Env("TQB_SMTP_STORE").empty())
    {
        std::fprintf(stderr, "run with peers.env in the environment\n");
        return 2;
    }
    if (Env("TQB_BENCH_CASE") == "stalled-copies")
        return StalledCopiesBench();
    if (Env("TQB_BENCH_CASE") == "stalled-after-bind")
        return StalledAfterBindBench();
    const int nSilent = std::atoi(Env("TQB_BENCH_SILENT", "10").c_str());
    const int nPlanted = std::atoi(Env("TQB_BENCH_PLANTED", "300").c_str());
    const int nRefusing = std::atoi(Env("TQB_BENCH_REFUSING", "0").c_str());
    const std::string stall = Env("TQB_BENCH_STALL");
    const bool bStall = stall == "1" || stall == "2";
    const bool bRealAlert = Env("TQB_BENCH_REAL_ALERT", "1") != "0";
    const bool bMidnight = Env("TQB_BENCH_MIDNIGHT") == "1";
    TempFolder root;
    ScopedMachineKey key(root.Path("machine.key"));
    const std::string prog = root.Path("prog/");
    fs::create_directories(prog + "TempData/TQBKjournal");
    fs::create_directories(root.Path("lock"));
    fs::copy_file(Env("TQB_BENCH_SCHEDULER", TQB_SCHEDULER_BINARY), prog + "TorvikQuellbrookSch");
    fs::copy_file(TQB_MAIL_SENDER_BINARY, prog + "QBK_MailSender");

    if (!MakeDomain(prog + "info/QUELLBROOK", "QUELLBROOK",
                    {W(Env("TQB_DC1")), W(Env("TQB_ADMIN_USER")), W(Env("TQB_ADMIN_PASSWORD"))}, bRealAlert, true))
        return 1;
    if (bMidnight && !DueAtTheDaysLastMinute(prog + "info/QUELLBROOK", "QUELLBROOK"))
        return 1;
    HangUpPort refusing;
    for (int i = 0; i < nRefusing; ++i)
    {
        const std::string name = "AREFUSE" + std::to_string(100 + i);
        if (refusing.Port() == 0 ||
            !MakeDomain(prog + "info/" + name, name,
                        {W("127.0.0.1:" + std::to_string(refusing.Port())), W(name + "\\admin"), "S3cret!"}, true, true))
            return 1;
    }
    // Its first connection is the test bind; from the second on, every answer waits 20 s.
    std::unique_ptr<CountingRelay> pStall;
    if (bStall)
    {
        pStall = std::make_unique<CountingRelay>(Env("TQB_DC1_ADDR", "127.0.0.1"), 389);
        pStall->HoldFromConnection(2, 20);
        if (pStall->Port() == 0 ||
            !MakeDomain(prog + "info/ASTALL", "ASTALL",
                        {W("127.0.0.1:" + std::to_string(pStall->Port())), W(Env("TQB_ADMIN_USER")),
                         W(Env("TQB_ADMIN_PASSWORD"))},
                        stall == "1", stall == "2"))
            return 1;
    }
    std::vector<std::unique_ptr<SilentPort>> silent;
    for (int i = 0; i < nSilent; ++i)
    {
        silent.push_back(std::make_unique<SilentPort>("127.0.0." + std::to_string(10 + i % 200)));
        const std::string name = "AQUIET" + std::to_string(100 + i);
        if (silent.back()->Port() == 0 ||
            !MakeDomain(prog + "info/" + name, name, {W(silent.back()->Server()), W(name + "\\admin"), "S3cret!"},
                        true, true))
            return 1;
    }

    // One 8 MB file of open records with nothing in them, for the hard links.
    const std::string lines = root.Path("reset-lines");
    {
        std::string line = "A\t0123456789abcdef\treset\t\t\t\t\t\t\t\t\t\t\n";
        std::string block;
        while (block.size() < (1u << 20))
            block += line;
        std::ofstream out(lines, std::ios::binary);
        for (int i = 0; i < 8; ++i)
            out << block;
    }
    for (int i = 0; i < nPlanted; ++i)
    {
        const std::string name = PlantedName(i);
        if (!MakeDomain(prog + "info/" + name, name, {"127.0.0.1:1", W(name + "\\admin"), "S3cret!"}, false))
            return 1;
        const std::string journal = prog + "TempData/TQBKjournal/" + name;
        if (i < nPlanted / 2)
            fs::create_hard_link(lines, journal);
        else
        {
            const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0660);
            if (fd < 0 || ::ftruncate(fd, 64 << 20) != 0)
                return 1;
            ::close(fd);
        }
    }

    const SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    std::vector<std::string> env = ServiceEnvironment(root.Path("lock"));
    env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + Env("TQB_CA_CERT"));
    if (bMidnight)
    {
        env.erase(std::remove_if(env.begin(), env.end(), [](const std::string& e) { return e.rfind("TZ=", 0) == 0; }),
                  env.end());
        env.push_back(ZoneFourSecondsBeforeMidnight());
    }
    const auto start = Clock::now();
    const pid_t pid = StartProgram(prog + "TorvikQuellbrookSch", env, root.Path("scheduler.err"));
    if (pid <= 0)
        return 1;
    double alertSeconds = -1;
    double reportSeconds = -1;
    int nAlertPasses = -1;
    int nReportPasses = -1;
    const auto passes = [&] { return nRefusing > 0 ? refusing.Connections() / nRefusing : -1; };
    while (Seconds(start) < 900 && IsRunning(pid))
    {
        for (const SmtpStoredMessage& message : store.Messages())
        {
            if (alertSeconds < 0 && message.raw.find("\"QUELLBROOK\" Inactive Account Notification") != std::string::npos)
            {
                alertSeconds = Seconds(start);
                nAlertPasses = passes();
            }
            if (reportSeconds < 0 && message.raw.find("QUELLBROOK report") != std::string::npos)
            {
                reportSeconds = Seconds(start);
                nReportPasses = passes();
            }
        }
        if ((alertSeconds >= 0 || !bRealAlert) && reportSeconds >= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const long nPeak = PeakKilobytes(pid);
    const auto stop = Clock::now();
    kill(pid, SIGTERM);
    const int status = WaitForExit(pid);
    const double stopSeconds = Seconds(stop);
    if (status < 0)
    {
        kill(pid, SIGKILL);
        (void)WaitForExit(pid);
    }
    uintmax_t nErrorBytes = 0;
    std::error_code ec;
    for (int i = 0; i < nPlanted; ++i)
    {
        const uintmax_t n = fs::file_size(prog + "info/" + PlantedName(i) + "/error.txt", ec);
        if (!ec)
            nErrorBytes += n;
    }
    std::printf("silent domains %d, refusing domains %d, stalling domains %d, planted journals %d%s\n", nSilent,
                nRefusing, bStall ? 1 : 0, nPlanted, bMidnight ? ", alert and schedule due at 23:59, started at 23:59:56" : "");
    std::printf("first alert mail after %.1f s (-1: none within 900 s), passes the refusing saw by then %d\n",
                alertSeconds, nAlertPasses);
    std::printf("first report mail after %.1f s (-1: none within 900 s), passes the refusing saw by then %d\n",
                reportSeconds, nReportPasses);
    std::printf("peak memory then (VmHWM) %ld kB\n", nPeak);
    std::printf("stop request took %.1f s (exit status %d)\n", stopSeconds, status);
    std::printf("planted domains' error files %ju bytes; scheduler standard error %ju bytes\n", nErrorBytes,
                static_cast<uintmax_t>(fs::file_size(root.Path("scheduler.err"), ec)));
    return (alertSeconds >= 0 || !bRealAlert) && reportSeconds >= 0 ? 0 : 1;
}
