#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/aui/auibar.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "core/reports/ProductInfo.h"
#include "TorvikQuellbrook/controls/ApplicationLook.h"
#include "TorvikQuellbrook/frame/CAboutDlg.h"
#include "TorvikQuellbrook/controls/CGenricToolBar.h"
#include "TorvikQuellbrook/frame/CMainFrame.h"
#include "TorvikQuellbrook/frame/CTorvikQuellbrookApp.h"
#include "TorvikQuellbrook/controls/LookColours.h"
#include "platform/files/ProgramFolder.h"
#include "support/ChildProcess.h"
#include "support/RootOnlyFolder.h"
#include "ShellWindowFixture.h"
#include "TorvikQuellbrook/controls/WindowFrame.h"
#include "window/NativeBoxDriver.h"
#include "window/XFrame.h"

namespace
{
class MainFrameTest : public ShellWindowTest
{
protected:
    CMainFrame* NewFrame()
    {
        auto* pFrame = Track(new CMainFrame());
        pFrame->Show();
        EXPECT_TRUE(PumpUntilSettled());
        return pFrame;
    }

    static void Command(wxWindow* pWindow, int nId)
    {
        wxCommandEvent event(wxEVT_MENU, nId);
        event.SetEventObject(pWindow);
        pWindow->ProcessWindowEvent(event);
    }

    // The look items of the View menu that carry a mark.
    static std::vector<int> MarkedLooks(CMainFrame* pFrame)
    {
        pFrame->GetMenuBar()->UpdateMenus();
        std::vector<int> marked;
        for (const LookScheme& look : ApplicationLooks())
            if (pFrame->GetMenuBar()->IsChecked(static_cast<int>(look.m_nCommand)))
                marked.push_back(static_cast<int>(look.m_nCommand));
        return marked;
    }

    static wxColour Colour(const LookRgb& rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

    /// The service's programs in a folder only root may change, up to the top, as the program
    /// folder: the one a service may be started for wherever the checkout is.
    void UseProgramsOnlyRootMayChange()
    {
        const std::string base = RootOnlyBase();
        TQB_REQUIRE_CONDITION(::geteuid() == 0 && !base.empty(), "the service runs only programs root alone may change");
        m_pRootOnly = std::make_unique<TempFolder>(base);
        ASSERT_TRUE(m_pRootOnly->IsMade());
        ASSERT_EQ(0, ::chmod(m_pRootOnly->Path("").c_str(), 0755));
        ASSERT_EQ(0, ::mkdir(m_pRootOnly->Path("TempData").c_str(), 0755));
        for (const char* name : {"TorvikQBKHelper", "TorvikQuellbrookSch"})
        {
            WriteAllBytes(m_pRootOnly->Path(name), "#!/bin/sh\nexit 0\n");
            ASSERT_EQ(0, ::chmod(m_pRootOnly->Path(name).c_str(), 0755));
        }
        SetProgramFolder(wxString::FromUTF8(m_pRootOnly->Path("")));
    }

    void TearDown() override
    {
        ShellWindowTest::TearDown();
        if (m_pRootOnly)
            SetProgramFolder(wxString());
        m_pRootOnly.reset();
    }

    std::unique_ptr<TempFolder> m_pRootOnly;

    // The colour the X server shows at a point of a window, as a screenshot takes it.
    wxColour ShownColour(wxWindow* pWindow, const wxPoint& point)
    {
        pWindow->Refresh();
        pWindow->Update();
        EXPECT_TRUE(PumpUntilSettled());
        const wxPoint screen = pWindow->ClientToScreen(point);
        const std::string command =
            "import -window root -crop 1x1+" + std::to_string(screen.x) + "+" + std::to_string(screen.y) + " txt:- 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return wxNullColour;
        std::string text;
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe))
            text += buf;
        ::pclose(pipe);
        unsigned r = 0, g = 0, b = 0;
        const size_t at = text.find("srgb(");
        if (at == std::string::npos || std::sscanf(text.c_str() + at, "srgb(%u,%u,%u)", &r, &g, &b) != 3)
            return wxNullColour;
        return wxColour(r, g, b);
    }

