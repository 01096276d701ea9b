// The dashboard page under the X server against the Samba domain, dated from the inactive cases'
// reference day: the counts of both panels and the actions chart of fixture day files, a panel's
// Refresh, the connection failures, a stopped controller, and the busy flags in the main frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "TorvikQuellbrook/reportpages/CAuditGraph2DBar.h"
#include "TorvikQuellbrook/reportpages/CBarChart.h"
#include "TorvikQuellbrook/reportpages/CChartPanel.h"
#include "TorvikQuellbrook/reportpages/CDashBoardReport.h"
#include "TorvikQuellbrook/reportpages/CDomainDashboard.h"
#include "TorvikQuellbrook/reportpages/CGraph2DBar.h"
#include "core/settings/AddDomain.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/controls/CLabel.h"
#include "platform/files/SettingsFile.h"
#include "support/OffWindowThread.h"
#include "support/DomainFixture.h"
#include "support/SilentPort.h"
#include "support/ActionLogLines.h"
#include "support/ScopedMachineKey.h"
#include "support/ScopedTimeZone.h"
#include "support/WithoutDc2.h"
#include "window/TorvikQuellbrook/frame/MainFrameFixture.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"
#include "window/DrawnWindow.h"

namespace
{
wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

class CDomainDashboardTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        m_key = std::make_unique<ScopedMachineKey>(m_temp.Path("machine.key"));
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK/AdsSetting"));
        WriteConnection(Peer("TQB_ADMIN_PASSWORD"));
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "Dashboard"));
        m_pPage = new CDomainDashboard(m_pFrame, DomainOfTab{"QUELLBROOK", Folder()});
        const int* d = DomainFixture::kInactiveReferenceDay;
        const CDateTime today(d[0], d[1], d[2], d[3], d[4], d[5]);
        Report()->m_clock = [today] { return today; };
        m_pFrame->SetClientSize(1000, 640);
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(m_pFrame));
    }

    void WriteConnection(const wxString& strPassword)
    {
        const FileResult connectionWritten =
            WriteConnectionFile(Folder(), "quellbrook", {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), strPassword});
        ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    }
    void Day(const std::string& logFolder, const std::string& name, const std::string& ascii)
    {
        WriteActionLogDay(m_temp.Path("QUELLBROOK"), logFolder, name, ascii);
    }
    wxString Folder() const { return wxString::FromUTF8(m_temp.Path("QUELLBROOK")); }
    CDashBoardReport* Report() const { return m_pPage->GetReport(); }
    CGraph2DBar* Users() const { return Report()->GetUsersPanel(); }
    CGraph2DBar* Computers() const { return Report()->GetComputersPanel(); }
    CAuditGraph2DBar* Actions() const { return Report()->GetActionsPanel(); }

    static std::vector<int> Bars(const CBarChart& chart, size_t nCategory)
    {
        std::vector<int> values;
        for (size_t s = 0; s < chart.GetSeriesCount(); ++s)
            values.push_back(chart.GetValue(s, nCategory));
        return values;
    }
    static bool ButtonsEnabled(CGraph2DBar& panel)
    {
        return panel.FindWindow(IDC_GRAPH_REFRESH)->IsEnabled() && panel.FindWindow(IDC_GRAPH_SELECT_OUS)->IsEnabled();
    }
    /// Both inactive panels idle again: a count that started has ended.
    bool CountsShown() const
    {
        return !Report()->IsCounting() && !Users()->IsBusyShown() && !Computers()->IsBusyShown();
    }
    bool ActionsShown() const
    {
        // Refresh is off from the start until a reading has been shown.
        return !Actions()->IsWorking() && Actions()->FindWindow(IDC_AUDIT_REFRESH)->IsEnabled() &&
               !Actions()->IsBusyShown();
    }
    void ClickRefresh(CGraph2DBar& panel)
    {
        wxCommandEvent click(wxEVT_BUTTON, IDC_GRAPH_REFRESH);
        click.SetEventObject(panel.FindWindow(IDC_GRAPH_REFRESH));
        panel.FindWindow(IDC_GRAPH_REFRESH)->ProcessWindowEvent(click);
    }

    ScopedTimeZone m_utc{"UTC"};
    std::unique_ptr<ScopedMachineKey> m_key;
    wxFrame* m_pFrame = nullptr;
    CDomainDashboard* m_pPage = nullptr;
};
} // namespace

