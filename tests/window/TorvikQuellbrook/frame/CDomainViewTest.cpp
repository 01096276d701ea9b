#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "core/directory/DomainConnection.h"
#include "core/settings/AddDomain.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainEMailSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainNotification.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrook/frame/CDomainLeftPage.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/DomainPageTable.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/reportpages/CDashBoardReport.h"
#include "TorvikQuellbrook/reportpages/CDomainDashboard.h"
#include "TorvikQuellbrook/controls/CGenricTaskPane.h"
#include "TorvikQuellbrook/frame/CMainFrame.h"
#include "TorvikQuellbrook/frame/CTorvikQuellbrookView.h"
#include "TorvikQuellbrook/controls/CTorvikTabCtrl.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/ScopedMachineKey.h"
#include "support/OffWindowThread.h"
#include "window/DrawnWindow.h"
#include "MainFrameFixture.h"

namespace
{
namespace fs = std::filesystem;

// Counts the tab activations each domain view receives.
class CActivationCounter : public wxEventFilter
{
public:
    CActivationCounter() { wxEvtHandler::AddFilter(this); }
    ~CActivationCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == EVT_PRIVATE_MESSAGE_TYPE && event.GetId() == WM_DOMAIN_TAB_ACTIVATED)
        {
            ++m_counts[event.GetEventObject()];
            ++m_nTotal;
        }
        return Event_Skip;
    }
    std::map<const wxObject*, int> m_counts;
    int m_nTotal = 0;
};

/// The frame with the Samba domain or unreachable domains registered.
class CDomainViewTest : public MainFrameWindowTest
{
protected:
    void RegisterSambaDomain()
    {
        const DomainSetupOutcome outcome =
            OffWindowThread([&] {
                return AddDomain(PeerValue("TQB_DOMAIN_DNS"), m_strUser, m_strPassword, AddDomainForm::Page);
            });
        ASSERT_TRUE(outcome) << outcome.m_strMessage;
        m_strNetBIOS = outcome.m_strDomain;
        m_strFolder = outcome.m_strFolder;
        m_account = outcome.m_account;
    }
    /// A domain whose controller is not there: its bind fails at once.
    void RegisterUnreachableDomain(const std::string& name)
    {
        fs::create_directories(m_temp.Path("prog/info/" + name + "/AdsSetting"));
        ASSERT_TRUE(WriteSettingsFile(m_temp.Path("prog/info/" + name + "/AdsSetting/AdsSettingFile"),
                                      {name, "u@d", "p", "127.0.0.9"}, false));
    }
    /// The frame over two domains whose binds are refused at once, once its first tab has activated.
    void NewFrameOverTwoRefusingDomains(const CActivationCounter& counter)
    {
        RegisterUnreachableDomain("ALPHA");
        RegisterUnreachableDomain("BETA");
        NewFrame();
        ASSERT_EQ(2u, Tabs()->GetPageCount());
        ASSERT_TRUE(PumpUntil([&] { return counter.m_nTotal >= 1; }));
    }
    void StorePassword(const wxString& strPassword)
    {
        DomainAccount account = m_account;
        account.m_strPassword = strPassword;
        const FileResult connectionWritten = WriteConnectionFile(m_strFolder, m_strNetBIOS, account);
        ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    }

    CDomainView* View(size_t nTab) const { return dynamic_cast<CDomainView*>(Tabs()->GetPage(nTab)); }

    /// Clicks the task link of that text in the tab's pane, as the user does, and runs its command.
    void ClickTask(CDomainView* pView, const wxString& strText)
    {
        CGenricTaskPane* pPane = pView->GetLeftPage()->GetTaskPane();
        const CGenricTaskPane::Task* pTask = nullptr;
        for (const auto& group : pPane->GetGroups())
            for (const auto& task : group.m_tasks)
                if (task.m_strText == strText)
                    pTask = &task;
        ASSERT_NE(nullptr, pTask) << strText;
        const wxPoint point(pTask->m_rect.x + 40, pTask->m_rect.y + pTask->m_rect.height / 2);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(point);
        up.SetEventObject(pPane);
        pPane->ProcessWindowEvent(up);
    }
    void RunCommand(CDomainView* pView, int nCommand)
    {
        if (nCommand == ID_TASK_ENABLED_DISABLED_USERS)
        {
            // No link in the pane: only the command reaches it.
            wxCommandEvent command(wxEVT_MENU, nCommand);
            pView->GetLeftPage()->ProcessWindowEvent(command);
            return;
        }
        static const std::map<int, const char*> links = {
            {ID_TASK_DASHBOARD, "Dashboard"},
            {ID_TASK_INACTIVE_ACCOUNTS, "Inactive Accounts"},
            {ID_TASK_NEVER_LOGGED_ON, "Never Logged On Accounts"},
            {ID_TASK_REAL_LAST_LOGON, "Real Last Logon Details"},
            {ID_TASK_SOFTWARE_ACTIVITY, "Software Activity Report"},
            {ID_TASK_DOMAIN_CONFIGURATION, "Domain Configuration"},
            {ID_TASK_EMAIL_CONFIGURATION, "Email Configuration"},
            {ID_TASK_ALERT_CONFIGURATION, "Alert Configuration"},
            {ID_TASK_SCHEDULE_REPORTS, "Schedule Reports"},
        };
        ClickTask(pView, links.at(nCommand));
    }
    wxString m_strFolder;
    DomainAccount m_account;
};