    // Whether the X server comes to show the colour at the point (a repaint may come late).
    bool Shows(wxWindow* pWindow, const wxPoint& point, const wxColour& colour)
    {
        return PumpUntil([&] { return ShownColour(pWindow, point) == colour; });
    }

    // A point of the status bar's blank label and of the empty end of the toolbar.
    static wxPoint StatusBarPoint(CMainFrame* pFrame)
    {
        wxRect field;
        pFrame->GetStatusBar()->GetFieldRect(1, field);
        return wxPoint(field.x + field.width / 2, field.y + field.height / 2);
    }
    static wxPoint ToolBarPoint(CMainFrame* pFrame)
    {
        const wxSize size = pFrame->GetMainToolBar()->GetClientSize();
        return wxPoint(size.GetWidth() - 20, size.GetHeight() / 2);
    }
};
}

TEST_F(MainFrameTest, LookIs215WithoutAStoredOneAndTheChosenOneComesBackAtTheNextStart)
{
    CMainFrame* pFrame = NewFrame();
    EXPECT_EQ(215u, CTorvikQuellbrookApp::Get().m_nAppLook);
    EXPECT_EQ(std::vector<int>{215}, MarkedLooks(pFrame));
    EXPECT_EQ(215, GetProfileInt(APPLICATION_LOOK_ENTRY, 0)); // written at the first application too
    const wxColour clrBlue = Colour(FindLookScheme(215)->m_clrBarFace);
    EXPECT_TRUE(Shows(pFrame->GetStatusBar(), StatusBarPoint(pFrame), clrBlue));
    const wxColour clrBlueToolBar = ShownColour(pFrame->GetMainToolBar(), ToolBarPoint(pFrame));

    Command(pFrame, 218);
    EXPECT_EQ(std::vector<int>{218}, MarkedLooks(pFrame));
    EXPECT_EQ(218, GetProfileInt(APPLICATION_LOOK_ENTRY, 0));
    // What the user sees changes: the bars take the new look's colours.
    const wxColour clrAqua = Colour(FindLookScheme(218)->m_clrBarFace);
    ASSERT_NE(clrBlue, clrAqua);
    EXPECT_TRUE(Shows(pFrame->GetStatusBar(), StatusBarPoint(pFrame), clrAqua));
    EXPECT_TRUE(PumpUntil([&] { return ShownColour(pFrame->GetMainToolBar(), ToolBarPoint(pFrame)) != clrBlueToolBar; }));
    const wxColour clrAquaToolBar = ShownColour(pFrame->GetMainToolBar(), ToolBarPoint(pFrame));
    EXPECT_TRUE(clrAquaToolBar.IsOk());
    EXPECT_NE(clrBlueToolBar, clrAquaToolBar);
    EXPECT_EQ(clrAqua, CurrentLookColours().m_clrBarFace);
    ASSERT_TRUE(DestroyAndWait(pFrame));

    ReopenProfile();
    CMainFrame* pNext = NewFrame();
    EXPECT_EQ(218u, CTorvikQuellbrookApp::Get().m_nAppLook);
    EXPECT_EQ(std::vector<int>{218}, MarkedLooks(pNext));
    EXPECT_TRUE(Shows(pNext->GetStatusBar(), StatusBarPoint(pNext), clrAqua));
    EXPECT_TRUE(Shows(pNext->GetMainToolBar(), ToolBarPoint(pNext), clrAquaToolBar));
}

TEST_F(MainFrameTest, StoredLookWithoutAMenuItemMarksNoneAndKeepsTheToolkitsColours)
{
    ASSERT_TRUE(WriteProfileInt(APPLICATION_LOOK_ENTRY, 208));
    CMainFrame* pFrame = NewFrame();
    EXPECT_EQ(208u, CTorvikQuellbrookApp::Get().m_nAppLook);
    EXPECT_TRUE(MarkedLooks(pFrame).empty());
    EXPECT_FALSE(pFrame->GetStatusBar()->UseBgCol()); // no colour of ours on the bar
}

