// The schedule runner over a simulated year with the clock seam: which entries run on which days
// and times, once a day, across restarts; what it hands the builders and the mail.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <mutex>

#include <gtest/gtest.h>

#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/ScheduleRunner.h"
#include "platform/files/ProgramFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/LeBytes.h"
#include "support/ScheduleFixture.h"
#include "support/ScopedMachineKey.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"

namespace
{
/// Records each run as "MM/DD/YYYY HH:MM:SS name" and hands back one written file per run.
class RecordingWork : public IScheduleWork
{
public:
    // Records the account and answers with m_bBinds. The error text starts with a space on
    // purpose: the note in the domain's error file is expected without it.
    bool TestDomainBind(const DomainAccount& account, const StopToken&, wxString& strError) override
    {
        // Each domain binds on a thread of its own.
        std::lock_guard<std::mutex> lock(m_bindLock);
        m_binds.push_back(account);
        strError = m_bBinds ? "" : " Invalid credential !";
        return m_bBinds;
    }
    explicit RecordingWork(const ISchedulerClock& clock) : m_clock(clock) {}
    // The request is recorded before m_onBuild is called, so a test can raise a stop in the middle
    // of a build and still count that build.
    ScheduledReportsResult BuildAccountReports(const AccountReportsRequest& request) override
    {
        m_requests.push_back(request);
        m_onBuild();
        ScheduledReportsResult result;
        // Each inner list belongs to one report by its position. The empty ones must reach the
        // mail too, or "a.CSV" would move to another report's place.
        result.m_paths = {{}, {}, {"a.CSV"}};
        result.m_strBlankReports = "Never Logged On Accounts Report,";
        return result;
    }
    // Gives all three kinds of outcome at once: written files at the first and last of five
    // positions, a blank report, and a report that could not be written. The test can then see
    // that none of them is lost on the way to the mail.
    ScheduledReportsResult BuildActionReports(const ActionReportsRequest& request) override
    {
        m_actionRequests.push_back(request);
        ScheduledReportsResult result;
        result.m_paths = {{"all.CSV"}, {}, {}, {}, {"deleted.CSV"}};
        result.m_strBlankReports = "Set Password Report,";
        result.m_notWritten = {"Account Moved Report.CSV"};
        return result;
    }
    // A run is recorded here and not at the build, so m_runs holds the entries that got as far as
    // their mail, with the simulated time. The record is made before m_onMail answers, so a mail
    // that fails is in it as well.
    bool SendReportMail(const SchedulerMail& mail, bool bActionReports) override
    {
        m_runs.push_back(m_clock.Now().Format("%m/%d/%Y %H:%M:%S ") + mail.m_strCopyName);
        m_mails.push_back(mail);
        m_actionMails.push_back(bActionReports);
        return m_onMail();
    }

    const ISchedulerClock& m_clock;
    std::function<void()> m_onBuild = [] {};
    std::function<bool()> m_onMail = [] { return true; }; ///< whether the mail went
    bool m_bBinds = true;
    std::mutex m_bindLock;
    std::vector<DomainAccount> m_binds;
    std::vector<AccountReportsRequest> m_requests;
    std::vector<ActionReportsRequest> m_actionRequests;
    std::vector<SchedulerMail> m_mails;
    std::vector<bool> m_actionMails;
    std::vector<wxString> m_runs;
};

// Holds one program folder with the domain CORP and a scheduler on fake seams. A test writes its
// schedule files, calls Start for a scheduler at a given time and PassAt for each pass, then reads
// what m_work recorded. Time moves only when the test sets the clock.
class ScheduleRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        MakeScheduleDomain(Domain(), "CORP", {"dc1.quellbrook.test", "QUELLBROOK\\admin", "S3cret!"}, MailServer());
    }
    static EmailSettings MailServer()
    {
        EmailSettings mail;
        mail.m_strServer = "smtp.quellbrook.test";
        mail.m_strPort = "25";
        mail.m_bAuthentication = false;
        mail.m_strSender = "reports@quellbrook.test";
        return mail;
    }
    void TearDown() override
    {
        // The dialog holds references to the seams and the runner, so it ends first. The program
        // folder is a setting of the whole process and is emptied so that it does not reach the
        // next test.
        m_dlg.reset();
        SetProgramFolder("");
    }
    std::string Domain() const { return m_root.Path("prog/info/CORP"); }

    void Start(const CDateTime& now)
    {
        // The old dialog is destroyed before the new one is made, as in a real restart, so what
        // the new one knows of earlier runs comes from the files. The runner and m_work live on,
        // and m_runs keeps growing over restarts.
        m_dlg.reset();
        // The clock is set before the dialog starts, because loading the day's logs depends on
        // which day it is.
        m_fakes.m_clock.m_now = now;
        m_dlg = std::make_unique<CTorvikQuellbrookSchDlg>(SchedulerSeams{
            m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_fakes.m_engine, m_runner});
        m_dlg->OnInitDialog();
    }
    /// One timer-2 pass at now, its worker run to the end.
    void PassAt(const CDateTime& now)
    {
        // The pass takes its date and time from the clock, so the clock is moved before the timer
        // call.
        m_fakes.m_clock.m_now = now;
        m_dlg->OnTimer(kScheduleTimerId);
        // The timer call only queues its work with the fake workers. It is run here on the test's
        // own thread, and the queue is cleared after it so that the next pass does not run the
        // same work again.
        for (auto& work : m_fakes.m_workers.m_work)
            work();
        m_fakes.m_workers.m_work.clear();
    }

    // The order of these members matters: the work refers to the clock in m_fakes, the runner to
    // the work, and the dialog to both. Members are destroyed from the last to the first, so each
    // one outlives those that use it.
    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    RecordingWork m_work{m_fakes.m_clock};
    CScheduleRunner m_runner{m_work};
    std::unique_ptr<CTorvikQuellbrookSchDlg> m_dlg;
};