TEST_F(CDomainViewTest, EachStartSwitchAddAndRemoveActivatesExactlyOnce)
{
    CActivationCounter counter;
    ASSERT_NO_FATAL_FAILURE(NewFrameOverTwoRefusingDomains(counter));
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(1, counter.m_nTotal);
    EXPECT_EQ(1, counter.m_counts[View(0)]);

    // A click on the other tab switches through SetSelection.
    Tabs()->SetSelection(1);
    EXPECT_TRUE(PumpUntil([&] { return counter.m_nTotal >= 2; }));
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(2, counter.m_nTotal);
    EXPECT_EQ(1, counter.m_counts[View(1)]);

    m_pView->m_bActivateNewTab = true;
    m_pView->AddDomainTab("GAMMA", m_temp.Path("prog/info/GAMMA"));
    EXPECT_TRUE(PumpUntil([&] { return counter.m_nTotal >= 3; }));
    EXPECT_TRUE(PumpUntilSettled());
    ASSERT_EQ(3u, Tabs()->GetPageCount());
    EXPECT_EQ(3, counter.m_nTotal);
    EXPECT_EQ(1, counter.m_counts[View(2)]);
    EXPECT_EQ(2, Tabs()->GetSelection());

    // Removing the active tab activates the one that takes its place, once; removing another, none.
    const std::map<const wxObject*, int> before = counter.m_counts;
    m_pView->OnDomainRemoved(2);
    EXPECT_TRUE(PumpUntil([&] { return counter.m_nTotal >= 4; }));
    EXPECT_TRUE(PumpUntilSettled());
    ASSERT_EQ(2u, Tabs()->GetPageCount());
    CDomainView* pNext = View(static_cast<size_t>(Tabs()->GetSelection()));
    EXPECT_EQ(4, counter.m_nTotal);
    EXPECT_EQ(before.at(pNext) + 1, counter.m_counts[pNext]);
    const int nOther = Tabs()->GetSelection() == 0 ? 1 : 0;
    m_pView->OnDomainRemoved(nOther);
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(4, counter.m_nTotal);
}

// A tab left before its bind has failed shows its dashboard where nobody sees it: it does not take
// the keys, which would switch the tabs back to it, activate it and bind again, two such tabs for ever.
TEST_F(CDomainViewTest, ABindThatFailsAfterItsTabWasLeftLeavesTheOtherTabShown)
{
    CActivationCounter counter;
    ASSERT_NO_FATAL_FAILURE(NewFrameOverTwoRefusingDomains(counter));
    ASSERT_TRUE(PumpUntilSettled());
    // Only the window with the keys hands them to the control asked.
    ASSERT_TRUE(PumpUntil([&] { return HasTheKeys(*m_pFrame); }));
    const size_t nFirst = static_cast<size_t>(Tabs()->GetSelection());
    const size_t nOther = nFirst == 0 ? 1 : 0;
    const auto bindsAnswered = [&](int nActivations) {
        return counter.m_nTotal >= nActivations && !View(0)->IsTestBinding() && !View(1)->IsTestBinding();
    };
    // Each tab once shown with its dashboard, as a person who looked at both has them.
    Tabs()->SetSelection(nOther);
    ASSERT_TRUE(PumpUntil([&] { return bindsAnswered(2); }));
    Tabs()->SetSelection(nFirst);
    ASSERT_TRUE(PumpUntil([&] { return bindsAnswered(3); }));
    ASSERT_TRUE(PumpUntilSettled());
    // The other tab and straight back, before its bind has answered; both binds are refused at once.
    Tabs()->SetSelection(nOther);
    Tabs()->SetSelection(nFirst);
    ASSERT_TRUE(PumpUntil([&] { return bindsAnswered(5); }));
    EXPECT_TRUE(PumpUntilSettled()) << "the tabs kept switching: " << counter.m_nTotal << " activations";
    EXPECT_EQ(static_cast<int>(nFirst), Tabs()->GetSelection());
    EXPECT_EQ(5, counter.m_nTotal);
    EXPECT_EQ(2, counter.m_counts[View(nOther)]);
}

