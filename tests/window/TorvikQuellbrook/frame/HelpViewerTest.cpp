#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/frame/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "platform/process/ProcessRunner.h"
#include "window/DrawnWindow.h"
#include "window/XFrame.h"
#include "window/TorvikQuellbrook/settingspages/ScheduleWizardScript.h"
#include "MainFrameFixture.h"

// The help commands against the real help file and viewer: what a person sees is a viewer window
// titled for the help file, showing the topic of the command's page.
namespace
{
namespace fs = std::filesystem;

class HelpViewerTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The real viewer, not the recording desktop.
        SetDesktopOpenHook(DesktopOpenHook());
        const ProcessRun which = RunProcess({"which", "xchm"}, ProgramLookup::SearchPath, ProcessOutput::Separate);
        ASSERT_EQ(0, which.m_nExitCode) << "the help viewer xchm is missing: scripts/install-deps installs it";
        ASSERT_EQ(0, RunProcess({"which", "xclip"}, ProgramLookup::SearchPath, ProcessOutput::Separate).m_nExitCode)
            << "xclip, which reads what the viewer copied, is missing: scripts/install-deps installs it";
        ASSERT_TRUE(fs::exists(GetExeFolder().ToStdString() + "Help- Torvik Quellbrook.chm"));
    }
    void TearDown() override
    {
        CloseHelpViewer();
        MainFrameWindowTest::TearDown();
    }

    static std::vector<XFramedWindow> Viewers() { return FindXWindows(": Help- Torvik Quellbrook", true); }

    /// The heading of the topic the one viewer shows, as a person copies it: a triple click selects
    /// its first line, Ctrl+C copies it. Waits until the viewer shows that topic; the last text read.
    /// A read that comes before the copy reads nothing, or the last copy of this same viewer.
    static std::string ShownTopic(const std::string& strExpected)
    {
        std::string strShown;
        wxUIActionSimulator person;
        wxStopWatch sinceCopy;
        bool bCopied = false;
        RunActiveLoopUntil(
            [&] {
                if (!bCopied || sinceCopy.Time() >= 700)
                {
                    const std::vector<XFramedWindow> viewers = Viewers();
                    if (viewers.size() != 1)
                        return false;
                    // The topic's heading, where the viewer's page starts below its bars and tabs.
                    const wxRect client = viewers[0].m_client;
                    person.MouseMove(client.x + 200, client.y + 142);
                    person.MouseDblClick();
                    person.MouseClick();
                    person.Char('c', wxMOD_CONTROL);
                    sinceCopy.Start();
                    bCopied = true;
                    return false;
                }
                // Read from the viewer, which owns what it copied: a viewer closed takes its copy along.
                strShown = CommandOutput("timeout 5 xclip -o -selection clipboard 2>/dev/null");
                return strShown == strExpected;
            },
            20000);
        return strShown;
    }
    void Help()
    {
        wxCommandEvent event(wxEVT_MENU, ID_HELP_CONTENTS);
        event.SetEventObject(m_pFrame);
        m_pFrame->ProcessWindowEvent(event);
    }
};

TEST_F(HelpViewerTest, EachHelpCommandOpensItsTopicInOneViewerWindow)
{
    NewFrame();
    m_boxes.clear();
    // Help on the frame: the help file's first topic.
    Help();
    EXPECT_EQ("Torvik Quellbrook", ShownTopic("Torvik Quellbrook"));
    EXPECT_TRUE(m_boxes.empty());

    // The add-domain page's link, twice: the first viewer closes, one window shows its topic.
    CInitialADSSettingDlg* pPage = m_pView->GetAddDomainPage();
    ASSERT_NE(nullptr, pPage);
    for (int nClick = 0; nClick < 2; ++nClick)
    {
        SCOPED_TRACE(nClick);
        pPage->ProcessWindowEvent(*std::make_unique<CPrivateMessageEvent>(WM_GENLINK_CLICKED, IDC_INIT_HELP_LINK));
        EXPECT_EQ("Adding a domain", ShownTopic("Adding a domain"));
        EXPECT_EQ(1u, Viewers().size());
    }

    // The schedule wizard's Help button, while the wizard runs.
    fs::create_directories(Info("QUELLBROOK/ScheduleSetting"));
    CScheduledReportSheet sheet(m_pFrame, Info("QUELLBROOK"), "QUELLBROOK");
    NextModal<CScheduledReportSheet> driver([&](CScheduledReportSheet& w) {
        ClickOn(w, wxID_HELP);
        EXPECT_EQ("Scheduling a report", ShownTopic("Scheduling a report"));
        EXPECT_EQ(1u, Viewers().size());
        ClickOn(w, wxID_CANCEL);
    });
    sheet.DoModal();
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_TRUE(m_boxes.empty());

    // The viewer's window is titled for the help file.
    const std::vector<XFramedWindow> viewers = FindXWindows("xCHM v. 1.35: Help- Torvik Quellbrook");
    EXPECT_EQ(1u, viewers.size());
}

TEST_F(HelpViewerTest, WithoutTheViewerHelpSaysWhichFileCouldNotBeOpened)
{
    NewFrame();
    m_boxes.clear();
    // Given back at the end of the test, before the fixture gives back its own PATH.
    ScopedEnvironment noViewer;
    noViewer.Set("PATH", m_temp.Path("home"));
    Help();
    EXPECT_TRUE(PumpUntilSettled());
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("The help file could not be opened:\n" + GetExeFolder() + "Help- Torvik Quellbrook.chm",
              m_boxes[0].m_strText);
    EXPECT_TRUE(Viewers().empty());
}
}