TEST_F(CDomainDashboardTest, FirstShowingCountsBothKindsAndChartsTheActionsOfTheDayFiles)
{
    // The reference day is 06/15/2026.
    Day("SetRandomPassLog", "06_15_2026.txt", ActionLogLines(3));
    Day("SetRandomPassLog", "06_07_2026.txt", ActionLogLines(1));
    Day("DisableAccountLog", "05_31_2026.txt", ActionLogLines(4));
    Day("MoveAccountLog", "05_16_2026.txt", ActionLogLines(2));
    Day("DeleteAccountLog", "06_16_2026.txt", ActionLogLines(5));
    Day("DeleteAccountLog", "06_12_copy_ 2026.txt", ActionLogLines(5));

    m_pPage->SetDomain("  QUELLBROOK ");
    ASSERT_TRUE(PumpUntil([&] { return Report()->GetUserCounts()[0] > 0 && CountsShown(); }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return ActionsShown() && !AllZero(Actions()->GetCounts()); }, 20000));
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;

    EXPECT_EQ(Bars(*Users()->GetChart(), 0), (std::vector<int>{8, 6, 5}));
    EXPECT_EQ(Bars(*Computers()->GetChart(), 0), (std::vector<int>{4, 3, 3}));
    for (CGraph2DBar* pPanel : {Users(), Computers()})
    {
        EXPECT_TRUE(pPanel->IsChartShown());
        EXPECT_FALSE(pPanel->IsNoDataShown());
        EXPECT_TRUE(ButtonsEnabled(*pPanel));
    }
    EXPECT_EQ(m_pPage->GetWarning()->GetLabel(), "");

    // Set Password, Disable, Move, Delete for 7, 15 and 30 days.
    const CBarChart& actions = *Actions()->GetChart();
    EXPECT_EQ(Bars(actions, 0), (std::vector<int>{3, 0, 0, 0}));
    EXPECT_EQ(Bars(actions, 1), (std::vector<int>{4, 4, 0, 0}));
    EXPECT_EQ(Bars(actions, 2), (std::vector<int>{4, 4, 2, 0}));
    EXPECT_TRUE(Actions()->IsChartShown());
    EXPECT_TRUE(Actions()->FindWindow(IDC_AUDIT_REFRESH)->IsEnabled());

    // A picture of the counted page, to look at by eye: dashboard-page.png in TQB_SCREENSHOT_DIR.
    ShootWindow(*m_pFrame, "dashboard-page.png");
    ASSERT_TRUE(PumpUntilSettled());

    // A panel's Refresh recounts its own kind only: busy, its buttons off, the other panel as it was.
    ClickRefresh(*Users());
    EXPECT_TRUE(Users()->IsBusyShown());
    EXPECT_FALSE(ButtonsEnabled(*Users()));
    EXPECT_TRUE(Computers()->IsChartShown());
    EXPECT_TRUE(ButtonsEnabled(*Computers()));
    ASSERT_TRUE(PumpUntil([&] { return Report()->IsCounting(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return CountsShown(); }, 60000));
    EXPECT_EQ(Bars(*Users()->GetChart(), 0), (std::vector<int>{8, 6, 5}));
    EXPECT_TRUE(ButtonsEnabled(*Users()));

    // New day files: the actions chart's Refresh reads them again.
    Day("DeleteAccountLog", "06_14_2026.txt", ActionLogLines(6));
    wxCommandEvent click(wxEVT_BUTTON, IDC_AUDIT_REFRESH);
    Actions()->ProcessWindowEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return ActionsShown() && Actions()->GetCounts()[3][0] == 6; }, 20000));
    EXPECT_EQ(Bars(actions, 2), (std::vector<int>{4, 4, 2, 6}));
    EXPECT_TRUE(m_boxes.empty());
}