TEST_F(MainFrameTest, CloseQuestionAnsweredNoKeepsTheFrameAndYesClosesIt)
{
    wxWeakRef<wxFrame> pFrame(NewFrame());
    m_answers = {wxID_NO, wxID_NO, wxID_YES};

    EXPECT_FALSE(pFrame->Close());
    Command(pFrame, ID_APP_EXIT); // Exit passes through the same question
    ASSERT_TRUE(PumpUntilSettled());
    ASSERT_TRUE(pFrame);
    EXPECT_TRUE(pFrame->IsShown());

    ASSERT_EQ(2u, m_boxes.size());
    for (const MessageBoxCall& box : m_boxes)
    {
        EXPECT_EQ("Are you sure you want to close the application ?", box.m_strText.ToStdString());
        EXPECT_EQ("Torvik Quellbrook", box.m_strCaption.ToStdString());
        EXPECT_EQ(wxYES_NO, box.m_nStyle & (wxYES_NO | wxOK | wxCANCEL));
        EXPECT_TRUE(box.m_nStyle & wxICON_QUESTION);
    }

    EXPECT_TRUE(pFrame->Close());
    EXPECT_TRUE(PumpUntil([&] { return !pFrame; }));
}

TEST_F(MainFrameTest, FirstStartValueIsWrittenOnceAndOnlyItsPresenceCounts)
{
    wxString strValue;
    ASSERT_FALSE(RegReadString(PROFILE_KEY, CHECK_WINDOW_ENTRY, strValue));
    ASSERT_TRUE(DestroyAndWait(NewFrame()));
    ReopenProfile();
    ASSERT_TRUE(RegReadString(PROFILE_KEY, CHECK_WINDOW_ENTRY, strValue));
    EXPECT_EQ("1234", strValue.ToStdString());
    // In the test's own configuration folder, under the profile key's path (the file escapes blanks).
    const std::string profile = ReadAllBytes(m_temp.Path("config/TorvikQuellbrook.conf"));
    EXPECT_NE(std::string::npos,
              profile.find("[Software/Local\\ AppWizard-Generated\\ Applications/Torvik\\ Quellbrook]\n"))
        << profile;
    EXPECT_NE(std::string::npos, profile.find("CheckWindow=1234"));

    ASSERT_TRUE(RegWriteString(PROFILE_KEY, CHECK_WINDOW_ENTRY, "other"));
    NewFrame();
    ReopenProfile();
    ASSERT_TRUE(RegReadString(PROFILE_KEY, CHECK_WINDOW_ENTRY, strValue));
    EXPECT_EQ("other", strValue.ToStdString());
}

TEST_F(MainFrameTest, FrameCannotBeMadeSmallerThanItsMinimum)
{
    CMainFrame* pFrame = NewFrame();
    pFrame->SetSize(300, 200);
    ASSERT_TRUE(PumpUntilSettled());
    EXPECT_GE(pFrame->GetSize().GetWidth(), 750);
    EXPECT_GE(pFrame->GetSize().GetHeight(), 660);
}

// As the program shows it, maximised, the window fills the screen's work area: under a window
// manager, which maximises it, and without one, where nothing else would.
TEST_F(MainFrameTest, ShownMaximisedTheWindowFillsTheWorkAreaWithOrWithoutAWindowManager)
{
    auto* pFrame = Track(new CMainFrame());
    pFrame->Maximize(true);
    pFrame->Show(true);
    const wxRect area = XWorkArea();
    XFramedWindow shown;
    EXPECT_TRUE(PumpUntil(
        [&] {
            shown = FindXWindow(pFrame->GetTitle().utf8_string());
            return shown.m_bFound && shown.Framed() == area;
        },
        20000))
        << shown.Describe() << " on a work area of " << area.width << "x" << area.height << "+" << area.x << "+"
        << area.y;
    std::printf("maximised main window: %s on a work area of %dx%d, window manager %s\n", shown.Describe().c_str(),
                area.width, area.height, WindowManagerRuns() ? "running" : "none");
    if (!WindowManagerRuns())
    {
        EXPECT_EQ(area, pFrame->GetScreenRect());
    }
}