// Gives the date and time of each run with this name, in the order they ran. The text is cut at
// its last space, so the name must be one word: "Night shift" would leave "Night" behind the time.
std::vector<wxString> RunsOf(const std::vector<wxString>& runs, const wxString& name)
{
    std::vector<wxString> of;
    for (const wxString& run : runs)
        if (run.EndsWith(" " + name))
            of.push_back(run.BeforeLast(' '));
    return of;
}
}

TEST(ScheduleEntryDue, TimeStartDateAndTheDaysOfEachType)
{
    // An entry is type;days;time;start date;months. The time counts from its exact second,
    // 09:29:59 being too early and 09:30:00 not, and the start date itself is a running day. Day
    // and month names match in any case of letters. A monthly entry with "-" for its months and an
    // unknown type such as Hourly are not due. A 23:59 entry is not due at 00:00:05, since the
    // time is compared within the day of now alone.
    const struct
    {
        const char* entry;
        CDateTime now;
        bool due;
    } cases[] = {
        {"Daily;-;09:30;01/15/2024;-", {2026, 12, 15, 9, 29, 59}, false},
        {"Daily;-;09:30;01/15/2024;-", {2026, 12, 15, 9, 30, 0}, true},
        {"Daily;-;09:30;12/16/2026;-", {2026, 12, 15, 23, 0, 0}, false},
        {"Daily;-;09:30;12/15/2026;-", {2026, 12, 15, 9, 30, 0}, true},
        {"Weekly;Mon,wed;18:00;01/15/2024;-", {2026, 12, 16, 18, 0, 0}, true}, // a Wednesday
        {"Weekly;Mon,Wed;18:00;01/15/2024;-", {2026, 12, 15, 18, 0, 0}, false}, // a Tuesday
        {"Monthly;1,15;09:00;01/15/2024;every", {2026, 12, 15, 9, 0, 0}, true},
        {"Monthly;1,15;09:00;01/15/2024;every", {2026, 12, 16, 9, 0, 0}, false},
        {"Monthly;15;09:00;01/15/2024;jan,Dec", {2026, 12, 15, 9, 0, 0}, true},
        {"Monthly;15;09:00;01/15/2024;Jan,Mar", {2026, 12, 15, 9, 0, 0}, false},
        {"Monthly;15;09:00;01/15/2024;-", {2026, 12, 15, 9, 0, 0}, false},
        {"Hourly;-;09:00;01/15/2024;-", {2026, 12, 15, 9, 0, 0}, false},
        {"Daily;-;23:59;01/15/2024;-", {2026, 12, 16, 0, 0, 5}, false},
        {"Daily;-;xx:yy;01/15/2024;-", {2026, 12, 16, 0, 0, 5}, true}, // no numbers: 00:00
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsScheduleEntryDue(c.entry, c.now), c.due) << c.entry << " at " << c.now.Format("%m/%d/%Y %H:%M");
}