// Until a panel's count is in, it says it is counting and shows no bars: before the first showing,
// while a controller that never answers holds the connection check, and the actions panel before
// its first reading. A person would read bars of 0 as "no stale accounts".
TEST_F(CDomainDashboardTest, UntilItsCountIsInEachPanelSaysItIsCountingAndShowsNoBars)
{
    const auto expectCounting = [](CChartPanel& panel) {
        EXPECT_TRUE(panel.IsBusyShown());
        EXPECT_FALSE(panel.IsChartShown());
        EXPECT_FALSE(panel.IsNoDataShown());
        wxWindow* pCounting = panel.FindWindow(IDC_CHART_COUNTING);
        ASSERT_NE(pCounting, nullptr);
        EXPECT_TRUE(pCounting->IsShownOnScreen());
        EXPECT_EQ(pCounting->GetLabel(), "Counting...");
        // Whole and inside the panel, under the clip's place.
        EXPECT_TRUE(wxRect(panel.GetClientSize()).Contains(pCounting->GetRect()));
        EXPECT_GE(pCounting->GetSize().x, pCounting->GetBestSize().x);
    };
    for (CChartPanel* pPanel : {static_cast<CChartPanel*>(Users()), static_cast<CChartPanel*>(Computers()),
                                static_cast<CChartPanel*>(Actions())})
    {
        SCOPED_TRACE("before the first showing");
        expectCounting(*pPanel);
    }

    SilentPort silent("127.0.0.1");
    ASSERT_NE(0, silent.Port());
    const FileResult written = WriteConnectionFile(
        Folder(), "quellbrook", {wxString(silent.Server()), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")});
    ASSERT_TRUE(written) << written.m_strError;
    m_pPage->SetDomain("QUELLBROOK");
    ASSERT_TRUE(PumpUntil([&] { return silent.Connections() > 0; }));
    ASSERT_TRUE(Report()->IsCheckingConnection());
    for (CChartPanel* pPanel : {static_cast<CChartPanel*>(Users()), static_cast<CChartPanel*>(Computers())})
    {
        SCOPED_TRACE("while the connection check is held");
        expectCounting(*pPanel);
    }
    // The actions are read from the day files, held by nothing: none, so no data, never bars of 0.
    ASSERT_TRUE(PumpUntil([&] { return ActionsShown(); }, 20000));
    EXPECT_TRUE(Actions()->IsNoDataShown());
    EXPECT_FALSE(Actions()->IsChartShown());
    EXPECT_TRUE(Report()->IsCheckingConnection());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}

TEST_F(CDomainDashboardTest, AWrongPasswordSaysSoAndBothPanelsHaveNoData)
{
    WriteConnection("not the password");
    m_pPage->SetDomain("QUELLBROOK");
    // The bind is asked off the window thread; its answer comes back to it.
    ASSERT_TRUE(PumpUntil([&] { return !m_boxes.empty() && !Report()->IsCheckingConnection(); }));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "\"QUELLBROOK\" Invalid credential !");
    EXPECT_EQ(m_boxes[0].m_strCaption, "Torvik Quellbrook");
    for (CGraph2DBar* pPanel : {Users(), Computers()})
    {
        EXPECT_TRUE(pPanel->IsNoDataShown());
        EXPECT_FALSE(pPanel->IsChartShown());
        EXPECT_FALSE(pPanel->IsBusyShown());
        EXPECT_EQ(pPanel->FindWindow(IDC_CHART_NO_DATA)->GetLabel(), "Data not available");
    }
    // No day files either: the actions chart has no data.
    ASSERT_TRUE(PumpUntil([&] { return ActionsShown(); }, 20000));
    EXPECT_TRUE(Actions()->IsNoDataShown());

    // A panel's Refresh tries again, fails alike and schedules nothing.
    m_boxes.clear();
    ClickRefresh(*Computers());
    ASSERT_TRUE(PumpUntil([&] { return !m_boxes.empty() && !Report()->IsCheckingConnection(); }));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "\"QUELLBROOK\" Invalid credential !");
    EXPECT_TRUE(Computers()->IsNoDataShown());
    EXPECT_TRUE(ButtonsEnabled(*Computers()));

    // The password goes wrong between the showing and the count: the count says so with the
    // error icon, and its panels have no data.
    WriteConnection(Peer("TQB_ADMIN_PASSWORD"));
    m_boxes.clear();
    m_pPage->SetDomain("QUELLBROOK");
    ASSERT_TRUE(PumpUntil([&] { return !Report()->IsCheckingConnection(); }));
    EXPECT_TRUE(m_boxes.empty());
    WriteConnection("not the password");
    ASSERT_TRUE(PumpUntil([&] { return !m_boxes.empty() && CountsShown(); }, 60000));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "\"QUELLBROOK\" Invalid credential !");
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_TRUE(Users()->IsNoDataShown());
    EXPECT_TRUE(Computers()->IsNoDataShown());
    EXPECT_TRUE(ButtonsEnabled(*Users()));
}

using CDomainDashboardWithoutDc2 = WithoutDc2<CDomainDashboardTest>;