TEST_F(MainFrameTest, BarsHoldTheirCommandsAndTheHomepageLink)
{
    CMainFrame* pFrame = NewFrame();
    EXPECT_EQ("Torvik Quellbrook", pFrame->GetTitle().ToStdString());

    wxAuiToolBar* pToolBar = pFrame->GetMainToolBar();
    ASSERT_TRUE(pToolBar);
    struct Tool
    {
        int nId;
        const char* label;
    };
    for (const Tool& tool : {Tool{ID_ADD_DOMAIN, "Add Domain"}, Tool{ID_REMOVE_DOMAIN, "Remove Domain"},
                             Tool{ID_HELP_CONTENTS, "Help"}})
    {
        const wxAuiToolBarItem* pTool = pToolBar->FindTool(tool.nId);
        ASSERT_TRUE(pTool) << tool.label;
        EXPECT_EQ(tool.label, pTool->GetLabel().ToStdString());
        EXPECT_EQ(tool.label, pTool->GetShortHelp().ToStdString());
    }
    wxMenuBar* pMenuBar = pFrame->GetMenuBar();
    for (int nId : {ID_ADD_DOMAIN, ID_REMOVE_DOMAIN, ID_APP_EXIT, ID_HELP_CONTENTS, ID_APP_ABOUT})
        EXPECT_TRUE(pMenuBar->FindItem(nId)) << nId;
    EXPECT_EQ(10u, pMenuBar->FindItem(215)->GetMenu()->GetMenuItemCount());

    ASSERT_TRUE(pFrame->GetHomepageLink());
    EXPECT_EQ("Visit Software Homepage", pFrame->GetHomepageLink()->GetLabel().ToStdString());
    EXPECT_TRUE(pFrame->GetHomepageLink()->IsShownOnScreen());
    wxHyperlinkEvent click(pFrame->GetHomepageLink(), pFrame->GetHomepageLink()->GetId(), PRODUCT_HOMEPAGE_URL);
    pFrame->GetHomepageLink()->ProcessWindowEvent(click);
    ASSERT_EQ(1u, m_opened.size());
    EXPECT_EQ(PRODUCT_HOMEPAGE_URL, m_opened[0].first);
}

// With a domain Remove Domain is on but while busy (DomainTabsTest); without one it is off anyway.
TEST_F(MainFrameTest, RemoveDomainIsDisabledWhileTheFrameIsBusy)
{
    CMainFrame* pFrame = NewFrame();
    pFrame->m_bBusy = true;
    // The bars ask for their commands' state when idle.
    EXPECT_TRUE(PumpUntil([&] { return !pFrame->GetMainToolBar()->GetToolEnabled(ID_REMOVE_DOMAIN); }));
    pFrame->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(pFrame->GetMainToolBar()->GetToolEnabled(ID_REMOVE_DOMAIN));
    EXPECT_FALSE(pFrame->GetMenuBar()->IsEnabled(ID_REMOVE_DOMAIN));
    EXPECT_TRUE(pFrame->GetMainToolBar()->GetToolEnabled(ID_ADD_DOMAIN));

    // No domain is registered: nothing to remove once the frame is idle either.
    pFrame->m_bBusy = false;
    ASSERT_TRUE(PumpUntilSettled());
    pFrame->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(pFrame->GetMainToolBar()->GetToolEnabled(ID_REMOVE_DOMAIN));
    EXPECT_FALSE(pFrame->GetMenuBar()->IsEnabled(ID_REMOVE_DOMAIN));
}

TEST_F(MainFrameTest, HelpOpensTheHelpFileOfTheProgramFolder)
{
    CMainFrame* pFrame = NewFrame();
    Command(pFrame, ID_HELP_CONTENTS);
    ASSERT_EQ(1u, m_opened.size());
    EXPECT_EQ(GetExeFolder() + "Help- Torvik Quellbrook.chm", m_opened[0].first);
    EXPECT_EQ(0, m_opened[0].second);
}

TEST_F(MainFrameTest, HelpWithoutItsFileSaysWhichFileCouldNotBeOpened)
{
    CMainFrame* pFrame = NewFrame();
    SetDesktopOpenHook([](const wxString&, int) { return false; });
    Command(pFrame, ID_HELP_CONTENTS);
    EXPECT_TRUE(PumpUntilSettled());
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("The help file could not be opened:\n" + GetExeFolder() + "Help- Torvik Quellbrook.chm",
              m_boxes[0].m_strText);
}