TEST_F(CDomainViewTest, EachTaskLinkShowsItsPageUnderItsCaptionAfterAGoodBind)
{
    RegisterSambaDomain();
    NewFrame();
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    CDomainView* pView = View(0);
    ASSERT_NE(nullptr, pView);
    CDomainRightPage* pHost = pView->GetRightPage();
    // A new view starts on the dashboard, the only page it has made; the pane lists both groups.
    EXPECT_EQ(0, pHost->GetCurrentPage());
    EXPECT_NE(nullptr, pHost->GetPage(0));
    for (int nPage = 1; nPage <= 9; ++nPage)
        EXPECT_EQ(nullptr, pHost->GetPage(nPage)) << nPage;
    CGenricTaskPane* pPane = pView->GetLeftPage()->GetTaskPane();
    ASSERT_EQ(2u, pPane->GetGroups().size());
    EXPECT_EQ("Reports", pPane->GetGroups()[0].m_strCaption);
    EXPECT_EQ("Settings", pPane->GetGroups()[1].m_strCaption);
    EXPECT_EQ(12u, pPane->GetGroups()[0].m_tasks.size()); // five links, a spacer before, between and two after
    EXPECT_EQ(10u, pPane->GetGroups()[1].m_tasks.size());

    struct Case
    {
        int m_nCommand;
        int m_nPage;
        const char* m_szCaption;
    } cases[] = {
        {ID_TASK_DOMAIN_CONFIGURATION, 9, "Domain Configuration"},
        {ID_TASK_INACTIVE_ACCOUNTS, 1, "Inactive Accounts"},
        {ID_TASK_NEVER_LOGGED_ON, 2, "Never Logged On Accounts"},
        {ID_TASK_REAL_LAST_LOGON, 3, "Real Last Logon Accounts"},
        {ID_TASK_SOFTWARE_ACTIVITY, 4, "Software Activity Report"},
        {ID_TASK_ENABLED_DISABLED_USERS, 5, "Enabled/Disabled Users"},
        {ID_TASK_ALERT_CONFIGURATION, 6, "Alert Configuration"},
        {ID_TASK_EMAIL_CONFIGURATION, 7, "Email Configuration"},
        {ID_TASK_SCHEDULE_REPORTS, 8, "Schedule Reports"},
        {ID_TASK_DASHBOARD, 0, "Dashboard"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_nCommand);
        pHost->ShowPage(-1);
        RunCommand(pView, c.m_nCommand);
        ASSERT_TRUE(PumpUntil([&] { return pHost->GetCurrentPage() == c.m_nPage; }));
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
        EXPECT_EQ(c.m_szCaption, pHost->GetCaption());
        CHostedPage* pPage = pHost->GetPage(c.m_nPage);
        // A page still to come shows an empty page under an empty caption.
        EXPECT_EQ(*c.m_szCaption != '\0', pPage != nullptr);
        if (pPage)
        {
            EXPECT_TRUE(pPage->GetPageWindow()->IsShown());
        }
    }

    // The domain configuration page: read-only values of the file, Edit focused.
    RunCommand(pView, ID_TASK_DOMAIN_CONFIGURATION);
    ASSERT_TRUE(PumpUntil([&] { return pHost->GetCurrentPage() == 9; }));
    wxWindow* pPage = pHost->GetPage(9)->GetPageWindow();
    EXPECT_EQ(IDC_ADS_EDIT, FocusId());
    EXPECT_FALSE(pPage->FindWindow(IDC_ADS_ADD)->IsShown());
    for (int nId : {IDC_ADS_DOMAIN, IDC_ADS_USER, IDC_ADS_PASSWORD})
        EXPECT_FALSE(pPage->FindWindow(nId)->IsEnabled()) << nId;
    EXPECT_EQ(m_strNetBIOS, dynamic_cast<wxTextCtrl*>(pPage->FindWindow(IDC_ADS_DOMAIN))->GetValue());
    EXPECT_EQ(m_strUser, dynamic_cast<wxTextCtrl*>(pPage->FindWindow(IDC_ADS_USER))->GetValue());
    // It sits below the band and fills the rest of the host.
    EXPECT_EQ(wxRect(0, 24, pHost->GetClientSize().x, pHost->GetClientSize().y - 24), pPage->GetRect());
    Screenshot("domain-view.png");

    // The e-mail configuration page of a domain added without mail settings: "N/A", Edit focused.
    RunCommand(pView, ID_TASK_EMAIL_CONFIGURATION);
    ASSERT_TRUE(PumpUntil([&] { return pHost->GetCurrentPage() == 7; }));
    auto* pEmailPage = dynamic_cast<CDomainEMailSettings*>(pHost->GetPage(7));
    ASSERT_NE(nullptr, pEmailPage);
    EXPECT_EQ(IDC_EMAILPAGE_EDIT, FocusId());
    EXPECT_EQ("N/A", pEmailPage->GetShownServer());
    EXPECT_EQ("N/A", pEmailPage->GetShownSender());

    // The alert configuration page of a fresh domain shows the defaults, ready to be applied.
    RunCommand(pView, ID_TASK_ALERT_CONFIGURATION);
    ASSERT_TRUE(PumpUntil([&] { return pHost->GetCurrentPage() == 6; }));
    wxWindow* pAlertPage = pHost->GetPage(6)->GetPageWindow();
    EXPECT_EQ("All", dynamic_cast<wxTextCtrl*>(pAlertPage->FindWindow(IDC_ALERT_UNITS))->GetValue());
    EXPECT_EQ("Do not perform any Action",
              dynamic_cast<wxChoice*>(pAlertPage->FindWindow(IDC_ALERT_ACTION_TEMPLATES))->GetStringSelection());
    EXPECT_TRUE(pAlertPage->FindWindow(IDC_ALERT_APPLY)->IsEnabled());
}