TEST_F(CDomainDashboardWithoutDc2, TheWarningLineNamesTheStoppedControllerAndTheCountsStillShow)
{
    m_pPage->SetDomain("QUELLBROOK");
    ASSERT_TRUE(PumpUntil([&] { return Report()->GetUserCounts()[0] > 0 && CountsShown(); }, 90000));
    EXPECT_EQ(m_pPage->GetWarning()->GetLabel(),
              "Dashboard may be Inaccurate because some following DCs are Unavailable :DC2");
    EXPECT_EQ(m_pPage->GetWarning()->GetTextColor(), wxColour(255, 0, 0));
    EXPECT_EQ(Bars(*Users()->GetChart(), 0), (std::vector<int>{11, 7, 6}));
    EXPECT_TRUE(Users()->IsChartShown());
}

namespace
{
/// The dashboard inside the main frame, with the Samba domain and a second domain registered.
class DashboardInFrameTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const DomainSetupOutcome outcome =
            OffWindowThread([&] {
                return AddDomain(PeerValue("TQB_DOMAIN_DNS"), m_strUser, m_strPassword, AddDomainForm::Page);
            });
        ASSERT_TRUE(outcome) << outcome.m_strMessage;
        // Listed before the Samba domain, so that its tab comes second and is not activated first.
        std::filesystem::create_directories(m_temp.Path("prog/info/AAA/AdsSetting"));
        ASSERT_TRUE(WriteSettingsFile(m_temp.Path("prog/info/AAA/AdsSetting/AdsSettingFile"),
                                      {"AAA", "u@d", "p", "127.0.0.9"}, false));
    }
};
} // namespace

TEST_F(DashboardInFrameTest, WhileCountingRemoveDomainIsOffAndTabsSwitchWithoutRecolouring)
{
    NewFrame();
    ASSERT_EQ(Tabs()->GetPageCount(), 2u);
    auto* pView = dynamic_cast<CDomainView*>(Tabs()->GetPage(0));
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->GetDomain().m_strName, m_strNetBIOS);
    auto* pDashboard = dynamic_cast<CDomainDashboard*>(pView->GetRightPage()->GetPage(PAGE_DASHBOARD));
    ASSERT_NE(pDashboard, nullptr);
    CDashBoardReport* pReport = pDashboard->GetReport();
    // The first showing counts; a panel's Refresh counts again, whichever the test meets first.
    ASSERT_TRUE(PumpUntil([&] { return pReport->IsCounting() || pReport->GetUserCounts()[0] > 0; }, 60000));
    if (!pReport->IsCounting())
    {
        ASSERT_TRUE(PumpUntil([&] { return !pReport->GetUsersPanel()->IsBusyShown(); }, 60000));
        wxCommandEvent click(wxEVT_BUTTON, IDC_GRAPH_REFRESH);
        pReport->GetUsersPanel()->ProcessWindowEvent(click);
        ASSERT_TRUE(PumpUntil([&] { return pReport->IsCounting(); }, 5000));
    }

    EXPECT_TRUE(m_pFrame->m_bBusy);
    EXPECT_TRUE(Tabs()->m_bBusy);
    wxUpdateUIEvent update(ID_REMOVE_DOMAIN);
    update.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(update);
    EXPECT_FALSE(update.GetEnabled());
    m_boxes.clear();
    m_pFrame->RemoveCurrentDomain();
    EXPECT_TRUE(m_boxes.empty()); // not even asked

    const wxColour active = Tabs()->GetTabBkColor(0), inactive = Tabs()->GetTabBkColor(1);
    Tabs()->SetActiveTab(1);
    EXPECT_EQ(Tabs()->GetSelection(), 1);
    EXPECT_EQ(Tabs()->GetTabBkColor(0), active);
    EXPECT_EQ(Tabs()->GetTabBkColor(1), inactive);
    EXPECT_EQ(Tabs()->m_iLastActiveTab, 0);

    ASSERT_TRUE(PumpUntil([&] { return !pReport->IsCounting(); }, 60000));
    EXPECT_FALSE(m_pFrame->m_bBusy);
    EXPECT_FALSE(Tabs()->m_bBusy);
    wxUpdateUIEvent after(ID_REMOVE_DOMAIN);
    after.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(after);
    EXPECT_TRUE(after.GetEnabled());
    // The unreachable domain's tab was only switched to: it said nothing.
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}
