/*
 * Gives each test a program folder under its temporary folder, a machine key file there, and the
 * domain's names and credentials from the peer's values. SetUp makes no window: a test calls
 * NewFrame first, which fills the frame and view pointers that Tabs and Screenshot rely on.
 * TearDown resets the program folder after the base has finished.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <wx/app.h>

#include "TorvikQuellbrook/frame/CMainFrame.h"
#include "TorvikQuellbrook/frame/CTorvikQuellbrookView.h"
#include "TorvikQuellbrook/controls/CTorvikTabCtrl.h"
#include "platform/files/ProgramFolder.h"
#include "support/ScopedMachineKey.h"
#include "ShellWindowFixture.h"

/// The main frame over a program folder of the test's own, against the Samba domain.
class MainFrameWindowTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A skip or fatal failure in the base ends only the base's SetUp, so it is checked again
        // here, as derived fixtures do after calling this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_DOMAIN_DNS");
        ASSERT_EQ(0, ::mkdir(m_temp.Path("prog").c_str(), 0700));
        SetProgramFolder(m_temp.Path("prog"));
        m_key = std::make_unique<ScopedMachineKey>(m_temp.Path("machine.key"));
        m_strDns = PeerValue("TQB_DOMAIN_DNS");
        m_strNetBIOS = PeerValue("TQB_DOMAIN_NETBIOS");
        m_strUser = PeerValue("TQB_ADMIN_USER");
        m_strUpn = PeerValue("TQB_ADMIN_UPN");
        m_strPassword = PeerValue("TQB_ADMIN_PASSWORD");
    }
    void TearDown() override
    {
        ShellWindowTest::TearDown();
        SetProgramFolder(wxString());
        // Nothing of these tests lands beside the program.
        EXPECT_FALSE(std::filesystem::exists(GetExeFolder().ToStdString() + "info"));
    }

    // A second call points m_pFrame and m_pView at the newer frame.
    CMainFrame* NewFrame()
    {
        m_pFrame = Track(new CMainFrame());
        wxTheApp->SetTopWindow(m_pFrame);
        m_pFrame->SetSize(1200, 800);
        m_pFrame->Show();
        EXPECT_TRUE(PumpUntilSettled());
        m_pView = dynamic_cast<CTorvikQuellbrookView*>(m_pFrame->m_pMainView);
        return m_pFrame;
    }
    CTorvikTabCtrl* Tabs() const { return m_pView->GetTabs(); }

    // Only composes the path: Info("QUELLBROOK") ends in prog/info/QUELLBROOK, and a test needing
    // that folder creates it.
    std::string Info(const std::string& rest = "") const { return m_temp.Path("prog/info/") + rest; }
    int FocusId() const
    {
        wxWindow* pFocus = wxWindow::FindFocus();
        return pFocus ? pFocus->GetId() : wxID_NONE;
    }
    void Screenshot(const std::string& name)
    {
        // The picture is taken of the root window, so anything covering the frame would be in it.
        m_pFrame->Raise();
        m_pFrame->Refresh();
        m_pFrame->Update();
        EXPECT_TRUE(PumpUntilSettled());
        // Kept beside the build's bin/ for a person to look at.
        const std::string folder = GetExeFolder().ToStdString() + "../screenshots";
        // With the error code a failure does not throw; it shows in the exit status checked below.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string path = folder + "/" + name;
        EXPECT_EQ(0, std::system(("import -window root '" + path + "' 2>/dev/null").c_str()));
    }

    // Held by the fixture object, so it outlasts TearDown.
    std::unique_ptr<ScopedMachineKey> m_key;
    CMainFrame* m_pFrame = nullptr;
    CTorvikQuellbrookView* m_pView = nullptr;
    wxString m_strDns, m_strNetBIOS, m_strUser, m_strUpn, m_strPassword;
};