// The frame asks once more after its start of the service: that answer decides the box.
TEST_F(MainFrameTest, CreatingTheFrameStartsAStoppedServiceAndLeavesARunningOne)
{
    const std::string unit = "TorvikQBKService.service";
    UseProgramsOnlyRootMayChange();
    NewFrame();
    EXPECT_EQ((std::vector<std::string>{ShowCall(unit), ShowCall(unit)}), m_systemctl.Calls());

    m_systemctl.ClearCalls();
    m_systemctl.SetUnit("loaded", "inactive");
    m_systemctl.SetUnitAfter("start", "loaded", "active");
    NewFrame();
    EXPECT_EQ((std::vector<std::string>{ShowCall(unit), "start|" + unit, ShowCall(unit), ShowCall(unit)}),
              m_systemctl.Calls());
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}

TEST_F(MainFrameTest, AServiceThatCannotBeStartedIsSaidOncePerStart)
{
    UseProgramsOnlyRootMayChange();
    m_systemctl.SetUnit("loaded", "inactive");
    m_systemctl.Fail("start", "Job for TorvikQBKService.service failed.");
    NewFrame();
    EXPECT_TRUE(PumpUntilSettled());
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("The scheduler service TorvikQBKService is not running and could not be installed or started, so "
              "alerts, actions and scheduled reports will not happen. Why is logged in TempData/serviceErrorLog.txt "
              "of the program folder when that folder exists.",
              m_boxes[0].m_strText);
}

namespace
{
/// Whether the box lies over the window, centred on it to 3 pixels.
bool CentredOn(const wxRect& box, const wxRect& window)
{
    return window.Contains(box) && std::abs(box.x + box.width / 2 - (window.x + window.width / 2)) <= 3 &&
           std::abs(box.y + box.height / 2 - (window.y + window.height / 2)) <= 3;
}

/// What the X server shows of the box a start shows and of its window: a step for the box's driver,
/// done once the box shows centred on the window (both framed where a window manager runs, the
/// window maximised by it where it was maximised) or 30 s have passed.
struct StartBoxWatch
{
    bool operator()(wxDialog& box)
    {
        const bool bLast = ++m_nTicks >= 600;
        wxTopLevelWindow* pFrame = dynamic_cast<wxTopLevelWindow*>(box.GetParent());
        // Both carry the program's title: the box is the smaller.
        std::vector<XFramedWindow> shown = FindXWindows(APP_TITLE.utf8_string());
        if (pFrame && shown.size() == 2)
        {
            std::sort(shown.begin(), shown.end(), [](const XFramedWindow& a, const XFramedWindow& b) {
                return a.m_client.width < b.m_client.width;
            });
            const bool bFramed = !WindowManagerRuns() || (shown[0].m_nTop > 0 && shown[1].m_nTop > 0);
            // The window as shown: maximised once the window manager is done with it.
            const bool bWindowDone =
                !pFrame->IsMaximized() || !WindowManagerRuns() || shown[1].Framed() == XWorkArea();
            m_box = shown[0];
            m_window = shown[1];
            m_bMaximised = pFrame->IsMaximized();
            m_bSeen = bFramed && bWindowDone && CentredOn(m_box.Framed(), m_window.Framed());
        }
        // Answered at the latest by the deadline: a box left open would hold the test for ever.
        return m_bSeen || bLast;
    }

    XFramedWindow m_box;
    XFramedWindow m_window;
    bool m_bSeen = false;
    bool m_bMaximised = false;

private:
    int m_nTicks = 0;
};
} // namespace

