// A scheduler with a domain whose alert and schedule are not due makes no directory connection in
// a whole cycle of both timers; once either is due it does. The domain's controller is a listener
// on loopback that counts the connections it is offered and closes each at once.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/settings/AlertSettingsFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/DomainPass.h"
#include "TorvikQuellbrookSch/ScheduleRunner.h"
#include "platform/files/ProgramFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/HangUpPort.h"
#include "support/ScheduleFixture.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

class SchedulerAtRestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        ASSERT_NE(m_listener.Port(), 0);
        // The binds the passes make are the real ones, against the listener.
        m_fakes.m_engine.m_bind = BindDomainOfPass;
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        EmailSettings mail;
        mail.m_strServer = "127.0.0.1";
        mail.m_strPort = "1";
        mail.m_bAuthentication = false;
        mail.m_strSender = "reports@quellbrook.test";
        const wxString server = wxString::Format("127.0.0.1:%d", m_listener.Port());
        MakeScheduleDomain(Domain(""), "CORP", {server, "CORP\\admin", "S3cret!"}, mail);
        WriteSchedule(Domain(""), InactiveSchedule("Evening", {"Daily;-;18:00;12/01/2024;-"}));
        fs::create_directories(Domain("AlertSetting"));
        AlertSettings alert;
        alert.m_strHour = "17";
        alert.m_strMinute = "00";
        alert.m_strInactiveDays = "30";
        alert.m_strActionTemplate = "Do Not Perform any Action";
        alert.m_strSelection = "All";
        ASSERT_TRUE(WriteAlertSettingsFile(Domain("AlertSetting/NotificationFile"), alert));
    }
    void TearDown() override { SetProgramFolder(""); }
    std::string Domain(const std::string& rest) const { return m_root.Path("prog/info/CORP/" + rest); }

    /// Both timers at the given time of 15 December 2026, the schedule worker run to its end.
    void CycleAt(CTorvikQuellbrookSchDlg& dlg, int hour, int minute)
    {
        m_fakes.m_clock.m_now = CDateTime(2026, 12, 15, hour, minute, 0);
        dlg.OnTimer(kAlertTimerId);
        dlg.OnTimer(kScheduleTimerId);
        for (auto& work : m_fakes.m_workers.m_work)
            work();
        m_fakes.m_workers.m_work.clear();
    }

    HangUpPort m_listener;
    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    CScheduleWork m_work;
    CScheduleRunner m_runner{m_work};
};
}

TEST_F(SchedulerAtRestTest, NothingDueMeansNoConnectionAndEachDuePassConnects)
{
    m_fakes.m_clock.m_now = CDateTime(2026, 12, 15, 9, 0, 0);
    CTorvikQuellbrookSchDlg dlg(
        SchedulerSeams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_fakes.m_engine, m_runner});
    dlg.OnInitDialog();
    CycleAt(dlg, 9, 0);
    CycleAt(dlg, 16, 59);
    EXPECT_EQ(m_listener.Connections(), 0);

    // The alert is due: its pass binds (and, the bind failing, logs it and runs nothing).
    CycleAt(dlg, 17, 0);
    EXPECT_GE(m_listener.Connections(), 1);
    EXPECT_TRUE(m_fakes.m_engine.Runs().empty());
    EXPECT_TRUE(fs::exists(Domain("error.txt")));

    // The schedule is due as well: the worker binds too.
    const int nAlertOnly = m_listener.Connections();
    fs::remove(Domain("AlertSetting/NotificationFile"));
    CycleAt(dlg, 18, 0);
    EXPECT_GT(m_listener.Connections(), nAlertOnly);
    EXPECT_TRUE(dlg.ScheduleRuns().Rows().empty());
}
