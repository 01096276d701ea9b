// The report save chooser in a program started without a session bus, as scripts/run starts it as
// root: GTK's settings are kept in memory, so that no write to the desktop's store fails on the
// terminal. Each case runs the chooser in a test program of its own, started with that environment.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/reportpages/CReportSaveDialog.h"
#include "support/TempFolder.h"
#include "window/ModalDriver.h"
#include "window/TorvikQuellbrook/controls/ControlWindowFixture.h"

namespace
{
std::string ReadAll(const std::string& strPath)
{
    std::ifstream file(strPath);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
}

/// Run by the test below in a process of its own: the chooser opened, its type changed twice, closed.
TEST_F(ControlWindowTest, DISABLED_SaveChooserOpenedAndItsTypeChanged)
{
    CReportSaveDialog dialog(m_pFrame, "Inactive Accounts Report.csv");
    ModalDriver driver(
        [](wxDialog& shown) {
            auto& chooser = dynamic_cast<CReportSaveDialog&>(shown);
            chooser.SetFilterIndex(1);
            chooser.SetFilterIndex(2);
            chooser.EndModal(wxID_CANCEL);
        },
        [](wxDialog& shown) { return !dynamic_cast<wxFileDialog&>(shown).GetPath().empty(); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_EQ(dialog.GetTypedName(), "Inactive Accounts Report.pdf");
}

TEST(SaveChooserWithoutSessionBus, KeepsGtkSettingsInMemoryAndSaysNothingOfDconf)
{
    TQB_REQUIRE_PEER("DISPLAY");
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    const std::string strSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    const struct
    {
        const char* what;
        const char* backend; // "-u GSETTINGS_BACKEND" or a value the user set
        bool dconfLines;
        std::string bus = std::string(); ///< the bus address the environment gives, after the options; "": none
    } cases[] = {
        {"the program's own choice", "-u GSETTINGS_BACKEND", false, ""},
        // An address left over from a session that has ended: set, but nothing listens there.
        {"an address where no bus answers", "-u GSETTINGS_BACKEND", false,
         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + temp.Path("no-bus")},
        // The store named outright is kept, and shows what the program avoids: here, with no bus and
        // no dbus-launch, each of its writes fails on the terminal.
        {"the desktop's store named by the user", "GSETTINGS_BACKEND=dconf", true, ""},
    };
    for (const auto& c : cases)
    {
        const std::string strErr = temp.Path("stderr");
        const std::string strCommand = "env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR " + std::string(c.backend) + " " + c.bus +
                                       " \"" + strSelf +
                                       "\" --gtest_also_run_disabled_tests"
                                       " --gtest_filter=ControlWindowTest.DISABLED_SaveChooserOpenedAndItsTypeChanged"
                                       " >/dev/null 2>\"" + strErr + "\"";
        const int nStatus = std::system(strCommand.c_str());
        const std::string strSaid = ReadAll(strErr);
        if (!c.dconfLines)
        {
            EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << c.what << ":\n" << strSaid;
        }
        EXPECT_EQ(strSaid.find("dconf") != std::string::npos, c.dconfLines) << c.what << ":\n" << strSaid;
    }
}