// The box that says the scheduler does not run opens over the window as the window is shown:
// maximised at a user's first start, as it was left at a later one.
TEST_F(MainFrameTest, TheStartBoxOpensCentredOnTheWindowAsShownMaximisedOrNot)
{
    UseProgramsOnlyRootMayChange();
    m_systemctl.SetUnit("loaded", "inactive");
    m_systemctl.Fail("start", "Job for TorvikQBKService.service failed.");
    // The real box, as a person sees it.
    SetMessageBoxHook(MessageBoxHook());
    for (const bool bFirstStart : {true, false})
    {
        SCOPED_TRACE(bFirstStart ? "first start" : "later start");
        if (!bFirstStart)
        {
            ASSERT_TRUE(RegWriteString(PROFILE_KEY, CHECK_WINDOW_ENTRY, "1234"));
        }
        StartBoxWatch watch;
        NativeBoxDriver driver(std::ref(watch), 50);
        CMainFrame* pFrame = Track(new CMainFrame());
        pFrame->Show();
        ASSERT_TRUE(PumpUntil([&] { return driver.AnsweredAndClosed(); }, 40000));
        // Over the window and centred on it, as the X server shows both.
        EXPECT_TRUE(watch.m_bSeen) << watch.m_box.Describe() << " on " << watch.m_window.Describe();
        // Without a window manager nothing maximises a window.
        if (WindowManagerRuns())
        {
            EXPECT_EQ(bFirstStart, watch.m_bMaximised);
        }
        std::printf("start box: %s on %s\n", watch.m_box.Describe().c_str(), watch.m_window.Describe().c_str());
        ASSERT_TRUE(DestroyAndWait(pFrame));
    }
}

// A copy of the programs in a folder anyone may write, sticky as /tmp is: systemd would run
// whatever another account put there once a boot's clean-up had emptied it.
TEST_F(MainFrameTest, AServiceForProgramsOthersMayChangeIsRefusedAndWhySaidOnce)
{
    TQB_REQUIRE_CONDITION(::geteuid() == 0, "the programs must be root's for the folder to be the only fault");
    const std::string program = m_temp.Path("program");
    ASSERT_EQ(0, ::mkdir(program.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((program + "/TempData").c_str(), 0755));
    for (const char* name : {"TorvikQBKHelper", "TorvikQuellbrookSch"})
    {
        WriteAllBytes(program + "/" + name, "#!/bin/sh\nexit 0\n");
        ASSERT_EQ(0, ::chmod((program + "/" + name).c_str(), 0755));
    }
    ASSERT_EQ(0, ::chmod(program.c_str(), 01777));
    SetProgramFolder(wxString::FromUTF8(program));
    struct ProgramFolderBack
    {
        ~ProgramFolderBack() { SetProgramFolder(wxString()); }
    } back;
    const std::string unitFile = m_temp.Path("units/TorvikQBKService.service");
    const struct
    {
        const char* name;
        bool bUnit;
        bool bSchedulerRuns; ///< the real scheduler of the program folder, started beside the window
        std::string text;    ///< the box; empty: none
    } cases[] = {
        {"unit missing", false, false,
         "The scheduler service TorvikQBKService is not installed, since it runs only programs that nobody but root "
         "may change, and " + program + " may be changed by others than root."},
        {"unit stopped", true, false,
         "The scheduler service TorvikQBKService is not started, since it runs only programs that nobody but root "
         "may change, and " + program + " may be changed by others than root."},
        // Nothing to warn of while a scheduler runs for the folder; the log still says why.
        {"unit missing, scheduler running", false, true, ""},
    };
    struct StoppedAtTheEnd
    {
        pid_t m_pid = -1;
        ~StoppedAtTheEnd()
        {
            if (m_pid > 0 && ::kill(m_pid, SIGTERM) == 0)
                (void)WaitForExit(m_pid);
        }
    } scheduler;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        m_systemctl.ClearCalls();
        if (c.bSchedulerRuns)
        {
            const std::string binary = program + "/TorvikQuellbrookSch";
            std::filesystem::copy_file(TQB_SCHEDULER_BINARY, binary, std::filesystem::copy_options::overwrite_existing);
            ASSERT_EQ(0, ::chmod(binary.c_str(), 0755));
            scheduler.m_pid = StartProgram(binary, ServiceEnvironment(m_temp.Path("locks")), m_temp.Path("sch.err"));
            ASSERT_GT(scheduler.m_pid, 0);
            ASSERT_TRUE(PumpUntil([&] { return IsSchedulerRunning(wxString::FromUTF8(program + "/")); }, 30000))
                << ReadAllBytes(m_temp.Path("sch.err"));
        }
        if (c.bUnit)
        {
            WriteAllBytes(unitFile, "[Unit]\nDescription=TorvikQBKService\n");
            m_systemctl.SetUnit("loaded", "inactive");
        }
        else
        {
            ASSERT_TRUE(::unlink(unitFile.c_str()) == 0 || errno == ENOENT);
            m_systemctl.SetUnit("not-found", "inactive");
        }
        NewFrame();
        EXPECT_TRUE(PumpUntilSettled());
        std::vector<std::string> texts;
        for (const MessageBoxCall& box : m_boxes)
            texts.push_back(box.m_strText.utf8_string());
        EXPECT_EQ(c.text.empty() ? std::vector<std::string>() : std::vector<std::string>{c.text}, texts);
        if (!m_boxes.empty())
        {
            EXPECT_EQ(wxICON_WARNING, m_boxes[0].m_nStyle & wxICON_MASK);
        }
        EXPECT_EQ(c.bUnit, ::access(unitFile.c_str(), F_OK) == 0);
        for (const std::string& call : m_systemctl.Calls())
            EXPECT_EQ(0u, call.rfind("show", 0)) << "systemd was asked to " << call;
    }
    EXPECT_EQ("Service not installed or started: " + program + " may be changed by others than root.\n"
              "Service not installed or started: " + program + " may be changed by others than root.\n"
              "Service not installed or started: " + program + " may be changed by others than root.\n",
              ReadAllBytes(program + "/TempData/serviceErrorLog.txt"));
}

