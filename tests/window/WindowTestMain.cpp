// Window tests run real GTK windows; wx is started once for the whole run.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "TorvikQuellbrook/frame/DesktopSettings.h"
#include "TorvikQuellbrook/frame/CTorvikQuellbrookApp.h"
#include "platform/adsi/DirectoryThread.h"
#include "support/ControllersUp.h"
#include "support/TempFolder.h"
#include "support/VmimeWarmUp.h"
#include "window/GtkLog.h"
#include "window/PersonActsNow.h"

namespace
{
// A failed wx check fails the running test instead of opening a dialog that nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "wx check failed in " << func.utf8_str().data() << ": "
                                                 << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

// Each test starts as if the person had just pressed a key: what an earlier test pressed does not
// decide whether this test's windows get the keys.
class PersonActsAtEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!PersonActsNow())
            std::fprintf(stderr, "GTK could not be told of a person's action: windows may open without the keys\n");
    }
};
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the tests before it runs any, without the environment it gives each test: the
    // list needs no display, and a GTK started for it would leave the toolkit's caches held at exit,
    // which the address build's leak check reports there.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    ::testing::AddGlobalTestEnvironment(new VmimeWarmUpEnvironment);
    ::testing::AddGlobalTestEnvironment(new ControllersUpEnvironment);
    // The file dialog keeps its settings; the tests keep them in memory, not in the desktop's store.
    // Without a session bus the program's own start does that (and is tested so).
    if (SessionBusReachable())
        ::setenv("GSETTINGS_BACKEND", "memory", 0);
    RecordGtkMessages();
    // GLib reads the user's data folder once a process, and GTK keeps its list of recent files
    // there: under the first test's home folder, which is gone by the next test, and GTK said so in
    // that test's output. A folder of the run's own, for the whole run.
    const TempFolder data;
    ::setenv("XDG_DATA_HOME", data.Path("").c_str(), 1);
    // The windows need the program's own application object (GTK started, the current look).
    // Without a display wx starts without GTK, and the tests skip themselves.
    const char* display = std::getenv("DISPLAY");
    // No window waits on the directory: a call from the window thread ends the run loudly. The
    // tests' own directory work runs on threads of its own.
    ::setenv(NO_DIRECTORY_ON_WINDOW_THREAD_VARIABLE, "1", 1);
    if (display && *display)
        wxApp::SetInstance(new CTorvikQuellbrookApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(FailOnAssert);
    // What the program's start wires between its windows, the tests' windows have too.
    ConnectWindowLayers();
    if (display && *display)
        ::testing::UnitTest::GetInstance()->listeners().Append(new PersonActsAtEachTest);
    const int rc = RUN_ALL_TESTS();
    wxEntryCleanup();
    return rc;
}