TEST_F(CDomainViewTest, EveryRowOfThePageTableIsOneLinkWhoseCommandShowsItsPageWithItsProgressMessage)
{
    RegisterSambaDomain();
    NewFrame();
    CDomainView* pView = View(0);
    ASSERT_NE(nullptr, pView);
    CDomainRightPage* pHost = pView->GetRightPage();
    CGenricTaskPane* pPane = pView->GetLeftPage()->GetTaskPane();
    ASSERT_EQ(2u, pPane->GetGroups().size());

    // Every index a view shows has one row, every command one row.
    const std::vector<DomainPageRow>& table = DomainPageTable();
    std::map<int, int> pages, commands;
    for (const DomainPageRow& row : table)
    {
        ++pages[row.m_nPage];
        ++commands[row.m_nCommand];
    }
    for (int nPage = PAGE_DASHBOARD; nPage <= PAGE_DOMAIN_CONFIGURATION; ++nPage)
        EXPECT_EQ(1, pages[nPage]) << nPage;
    EXPECT_EQ(table.size(), pages.size());
    EXPECT_EQ(table.size(), commands.size());
    EXPECT_EQ(0u, commands.count(0));

    // The messages the report pages' searches hand their rows over with.
    const std::map<int, int> progress = {
        {PAGE_INACTIVE_ACCOUNTS, 0x52E},
        {PAGE_NEVER_LOGGED_ON, 0x52C},
        {PAGE_REAL_LAST_LOGON, 0x52F},
        {PAGE_SOFTWARE_ACTIVITY, 0x52D},
    };
    for (const DomainPageRow& row : table)
    {
        SCOPED_TRACE(row.m_szCaption);
        // Its link is in its group, once; a row of no group has none.
        int nLinks = 0;
        for (size_t nGroup = 0; nGroup < pPane->GetGroups().size(); ++nGroup)
            for (const CGenricTaskPane::Task& task : pPane->GetGroups()[nGroup].m_tasks)
                if (task.m_nCommand == row.m_nCommand)
                {
                    ++nLinks;
                    EXPECT_EQ(row.m_group == TaskGroup::Reports ? 0u : 1u, nGroup);
                    EXPECT_EQ(row.m_szLink, task.m_strText);
                }
        EXPECT_EQ(row.m_group == TaskGroup::None ? 0 : 1, nLinks);

        // Its command, as the pane or a menu sends it, shows its page under its caption.
        pHost->ShowPage(-1);
        wxCommandEvent command(wxEVT_MENU, row.m_nCommand);
        pView->GetLeftPage()->ProcessWindowEvent(command);
        ASSERT_TRUE(PumpUntil([&] { return pHost->GetCurrentPage() == row.m_nPage; }));
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
        EXPECT_EQ(row.m_szCaption, pHost->GetCaption());
        CHostedPage* pPage = pHost->GetPage(row.m_nPage);
        ASSERT_NE(nullptr, pPage);
        EXPECT_TRUE(pPage->GetPageWindow()->IsShown());
        const auto it = progress.find(row.m_nPage);
        if (it != progress.end())
        {
            EXPECT_EQ(1, SendPrivateMessage(pPage->GetPageWindow(), it->second));
        }
    }
}