TEST_F(MainFrameTest, AboutBoxOpensTheLicenceOfTheProgramFolderAndOffersNoneWhereThereIsNone)
{
    CMainFrame* pFrame = NewFrame();
    const std::string strLicence = (GetExeFolder() + "license.rtf").utf8_string();
    // The build's program folder holds no licence; the case with one puts one there for itself.
    ASSERT_FALSE(std::filesystem::exists(strLicence));
    struct RemovedAtEnd
    {
        const std::string& m_strPath;
        ~RemovedAtEnd() { std::remove(m_strPath.c_str()); }
    } removed{strLicence};
    const struct
    {
        const char* m_szWhat;
        bool m_bLicence;
    } cases[] = {{"a licence in the program folder", true}, {"no licence", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        if (c.m_bLicence)
        {
            std::FILE* pFile = std::fopen(strLicence.c_str(), "w");
            ASSERT_NE(nullptr, pFile);
            std::fputs("{\\rtf1 licence}", pFile);
            std::fclose(pFile);
        }
        m_opened.clear();
        auto* pAbout = Track(new CAboutDlg(pFrame));
        pAbout->Show();
        ASSERT_TRUE(PumpUntilSettled());
        EXPECT_EQ("About Torvik Quellbrook", pAbout->GetTitle().ToStdString());
        ASSERT_TRUE(pAbout->FindWindow(IDC_ABOUT_VERSION));
        EXPECT_EQ("Version 14.05.01", pAbout->FindWindow(IDC_ABOUT_VERSION)->GetLabel().ToStdString());
        EXPECT_EQ(c.m_bLicence, pAbout->FindWindow(IDC_ABOUT_LICENSE)->IsEnabled());

        for (int nButton : {IDC_ABOUT_LICENSE, IDC_ABOUT_HOMEPAGE})
        {
            wxCommandEvent click(wxEVT_BUTTON, nButton);
            click.SetEventObject(pAbout->FindWindow(nButton));
            pAbout->FindWindow(nButton)->ProcessWindowEvent(click);
        }
        std::remove(strLicence.c_str());
        std::vector<wxString> opened;
        for (const auto& target : m_opened)
            opened.push_back(target.first);
        if (c.m_bLicence)
        {
            EXPECT_EQ(std::vector<wxString>({GetExeFolder() + "license.rtf", PRODUCT_HOMEPAGE_URL}), opened);
        }
        else
        {
            EXPECT_EQ(std::vector<wxString>({PRODUCT_HOMEPAGE_URL}), opened);
        }
        pAbout->Destroy();
        ASSERT_TRUE(PumpUntilSettled());
    }
}

TEST_F(MainFrameTest, BoxesOfBothKindsAreCaptionedWithTheTitleAndShowTheirIcons)
{
    TqbMessageBox("plain");
    TqbMessageBox("with icon", wxOK | wxICON_ERROR, nullptr, "Own caption");
    TqbAppMessageBox("warned");
    TqbAppMessageBox("asked", wxYES_NO);
    ASSERT_EQ(4u, m_boxes.size());
    EXPECT_EQ(wxICON_NONE, m_boxes[0].m_nStyle & wxICON_MASK);
    EXPECT_EQ("Torvik Quellbrook", m_boxes[0].m_strCaption.ToStdString());
    EXPECT_EQ(wxICON_ERROR, m_boxes[1].m_nStyle & wxICON_MASK);
    EXPECT_EQ("Own caption", m_boxes[1].m_strCaption.ToStdString());
    EXPECT_EQ(wxICON_WARNING, m_boxes[2].m_nStyle & wxICON_MASK);
    EXPECT_EQ(wxICON_QUESTION, m_boxes[3].m_nStyle & wxICON_MASK);
    EXPECT_EQ("Torvik Quellbrook", m_boxes[3].m_strCaption.ToStdString());
}

TEST_F(MainFrameTest, ToolbarIgnoresPressesBesideItsButtonsAndGivesTheFocusBackAfterOne)
{
    CMainFrame* pFrame = NewFrame();
    CGenricToolBar* pToolBar = pFrame->GetMainToolBar();
    const wxRect add = pToolBar->GetToolRect(ID_ADD_DOMAIN);
    const wxRect help = pToolBar->GetToolRect(ID_HELP_CONTENTS);
    ASSERT_FALSE(add.IsEmpty());
    const wxPoint middle(add.x + add.width / 2, add.y + add.height / 2);
    // Between Add Domain and Remove Domain stands a separator: no button.
    wxRect separator;
    for (size_t i = 0; i < pToolBar->GetToolCount(); ++i)
        if (pToolBar->FindToolByIndex(static_cast<int>(i))->GetKind() == wxITEM_SEPARATOR)
        {
            separator = pToolBar->FindToolByIndex(static_cast<int>(i))->GetSizerItem()->GetRect();
            break;
        }
    ASSERT_FALSE(separator.IsEmpty());
    struct Case
    {
        wxPoint m_point;
        int m_nButton;
    } cases[] = {
        {middle, ID_ADD_DOMAIN},
        {wxPoint(help.x + 1, help.y + 1), ID_HELP_CONTENTS},
        {wxPoint(-1, middle.y), wxID_NONE},
        {wxPoint(separator.x + separator.width / 2, middle.y), wxID_NONE},
        {wxPoint(pToolBar->GetClientSize().x - 2, middle.y), wxID_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_point.x);
        const wxAuiToolBarItem* pItem = pToolBar->ButtonAt(c.m_point);
        EXPECT_EQ(pItem ? pItem->GetId() : wxID_NONE, c.m_nButton);
    }

    auto press = [&](const wxPoint& point) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(point);
        down.SetEventObject(pToolBar);
        pToolBar->ProcessWindowEvent(down);
    };
    auto release = [&](const wxPoint& point) {
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(point);
        up.SetEventObject(pToolBar);
        pToolBar->ProcessWindowEvent(up);
    };
    // A press beside the buttons leaves the focus where it was.
    pToolBar->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == pToolBar; }));
    press(wxPoint(pToolBar->GetClientSize().x - 2, middle.y));
    release(wxPoint(pToolBar->GetClientSize().x - 2, middle.y));
    // Whatever the press queued on the bar runs before this marker.
    bool bQueueRun = false;
    pToolBar->CallAfter([&] { bQueueRun = true; });
    ASSERT_TRUE(PumpUntil([&] { return bQueueRun; }));
    EXPECT_EQ(wxWindow::FindFocus(), pToolBar);
    // A press on a button hands it to the frame; released elsewhere, no command runs.
    press(middle);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != pToolBar; }));
    release(wxPoint(pToolBar->GetClientSize().x - 2, middle.y));
    EXPECT_TRUE(m_boxes.empty());
}