TEST_F(ScheduleRunnerTest, OverAYearEachEntryRunsOnItsDaysOnceAtTheFirstPassAtOrAfterItsTime)
{
    WriteSchedule(Domain(), InactiveSchedule("Daily", {"Daily;-;09:30;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Weekly", {"Weekly;Mon,Wed;18:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Monthly15", {"Monthly;1,15;09:00;12/01/2024;every"}));
    // Day 31 is paired with three months that have one, so exactly three runs can come out of the
    // year.
    WriteSchedule(Domain(), InactiveSchedule("Monthly31", {"Monthly;31;09:00;12/01/2024;Jan,Mar,May"}));
    WriteSchedule(Domain(), InactiveSchedule("Started", {"Daily;-;09:00;12/20/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Twice", {"Daily;-;09:00;12/01/2024;-", "Daily;-;17:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Late", {"Daily;-;23:59;12/01/2024;-"}));

    Start({2024, 12, 1, 0, 0, 0});
    // The passes lie unevenly around the entries' times so that each run shows which pass took it:
    // 09:00 is taken at 09:29:50, 09:30 not until 09:30:10, 17:00 at 17:00:05, 18:00 on the second
    // and 23:59 at 23:59:30.
    const int passes[][3] = {{0, 0, 30}, {9, 29, 50}, {9, 30, 10}, {17, 0, 5}, {18, 0, 0}, {23, 59, 30}};
    CDateTime day(2024, 12, 1, 0, 0, 0);
    int nDays = 0;
    std::map<int, int> weekdays;
    // From 1 December 2024 up to but not including 1 December 2025. The 29 February of 2024 lies
    // before it, so the span has 365 days.
    for (; day < CDateTime(2025, 12, 1, 0, 0, 0); day = day.AddDays(1), ++nDays)
    {
        ++weekdays[day.GetDayOfWeek()];
        for (const auto& p : passes)
            PassAt({day.GetYear(), day.GetMonth(), day.GetDay(), p[0], p[1], p[2]});
    }
    ASSERT_EQ(nDays, 365);

    const std::vector<wxString> daily = RunsOf(m_work.m_runs, "Daily");
    ASSERT_EQ(daily.size(), 365u);
    for (const wxString& run : daily)
        EXPECT_TRUE(run.EndsWith(" 09:30:10")) << run;
    EXPECT_EQ(daily.front(), "12/01/2024 09:30:10");

    const std::vector<wxString> weekly = RunsOf(m_work.m_runs, "Weekly");
    // Weekdays are numbered from 1 for Sunday, so 2 is Monday and 4 is Wednesday. Counting them in
    // the loop spares a fixed number that would depend on the year.
    EXPECT_EQ(weekly.size(), static_cast<size_t>(weekdays[2] + weekdays[4]));
    EXPECT_EQ(std::vector<wxString>(weekly.begin(), weekly.begin() + 3),
              (std::vector<wxString>{"12/02/2024 18:00:00", "12/04/2024 18:00:00", "12/09/2024 18:00:00"}));

    const std::vector<wxString> monthly15 = RunsOf(m_work.m_runs, "Monthly15");
    // Two days in each of twelve months. The pass at 09:29:50 is the first after 09:00; the four
    // later ones of that day find the entry already run.
    ASSERT_EQ(monthly15.size(), 24u);
    EXPECT_EQ(monthly15[0], "12/01/2024 09:29:50");
    EXPECT_EQ(monthly15[1], "12/15/2024 09:29:50");
    EXPECT_EQ(monthly15[23], "11/15/2025 09:29:50");

    EXPECT_EQ(RunsOf(m_work.m_runs, "Monthly31"),
              (std::vector<wxString>{"01/31/2025 09:29:50", "03/31/2025 09:29:50", "05/31/2025 09:29:50"}));

    const std::vector<wxString> started = RunsOf(m_work.m_runs, "Started");
    // The first 19 days of December lie before the start date, which leaves 346 runs. Index 12 is
    // twelve days after the 20th, so it checks the step into the new year.
    ASSERT_EQ(started.size(), 365u - 19u);
    EXPECT_EQ(started[0], "12/20/2024 09:29:50");
    EXPECT_EQ(started[12], "01/01/2025 09:29:50");

    const std::vector<wxString> twice = RunsOf(m_work.m_runs, "Twice");
    // The two entries of one schedule are counted as run apart from each other by their times. If
    // the name alone counted, the 09:00 run would block the one at 17:00.
    ASSERT_EQ(twice.size(), 2u * 365u);
    EXPECT_EQ(twice[0], "12/01/2024 09:29:50");
    EXPECT_EQ(twice[1], "12/01/2024 17:00:05");

    const std::vector<wxString> late = RunsOf(m_work.m_runs, "Late");
    // The next pass comes one minute later, at 00:00:30 of the new day. It must neither repeat the
    // run as one left over from the day before nor take 23:59 as already reached.
    ASSERT_EQ(late.size(), 365u);
    for (const wxString& run : late)
        EXPECT_TRUE(run.EndsWith(" 23:59:30")) << run;
}

TEST_F(ScheduleRunnerTest, ARestartTheSameDaySkipsWhatRanAndTheNextDayRunsAgain)
{
    WriteSchedule(Domain(), InactiveSchedule("Night shift", {"Daily;-;09:30;12/01/2024;-"}));
    Start({2026, 12, 15, 9, 0, 0});
    PassAt({2026, 12, 15, 9, 31, 0});
    ASSERT_EQ(m_work.m_runs, std::vector<wxString>{"12/15/2026 09:31:00 Night shift"});
    // The entry's own time, 09:30, is logged and not the 09:31 of the pass, because a later due
    // check looks for the entry's time.
    EXPECT_EQ(Hex(ReadAllBytes(m_root.Path("prog/TempData/TQBK Backup/ZMRKSchlogfile"))),
              Hex(LeBytes("December152026\nCORP`Night shift`Daily`09:30\n")));
    ASSERT_EQ(m_dlg->ScheduleRuns().Rows().size(), 1u);
    EXPECT_TRUE(m_dlg->ScheduleRuns().Rows()[0] == (ScheduleRunRow{"CORP", "Night shift", "Daily", "09:30"}));

    // The new dialog starts with an empty list, so the log of the same day is what keeps the 09:30
    // entry from running again at 14:00.
    Start({2026, 12, 15, 14, 0, 0});
    PassAt({2026, 12, 15, 14, 0, 30});
    EXPECT_EQ(m_work.m_runs.size(), 1u);

    // The log found now is of the 15th. Its row must not block the 16th, and as the entry did run
    // on the 15th, nothing is left over to run for that day: one new run, not two.
    Start({2026, 12, 16, 9, 0, 0});
    PassAt({2026, 12, 16, 9, 45, 0});
    EXPECT_EQ(m_work.m_runs, (std::vector<wxString>{"12/15/2026 09:31:00 Night shift", "12/16/2026 09:45:00 Night shift"}));
}

TEST_F(ScheduleRunnerTest, WhatWasDueBeforeMidnightAndDidNotRunRunsOnceAfterItAsThatDaysOrIsNamed)
{
    // Tuesday the 15th: one entry ran before the day ended, three were due and did not.
    WriteSchedule(Domain(), InactiveSchedule("Ran", {"Daily;-;22:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Late", {"Daily;-;23:59;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Tuesdays", {"Weekly;Tue;23:59;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Fifteenth", {"Monthly;15;23:30;12/01/2024;every"}));
    WriteSchedule(Domain(), InactiveSchedule("Wednesdays", {"Weekly;Wed;23:59;12/01/2024;-"}));
    const std::string log = m_root.Path("prog/TempData/TQBK Backup/ZMRKSchlogfile");
    struct Case
    {
        const char* name;
        bool bBinds;
        std::vector<wxString> runs;
        std::string errorFile;
    };
    // The bind error " Invalid credential !" is put in without its leading space, and the sentence
    // adds its own full stop, which gives "!." at the end.
    const std::string notRun = " of December 15 2026 did not run that day and cannot run after it: Invalid credential !.\r\n";
    const std::vector<Case> cases = {
        {"it binds", true, {"12/16/2026 00:00:40 Fifteenth", "12/16/2026 00:00:40 Late", "12/16/2026 00:00:40 Tuesdays"}, ""},
        {"it does not bind", false, {},
         "The schedule \"Fifteenth\" (Monthly at 23:30)" + notRun + "The schedule \"Late\" (Daily at 23:59)" + notRun +
             "The schedule \"Tuesdays\" (Weekly at 23:59)" + notRun},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both cases play the same two days. Without removing the log and the error file, the
        // second case would start from a log of the 16th and the first case's notes.
        std::filesystem::remove(log);
        std::filesystem::remove(Domain() + "/error.txt");
        m_work.m_runs.clear();
        m_work.m_bBinds = true;
        Start({2026, 12, 15, 21, 0, 0});
        // At 22:00:30 one entry is due. The other times, 23:30 and 23:59, are still ahead, and no
        // further pass comes on the 15th, so those entries are left over.
        PassAt({2026, 12, 15, 22, 0, 30});
        ASSERT_EQ(RunsOf(m_work.m_runs, "Ran"), std::vector<wxString>{"12/15/2026 22:00:30"});
        m_work.m_runs.clear();

        m_work.m_bBinds = c.bBinds;
        // The first pass of the 16th looks back at the 15th. Late, Tuesdays and Fifteenth were due
        // then and have no row; Ran has one, and Wednesdays was not due on a Tuesday. The runs
        // carry the time of this pass.
        PassAt({2026, 12, 16, 0, 0, 40});
        std::vector<wxString> runs = m_work.m_runs;
        // The order between entries of one pass is not what is tested. The times are equal, so
        // sorting puts the runs in order of name.
        std::sort(runs.begin(), runs.end());
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(std::filesystem::exists(Domain() + "/error.txt") ? ReadAllBytes(Domain() + "/error.txt") : "",
                  c.errorFile);
        // Runs of a day that is gone are in neither the new day's list nor its log.
        EXPECT_TRUE(m_dlg->ScheduleRuns().Rows().empty());
        EXPECT_EQ(Hex(ReadAllBytes(log)), Hex(LeBytes("December162026\n")));

        // Once: the passes after it run only what the new day has due.
        m_work.m_bBinds = true;
        m_work.m_runs.clear();
        // Binding works again here, yet in the second case the three entries of the 15th are not
        // tried anew: they were named in the error file, and that settled them.
        PassAt({2026, 12, 16, 0, 1, 10});
        EXPECT_TRUE(m_work.m_runs.empty());
        PassAt({2026, 12, 16, 23, 59, 10});
        runs = m_work.m_runs;
        std::sort(runs.begin(), runs.end());
        // Late runs for the 16th although it already ran after midnight for the 15th, as that run
        // is not in the new day's list. Ran, due since 22:00, is caught up by this pass, while
        // Tuesdays and Fifteenth have no day today.
        EXPECT_EQ(runs, (std::vector<wxString>{"12/16/2026 23:59:10 Late", "12/16/2026 23:59:10 Ran",
                                               "12/16/2026 23:59:10 Wednesdays"}));
    }
}

TEST_F(ScheduleRunnerTest, WhatTheBuilderAndTheMailAreGiven)
{
    ScheduleSettings schedule = InactiveSchedule("Units", {"Daily;-;09:00;12/01/2024;-"});
    // The settings give the period before the account type, the other way round from the lists
    // compared below. The inactive report is not set here; its "USER/COMPUTER" and "7" come from
    // InactiveSchedule.
    schedule.m_neverLoggedOn = {true, "", "USER ONLY"};
    schedule.m_realLastLogon = {true, "Custom 45", "COMPUTER ONLY"};
    schedule.m_bDontSendBlank = true;
    schedule.m_bPDF = true;
    // A subject of nothing but spaces counts as empty, so the mail gets the default subject
    // checked below.
    schedule.m_strSubject = "   ";
    schedule.m_strOUText = "[SELECTED]";
    // The units reach the builder twice: their names joined as "Staff; Lab", and their
    // distinguished names as a list, because those contain commas and must stay whole.
    schedule.m_units = {{"Staff", "OU=Staff,DC=quellbrook,DC=test"}, {"Lab", "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"}};
    WriteSchedule(Domain(), schedule);
    Start({2026, 12, 15, 9, 0, 0});
    PassAt({2026, 12, 15, 9, 0, 30});

    ASSERT_EQ(m_work.m_requests.size(), 1u);
    const AccountReportsRequest& r = m_work.m_requests[0];
    const auto report = [](const ScheduledReport& chosen) {
        return std::vector<wxString>{chosen.m_bChosen ? "chosen" : "-", chosen.m_strAccountType, chosen.m_strPeriod};
    };
    EXPECT_EQ(report(r.m_neverLoggedOn), (std::vector<wxString>{"chosen", "USER ONLY", ""}));
    EXPECT_EQ(report(r.m_realLastLogon), (std::vector<wxString>{"chosen", "COMPUTER ONLY", "Custom 45"}));
    EXPECT_EQ(report(r.m_inactive), (std::vector<wxString>{"chosen", "USER/COMPUTER", "7"}));
    const std::vector<wxString> values = {r.m_strDomain, r.m_account.m_strServer, r.m_account.m_strUser,
                                          r.m_account.m_strPassword, r.m_strUnitNames, r.m_strProgramFolder};
    EXPECT_EQ(values, (std::vector<wxString>{"CORP", "dc1.quellbrook.test", "QUELLBROOK\\admin", "S3cret!",
                                             "Staff; Lab", wxString(m_root.Path("prog/"))}));
    EXPECT_TRUE(r.m_bSelectedUnits);
    EXPECT_EQ(r.m_formats, (std::vector<ReportFormat>{ReportFormat::Csv, ReportFormat::Pdf}));
    EXPECT_TRUE(r.m_bDontSendBlank);
    EXPECT_TRUE(r.m_now == CDateTime(2026, 12, 15, 9, 0, 30));
    EXPECT_EQ(r.m_unitDNs, (std::vector<wxString>{"OU=Staff,DC=quellbrook,DC=test",
                                                  "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"}));
    ASSERT_EQ(m_work.m_mails.size(), 1u);
    const SchedulerMail& mail = m_work.m_mails[0];
    EXPECT_EQ(mail.m_strSubject, "Torvik Quellbrook");
    EXPECT_EQ(mail.m_strRecipients, "admin@quellbrook.test");
    EXPECT_EQ(mail.m_server.m_strServer, "smtp.quellbrook.test");
    EXPECT_EQ(mail.m_strCopyFolder, wxString(m_root.Path("prog/ScheduleLogData/CORP")));
    // The copy's folder is there once the pass is over although the test does not make it, and
    // RecordingWork does not either, so the run makes it before or around the mail.
    EXPECT_TRUE(std::filesystem::is_directory(m_root.Path("prog/ScheduleLogData/CORP")));
    // A failed mail is said in the domain's own error file.
    EXPECT_EQ(mail.m_strDomainFolder, wxString(m_root.Path("prog/info/CORP")));
    EXPECT_FALSE(m_work.m_actionMails[0]);
    // The builder's lists arrive in their places, the empty ones included, so the mail can tell
    // which report a file belongs to.
    EXPECT_EQ(mail.m_attachments, (std::vector<std::vector<wxString>>{{}, {}, {"a.CSV"}}));
    EXPECT_TRUE(mail.m_bScheduleMail);
    EXPECT_TRUE(mail.m_bNoBlankReports);
    EXPECT_EQ(mail.m_strBlankReports, "Never Logged On Accounts Report,");
}

TEST_F(ScheduleRunnerTest, AnActionScheduleBuildsItsReportsAndMailsThemAsActionReports)
{
    ScheduleSettings schedule = InactiveSchedule("Actions", {"Weekly;Tue;09:00;12/01/2024;-"});
    schedule.m_family = ScheduleFamily::Action;
    // InactiveSchedule chooses the inactive report, which is an account report. It is cleared so
    // that the schedule holds action reports alone.
    schedule.m_inactive = {};
    schedule.m_strActionPeriod = "Custom 12";
    schedule.m_allAction = {true, "", "COMPUTER ONLY"};
    // A chosen report without an account type is handed on with an empty one and is not given a
    // default; that is the "chosen " with nothing after it below.
    schedule.m_setPassword = {true, "", ""};
    schedule.m_moved = {true, "", "USER ONLY"};
    schedule.m_bHTML = true;
    schedule.m_strOUText = "N/A";
    WriteSchedule(Domain(), schedule);
    Start({2026, 12, 15, 8, 0, 0}); // a Tuesday
    PassAt({2026, 12, 15, 8, 59, 0});
    EXPECT_TRUE(m_work.m_actionRequests.empty());
    PassAt({2026, 12, 15, 9, 0, 0});
    // A second pass after the entry's time shows that an action entry, too, is built once a day;
    // the request count below would otherwise be 2.
    PassAt({2026, 12, 15, 9, 30, 0});

    EXPECT_TRUE(m_work.m_requests.empty());
    ASSERT_EQ(m_work.m_actionRequests.size(), 1u);
    const ActionReportsRequest& r = m_work.m_actionRequests[0];
    const auto report = [](const ScheduledReport& chosen) {
        return (chosen.m_bChosen ? "chosen " : "- ") + chosen.m_strAccountType;
    };
    const std::vector<wxString> values = {r.m_strPeriod,           report(r.m_allAction), report(r.m_setPassword),
                                          report(r.m_disabled),    report(r.m_moved),     report(r.m_deleted),
                                          r.m_strDomain};
    EXPECT_EQ(values, (std::vector<wxString>{"Custom 12", "chosen COMPUTER ONLY", "chosen ", "- ", "chosen USER ONLY",
                                             "- ", "CORP"}));
    EXPECT_EQ(r.m_formats, (std::vector<ReportFormat>{ReportFormat::Csv, ReportFormat::Html}));
    EXPECT_FALSE(r.m_bDontSendBlank);
    ASSERT_EQ(m_work.m_mails.size(), 1u);
    const SchedulerMail& mail = m_work.m_mails[0];
    EXPECT_TRUE(m_work.m_actionMails[0]);
    EXPECT_EQ(mail.m_attachments, (std::vector<std::vector<wxString>>{{"all.CSV"}, {}, {}, {}, {"deleted.CSV"}}));
    EXPECT_EQ(mail.m_strBlankReports, "Set Password Report,");
    EXPECT_EQ(mail.m_notWritten, std::vector<wxString>{"Account Moved Report.CSV"});
    EXPECT_EQ(mail.m_strCopyName, "Actions");
    ASSERT_EQ(m_dlg->ScheduleRuns().Rows().size(), 1u);
    // An action entry is counted in the same list and form as an account entry, so one due check
    // serves both.
    EXPECT_TRUE(m_dlg->ScheduleRuns().Rows()[0] == (ScheduleRunRow{"CORP", "Actions", "Weekly", "09:00"}));
}

TEST_F(ScheduleRunnerTest, ADomainThatDoesNotBindOrHasNoMailSettingsRunsNothing)
{
    WriteSchedule(Domain(), InactiveSchedule("Daily", {"Daily;-;09:00;12/01/2024;-"}));
    m_work.m_bBinds = false;
    Start({2026, 12, 15, 9, 0, 0});
    PassAt({2026, 12, 15, 9, 0, 30});
    // The bind was tried, so the empty results below come from its failure and not from an entry
    // that was not due.
    EXPECT_EQ(m_work.m_binds.size(), 1u);
    EXPECT_TRUE(m_work.m_runs.empty());
    // A failed bind does not count as a run. The entry stays due, which is what gives the next
    // pass, with binding on, something to refuse.
    EXPECT_TRUE(m_dlg->ScheduleRuns().Rows().empty());

    m_work.m_bBinds = true;
    // Binding works from here on, so the missing mail settings are the one thing left that keeps
    // the still due entry from running.
    std::filesystem::remove(Domain() + "/EmailSetting/selectEmailsettingfile");
    PassAt({2026, 12, 15, 9, 1, 0});
    EXPECT_TRUE(m_work.m_runs.empty());
}

// The clock steps 30 seconds at a time through the real time zone's rules, so the wall time jumps
// from 01:59:30 to 03:00:00 in March and goes through 02:00 to 02:59 twice in October.
TEST_F(ScheduleRunnerTest, EachEntryRunsOnceADayAcrossBothDaylightSavingSwitches)
{
    ScopedTimeZone berlin("Europe/Berlin");
    WriteSchedule(Domain(), InactiveSchedule("Two", {"Daily;-;02:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Half", {"Daily;-;02:30;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Three", {"Daily;-;03:00;12/01/2024;-"}));
    // 29 March and 25 October 2026 at 00:00 local time.
    const struct
    {
        time_t midnight;
        std::vector<wxString> runs;
    } days[] = {
        {1774738800, {"03/29/2026 03:00:00 Half", "03/29/2026 03:00:00 Three", "03/29/2026 03:00:00 Two"}},
        {1792879200, {"10/25/2026 02:00:00 Two", "10/25/2026 02:30:00 Half", "10/25/2026 03:00:00 Three"}},
    };
    // Each day gets 6 * 3600 / 30 = 720 passes. In March 02:00 and 02:30 do not exist, so both
    // entries wait for 03:00:00 and run there with Three. In October Two and Half run the first
    // time their minute comes; when the clock goes back to 02:00 their rows are already in the
    // day's list, so the second hour adds nothing.
    for (const auto& day : days)
    {
        m_work.m_runs.clear();
        Start(CDateTime(day.midnight));
        // Five hours of wall time, and one more in October.
        for (time_t t = day.midnight; t < day.midnight + 6 * 3600; t += 30)
            PassAt(CDateTime(t));
        std::vector<wxString> runs = m_work.m_runs;
        // Sorts by the time of day, the eight characters from position 11, and then by name, so
        // that the three runs at 03:00:00 in March have a fixed order.
        std::sort(runs.begin(), runs.end(), [](const wxString& a, const wxString& b) {
            return a.Mid(11, 8) + a.AfterLast(' ') < b.Mid(11, 8) + b.AfterLast(' ');
        });
        EXPECT_EQ(runs, day.runs);
    }
}

TEST_F(ScheduleRunnerTest, APassListsInfoOnceHoweverManyFoldersAMemberMadeThere)
{
    WriteSchedule(Domain(), InactiveSchedule("Daily", {"Daily;-;09:00;12/01/2024;-"}));
    for (int i = 0; i < 3000; ++i)
        std::filesystem::create_directory(m_root.Path("prog/info/EMPTY" + std::to_string(i)));
    // A name that is not UTF-8 is no path of the system's text: it is named, not run.
    std::filesystem::create_directory(m_root.Path("prog/info/BAD\xff\xfe"));
    // The start comes before the capture, so the text compared below is what the passes and the
    // alert timer say.
    Start({2026, 12, 15, 8, 0, 0});

    testing::internal::CaptureStderr();
    // The count goes on for the whole process, so the difference is what one pass adds. One
    // listing for each folder would make it grow with the 3000 folders.
    size_t before = InfoFolderListings();
    PassAt({2026, 12, 15, 9, 0, 30});
    EXPECT_EQ(InfoFolderListings() - before, 1u);
    before = InfoFolderListings();
    // The timer is called without running queued work, so the listing counted next is made in the
    // call itself.
    m_dlg->OnTimer(kAlertTimerId);
    EXPECT_EQ(InfoFolderListings() - before, 1u);
    PassAt({2026, 12, 15, 9, 1, 0});
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_EQ(RunsOf(m_work.m_runs, "Daily"), (std::vector<wxString>{"12/15/2026 09:00:30"}));
    // The whole captured text is compared, so the folder is named once over three timer calls, not
    // once for each. The two bad bytes are shown as \xFF and \xFE, which keeps the line readable
    // text.
    EXPECT_EQ(stderrText, "The folder \"" + m_root.Path("prog/info/") +
                              "BAD\\xFF\\xFE\" has a name that is not valid UTF-8; it is not run.\n");
    // Folders without a connection file are no domains, and nothing is said about them.
    EXPECT_FALSE(std::filesystem::exists(m_root.Path("prog/info/EMPTY0/error.txt")));
    EXPECT_FALSE(std::filesystem::exists(Domain() + "/error.txt"));
}

TEST_F(ScheduleRunnerTest, EachUnusableFileIsNamedOnceWithItsPathAndReason)
{
    WriteSchedule(Domain(), InactiveSchedule("Daily", {"Daily;-;09:00;12/01/2024;-"}));
    const std::string schedule = Domain() + "/ScheduleSetting/Daily";
    const std::string mail = Domain() + "/EmailSetting/selectEmailsettingfile";
    const std::string connection = Domain() + "/AdsSetting/AdsSettingFile";
    const std::string wholeSchedule = ReadAllBytes(schedule);
    const std::string wholeMail = ReadAllBytes(mail);
    const std::string wholeConnection = ReadAllBytes(connection);
    // Cutting two bytes takes off one whole character, so that schedule fails on its lines; adding
    // one byte makes the count odd and fails earlier, with another reason. The settings files are
    // cut just behind their last line break, which leaves 6 of 7 and 3 of 4 lines. The length 2 in
    // the string is needed, as "\n\0" without it would end at the zero byte.
    const struct
    {
        const char* name;
        std::string path;
        std::string bytes;
        std::string note;
    } cases[] = {
        {"a schedule cut short", schedule, wholeSchedule.substr(0, wholeSchedule.size() - 2),
         "\"" + schedule + "\" is not a schedule file: its lines are not those of a whole schedule (cut short, or a "
         "line out of place). The schedule does not run.\r\n"},
        {"a schedule of an odd byte count", schedule, wholeSchedule + "x",
         "\"" + schedule + "\" is not a schedule file: it has an odd number of bytes, so it ends inside a character. "
         "The schedule does not run.\r\n"},
        {"mail settings cut short", mail, wholeMail.substr(0, wholeMail.rfind(std::string("\n\0", 2)) + 2),
         "\"" + mail + "\" is damaged: it holds 6 lines, not 7. No schedule of the domain runs.\r\n"},
        {"a connection file cut short", connection,
         wholeConnection.substr(0, wholeConnection.rfind(std::string("\n\0", 2)) + 2),
         "\"" + connection + "\" is damaged: it holds 3 lines, not 4. No schedule of the domain runs.\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAllBytes(c.path, c.bytes);
        std::filesystem::remove(Domain() + "/error.txt");
        m_work.m_runs.clear();
        Start({2026, 12, 15, 8, 0, 0});
        PassAt({2026, 12, 15, 9, 0, 30});
        // The second pass meets the same damaged file, yet the error file must still hold a single
        // note. As nothing ran, the entry is still due in the next case too.
        PassAt({2026, 12, 15, 9, 1, 0});
        EXPECT_TRUE(m_work.m_runs.empty());
        EXPECT_EQ(ReadAllBytes(Domain() + "/error.txt"), c.note);
        // All three files are put back whichever one was damaged, so that each case has one fault
        // and one note.
        WriteAllBytes(schedule, wholeSchedule);
        WriteAllBytes(mail, wholeMail);
        WriteAllBytes(connection, wholeConnection);
    }
}

namespace
{
/// Builds the reports of the domain folder "AHELD" only once it is let go.
class HoldingWork : public RecordingWork
{
public:
    using RecordingWork::RecordingWork;
    // The build is counted before it waits, so a test can see that it has begun. The lock ends
    // with the block, so the base call is made without it, and the request is recorded only after
    // the hold. Other folders go straight through.
    ScheduledReportsResult BuildAccountReports(const AccountReportsRequest& request) override
    {
        if (request.m_strReportFolder == "AHELD")
        {
            std::unique_lock<std::mutex> lock(m_holdLock);
            ++m_nHeldBuilds;
            // The condition covers both a wake-up without cause and a LetGo that came before the
            // wait, whose notice would otherwise be missed for good.
            m_letGo.wait(lock, [&] { return m_bLetGo; });
        }
        return RecordingWork::BuildAccountReports(request);
    }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_holdLock);
            // The flag is not set back, so after LetGo later builds of "AHELD" no longer wait.
            // Setting it under the lock keeps the change from slipping in between the waiter's
            // check and its sleep.
            m_bLetGo = true;
        }
        m_letGo.notify_all();
    }
    int HeldBuilds()
    {
        // The count is raised on the run's own thread, so the test reads it under the same lock.
        std::lock_guard<std::mutex> lock(m_holdLock);
        return m_nHeldBuilds;
    }

private:
    std::mutex m_holdLock;
    std::condition_variable m_letGo;
    bool m_bLetGo = false;
    int m_nHeldBuilds = 0;
};

/// Whatever fails in a test, the held build ends before the scheduler waits for it.
struct LetGoAtEnd
{
    // A reference, so the work must outlive this object.
    HoldingWork& m_work;
    ~LetGoAtEnd() { m_work.LetGo(); }
};
}

// A domain whose reports take long holds up neither the other domain nor the passes: its entry is
// not run again while it is built, and counts as run once its mail went.
TEST_F(ScheduleRunnerTest, ADomainWhoseReportsDoNotEndHoldsUpNoOtherAndIsNotRunAgain)
{
    const std::string held = m_root.Path("prog/info/AHELD");
    MakeScheduleDomain(held, "HELD", {"dc2.quellbrook.test", "QUELLBROOK\\admin", "S3cret!"}, MailServer());
    WriteSchedule(held, InactiveSchedule("Held", {"Daily;-;09:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Quick", {"Daily;-;09:00;12/01/2024;-"}));
    HoldingWork work(m_fakes.m_clock);
    CScheduleRunner runner(work);
    m_fakes.m_clock.m_now = CDateTime(2026, 12, 15, 8, 0, 0);
    // The fixture's Start would connect m_runner, which uses the plain m_work, so the dialog is
    // put together here with the holding runner and the same fake seams.
    m_dlg = std::make_unique<CTorvikQuellbrookSchDlg>(
        SchedulerSeams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_fakes.m_engine, runner});
    m_dlg->OnInitDialog();
    // Declared after work, so it is destroyed before it: LetGo is called while the work still
    // exists, even when a failed assertion leaves the test early.
    const LetGoAtEnd letGo{work};

    // The call comes back although the held build does not end, which shows that the pass waits
    // for a run for a limited time and that the domains do not run one after the other.
    PassAt({2026, 12, 15, 9, 0, 30});
    EXPECT_EQ(RunsOf(work.m_runs, "Quick").size(), 1u);
    EXPECT_EQ(work.HeldBuilds(), 1);
    PassAt({2026, 12, 15, 9, 1, 0});
    // Held is still due by the list, as it has no row yet. Its folder's run is still going, and
    // that is what keeps this pass from starting it a second time.
    EXPECT_EQ(work.HeldBuilds(), 1);
    EXPECT_EQ(RunsOf(work.m_runs, "Quick").size(), 1u);

    work.LetGo();
    const std::string log = m_root.Path("prog/TempData/TQBK Backup/ZMRKSchlogfile");
    // The lines stand in the order in which the mails went, so Quick comes before Held. The first
    // field is the folder name, AHELD, not the domain HELD written in the connection.
    const std::string expected = LeBytes("December152026\nCORP`Quick`Daily`09:00\nAHELD`Held`Daily`09:00\n");
    // The limit is in real time, because the simulated clock stands still while the run's thread
    // finishes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadAllBytes(log) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Hex(ReadAllBytes(log)), Hex(expected));
    EXPECT_EQ(m_dlg->ScheduleRuns().Rows().size(), 2u);
    PassAt({2026, 12, 15, 9, 2, 0});
    // The run has ended and the folder is free again. What stops a second build now is the row in
    // the day's list.
    EXPECT_EQ(work.HeldBuilds(), 1);
    // The dialog refers to the local runner and work, so it must be gone before they leave scope;
    // TearDown would come too late.
    m_dlg.reset();
}

// A copy of the domain folder whose reports never end, its domain line the real folder's: the real
// folder's entry still runs at every due pass, each folder builds into its own report folder, and
// the copy's run is named once in its own error file when it goes on too long.
TEST_F(ScheduleRunnerTest, AStalledCopyOfADomainFolderHoldsUpNeitherTheRealFolderNorItsReports)
{
    const std::string held = m_root.Path("prog/info/AHELD");
    // Both folders hold the same domain line, CORP, so anything kept by that line would mix the
    // two: the check for a run still going, the day's rows and the report files. The folder name
    // tells them apart.
    MakeScheduleDomain(held, "CORP", {"dc1.quellbrook.test", "QUELLBROOK\\admin", "S3cret!"}, MailServer());
    WriteSchedule(held, InactiveSchedule("Copy", {"Daily;-;09:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Morning", {"Daily;-;09:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Later", {"Daily;-;09:01;12/01/2024;-"}));
    HoldingWork work(m_fakes.m_clock);
    CScheduleRunner runner(work);
    m_fakes.m_clock.m_now = CDateTime(2026, 12, 15, 8, 0, 0);
    SchedulerSeams seams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_fakes.m_engine, runner};
    // The bound is 200 milliseconds of real time, short enough to be passed in the test, and
    // appears in the note as 0.2 seconds.
    seams.m_nLongRunMs = 200;
    m_dlg = std::make_unique<CTorvikQuellbrookSchDlg>(seams);
    m_dlg->OnInitDialog();
    const LetGoAtEnd letGo{work};

    PassAt({2026, 12, 15, 9, 0, 30});
    EXPECT_EQ(work.HeldBuilds(), 1);
    EXPECT_EQ(RunsOf(work.m_runs, "Morning").size(), 1u);
    PassAt({2026, 12, 15, 9, 1, 0});
    // Later falls due while the copy is still held, so this run shows that a new run of the real
    // folder can start and not merely that an earlier one could finish.
    EXPECT_EQ(RunsOf(work.m_runs, "Later").size(), 1u);
    EXPECT_EQ(work.HeldBuilds(), 1);
    // Morning and Later have been mailed; the copy cannot have been, as its build has not come
    // back.
    ASSERT_EQ(work.m_mails.size(), 2u);
    for (const SchedulerMail& sent : work.m_mails)
        EXPECT_EQ(sent.m_strReportFolder, "CORP");

    // Passes go on while the copy is held; one of them finds it going longer than the bound.
    const std::string error = held + "/error.txt";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The simulated time stays at 09:02, since real time decides whether a run is too long. The
    // passes go on until one of them writes the note.
    while (!std::filesystem::exists(error) && std::chrono::steady_clock::now() < deadline)
        PassAt({2026, 12, 15, 9, 2, 0});
    // One more pass after the note is there: if the note were written at each pass, the length
    // check below would find a second one.
    PassAt({2026, 12, 15, 9, 3, 0});
    const std::string said = ReadAllBytes(error);
    const std::string begin = "The scheduled reports run of \"AHELD\" started at ";
    const std::string end = " has not ended after 0.2 seconds; it is not started again until it ends.\r\n";
    EXPECT_EQ(said.substr(0, begin.size()), begin) << said;
    // Stops the test if the text is too short, as the subtraction in the next line would otherwise
    // wrap round to a huge position.
    ASSERT_GE(said.size(), begin.size() + end.size());
    EXPECT_EQ(said.substr(said.size() - end.size()), end);
    // Once, and the time of day it started, HH:MM:SS, between.
    EXPECT_EQ(said.size(), begin.size() + 8 + end.size());
    EXPECT_FALSE(std::filesystem::exists(Domain() + "/error.txt"));

    work.LetGo();
    const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Three rows are awaited, Morning, Later and Copy. The copy's row comes from its own thread
    // some time after LetGo, hence the polling.
    while (m_dlg->ScheduleRuns().Rows().size() < 3 && std::chrono::steady_clock::now() < ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The copy's request is recorded after its hold ends, so it is the third. By now no run is
    // adding requests, and the list can be read.
    ASSERT_EQ(work.m_requests.size(), 3u);
    std::set<wxString> folders;
    for (const AccountReportsRequest& request : work.m_requests)
    {
        EXPECT_EQ(request.m_strDomain, "CORP");
        folders.insert(request.m_strReportFolder);
    }
    EXPECT_EQ(folders, (std::set<wxString>{"AHELD", "CORP"}));
    m_dlg.reset();
}

// A stop asked while an entry's reports are built, or while their mail goes and does not get
// through, leaves that entry and the one after it due for the next start: nothing more is built,
// mailed or counted as run.
TEST_F(ScheduleRunnerTest, AStopDuringTheReportsOrTheirMailLeavesTheEntriesDue)
{
    WriteSchedule(Domain(), InactiveSchedule("First", {"Daily;-;09:00;12/01/2024;-"}));
    WriteSchedule(Domain(), InactiveSchedule("Second", {"Daily;-;09:00;12/01/2024;-"}));
    // The two rounds raise the stop at different places, and in both the first entry must stay
    // due. Each has its own work, list and notes, so nothing carries over from one to the other.
    for (const bool bWhileMailing : {false, true})
    {
        SCOPED_TRACE(bWhileMailing ? "while mailing" : "while building");
        std::atomic<bool> bStop{false};
        RecordingWork work(m_fakes.m_clock);
        // Runs inside the build. It raises the stop in the first round and leaves it down in the
        // second, where the build must finish so that the mail is reached.
        work.m_onBuild = [&] { bStop = !bWhileMailing; };
        work.m_onMail = [&] {
            // The stop and the failed mail come together. A mail that did not get through must not
            // count as run, or the reports of that day would be missing after the next start.
            bStop = true;
            return false;
        };
        CScheduleRunner runner(work);
        CScheduleRunList runs;
        CSchedulerNotes notes;
        const std::string runLog = m_root.Path(bWhileMailing ? "mailing.log" : "building.log");
        m_fakes.m_clock.m_now = {2026, 12, 15, 9, 0, 30};
        // The runner is called directly, without dialog or timer, so the test holds the stop flag
        // itself and can hand it in as the token that the run asks.
        runner.RunSchedules({m_fakes.m_clock, wxString(m_root.Path("prog/")), runs, wxString(runLog), notes,
                             StopToken(bStop)});
        // One request in both rounds: First was built, and Second, due at the same time, was not
        // begun after the stop.
        EXPECT_EQ(work.m_requests.size(), 1u);
        // A stop during the build keeps the finished reports from being mailed. In the second
        // round the one mail is the attempt that failed, and it is not repeated.
        EXPECT_EQ(work.m_mails.size(), bWhileMailing ? 1u : 0u);
        EXPECT_TRUE(runs.Rows().empty());
        EXPECT_FALSE(std::filesystem::exists(runLog));
    }
}
