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
// Prints the seconds from the start to the alert mail and to the report mail, the passes the
// refusing domains saw by then, the scheduler's peak memory (VmHWM), the seconds a stop request
// took, and the bytes the planted domains' error files hold.
// TQB_BENCH_SCHEDULER names another scheduler binary to time, such as an older build.
// Run inside the peers' namespace with peers.env in the environment.
// Usage: tqb_start_bench
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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
    wxString error;
    if (!WriteConnectionFile(folder, W(name), account, error))
    {
        std::fprintf(stderr, "connection file: %s\n", error.utf8_string().c_str());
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
        if (!WriteScheduleFile(folder, schedule, error))
        {
            std::fprintf(stderr, "schedule file: %s\n", error.utf8_string().c_str());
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

std::string PlantedName(int i)
{
    const std::string number = std::to_string(1000 + i);
    return "APLANT" + number.substr(1);
}

long PeakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}
}

int main()
{
    if (Env("TQB_ADMIN_PASSWORD").empty() || Env("TQB_SMTP_STORE").empty())
    {
        std::fprintf(stderr, "run with peers.env in the environment\n");
        return 2;
    }
    const int nSilent = std::atoi(Env("TQB_BENCH_SILENT", "10").c_str());
    const int nPlanted = std::atoi(Env("TQB_BENCH_PLANTED", "300").c_str());
    const int nRefusing = std::atoi(Env("TQB_BENCH_REFUSING", "0").c_str());
    const std::string stall = Env("TQB_BENCH_STALL");
    const bool bStall = stall == "1" || stall == "2";
    const bool bRealAlert = Env("TQB_BENCH_REAL_ALERT", "1") != "0";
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
    std::printf("silent domains %d, refusing domains %d, stalling domains %d, planted journals %d\n", nSilent,
                nRefusing, bStall ? 1 : 0, nPlanted);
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