TEST_F(CDomainViewTest, WithTheStoredPasswordWrongATaskSaysSoAndShowsTheConfigurationPage)
{
    RegisterSambaDomain();
    StorePassword("wrong-" + m_strPassword);
    NewFrame();
    CDomainView* pView = View(0);
    ASSERT_NE(nullptr, pView);
    CDomainRightPage* pHost = pView->GetRightPage();
    // The start's own binds run off the window thread: the tab's falls back to the dashboard
    // without a word, the dashboard's says the password is wrong.
    ASSERT_TRUE(PumpUntil([&] { return !m_boxes.empty() && !pView->IsTestBinding(); }));
    ASSERT_TRUE(PumpUntilSettled());
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("\"" + m_strNetBIOS + "\" Invalid credential !", m_boxes[0].m_strText);
    struct Case
    {
        int m_nCommand;
        int m_nPage;
        bool m_bMessage;
    } cases[] = {
        {ID_TASK_INACTIVE_ACCOUNTS, 9, true},
        {ID_TASK_ALERT_CONFIGURATION, 9, true},
        {ID_TASK_DOMAIN_CONFIGURATION, 9, true},
        {ID_TASK_ENABLED_DISABLED_USERS, 9, true},
        {ID_TASK_DASHBOARD, 0, true},
        // Shown without a bind.
        {ID_TASK_SOFTWARE_ACTIVITY, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_nCommand);
        m_boxes.clear();
        pHost->ShowPage(3);
        RunCommand(pView, c.m_nCommand);
        ASSERT_TRUE(PumpUntil([&] { return pHost->GetCurrentPage() == c.m_nPage; }));
        if (!c.m_bMessage)
        {
            EXPECT_TRUE(m_boxes.empty());
            continue;
        }
        ASSERT_EQ(1u, m_boxes.size());
        EXPECT_EQ("\"" + m_strNetBIOS + "\" Invalid credential !", m_boxes[0].m_strText);
        EXPECT_EQ("Torvik Quellbrook", m_boxes[0].m_strCaption);
        EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_WARNING);
        if (c.m_nPage == 9)
        {
            EXPECT_EQ("Domain Configuration", pHost->GetCaption());
            EXPECT_TRUE(pHost->GetPage(9)->GetPageWindow()->IsShown());
            EXPECT_FALSE(pHost->GetPage(9)->GetPageWindow()->FindWindow(IDC_ADS_USER)->IsEnabled());
        }
    }

    // Corrected on disk, the next click binds.
    StorePassword(m_strPassword);
    m_boxes.clear();
    RunCommand(pView, ID_TASK_REAL_LAST_LOGON);
    ASSERT_TRUE(PumpUntil([&] { return pHost->GetCurrentPage() == 3; }));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CDomainViewTest, ActivatingATabTestBindsAndFallsBackToTheDashboardWithoutAMessage)
{
    RegisterSambaDomain();
    NewFrame();
    CDomainView* pView = View(0);
    ASSERT_NE(nullptr, pView);
    CDomainRightPage* pHost = pView->GetRightPage();

    pHost->ShowPage(9);
    // The activation binds in its handler; once it has run, the page stays or falls back. While
    // the dashboard counts the domain the tabs only switch, so the tab is activated once it is idle.
    CActivationCounter counter;
    const auto ActivateWhenIdle = [&] {
        if (!Tabs()->m_bBusy)
            Tabs()->SetActiveTab(0);
    };
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (counter.m_nTotal == 0)
                ActivateWhenIdle();
            return counter.m_nTotal >= 1;
        },
        60000));
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(9, pHost->GetCurrentPage());
    // The dashboard's own first count, set going when the frame showed it, runs on a timer and a
    // thread of its own: it must have counted before the password goes wrong, or it rightly says so.
    auto* pDashboard = dynamic_cast<CDomainDashboard*>(pHost->GetPage(0));
    ASSERT_NE(nullptr, pDashboard);
    const CDashBoardReport* pReport = pDashboard->GetReport();
    ASSERT_TRUE(PumpUntil(
        [&] { return !pReport->IsCheckingConnection() && !pReport->IsCounting() && pReport->GetUserCounts()[0] > 0; },
        60000));

    StorePassword("wrong-" + m_strPassword);
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (pHost->GetCurrentPage() != 0)
                ActivateWhenIdle();
            return pHost->GetCurrentPage() == 0;
        },
        60000));
    EXPECT_TRUE(m_boxes.empty());
}
}
