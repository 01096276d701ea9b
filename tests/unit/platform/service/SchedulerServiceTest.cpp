/*
 * Runs the check of the systemd service made at a start of the program, and the calls beneath it,
 * against a recording systemctl. A test first sets what systemctl answers, with SetUnit,
 * SetUnitAfter or Fail, then runs the code and compares the recorded calls, the unit file and the
 * error log. SchedulerServiceTest builds a program folder and a unit folder for each test and
 * directs the code to them through the environment. SchedulerServiceInstallTest adds the
 * conditions without which the service is neither installed nor started, so a test that expects a
 * "start" or "enable" call from the check belongs there.
 */
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/init.h>

#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"
#include "support/PeerEnv.h"
#include "support/RootOnlyFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/SystemctlStandIn.h"
#include "support/TempFolder.h"

namespace
{
const std::string kUnit = "TorvikQBKService.service";

// wxExecute leaves its child-process signal handler in place, so wx stays initialised for the whole
// run rather than per test: a handler outliving wx would crash the next child's end.
class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};
::testing::Environment* const g_pWxEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// An executable file of root's that only root may change.
void MakeProgram(const std::string& path)
{
    WriteAllBytes(path, "#!/bin/sh\nexit 0\n");
    // Set with chmod so that the umask has no say: a group write bit here would make the install
    // tests refuse the program.
    ASSERT_EQ(0, ::chmod(path.c_str(), 0755));
}

// Where no folder only root may change can be had, the test temporary folder, in which the install
// tests refuse to run.
std::string ServiceTestBase()
{
    const std::string base = RootOnlyBase();
    return base.empty() ? ::testing::TempDir() : base;
}

// A program folder whose path holds blanks, with the service's programs and TempData, and a unit
// folder of its own; the recording systemctl is first on the PATH.
class SchedulerServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsMade());
        // Ends in "/", since the file names below are appended to it directly.
        m_strProgramFolder = m_temp.Path("Program Files/Torvik Quellbrook") + "/";
        // The single quotes keep a path with blanks one argument. The mode goes to the last folder
        // of each path, so "Program Files" is named by itself, and the program folder in between
        // follows the umask.
        ASSERT_EQ(0, std::system(("mkdir -p -m 0755 '" + m_temp.Path("Program Files") + "' '" + m_strProgramFolder +
                                  "TempData' '" + m_temp.Path("units") + "'")
                                     .c_str()));
        MakeProgram(m_strProgramFolder + "TorvikQBKHelper");
        MakeProgram(m_strProgramFolder + "TorvikQuellbrookSch");
        // Keeps the units written by a test out of /etc/systemd/system, which is used when the
        // variable is not set.
        m_env.Set(UNIT_FOLDER_VARIABLE, m_temp.Path("units"));
    }

    wxString ProgramFolder() const { return wxString::FromUTF8(m_strProgramFolder); }
    std::string UnitFile() const { return m_temp.Path("units") + "/" + kUnit; }
    std::string Log() const { return ReadAllBytes(m_strProgramFolder + "TempData/serviceErrorLog.txt"); }
    bool LogExists() const { return ::access((m_strProgramFolder + "TempData/serviceErrorLog.txt").c_str(), F_OK) == 0; }
    // Whether this file is there decides between installing the service and merely starting it:
    // without it the check installs even when systemctl calls the unit loaded and active.
    void WriteUnit(const std::string& text) { WriteAllBytes(UnitFile(), text); }

    /// The check at a start of the main program, which must come to no refusal.
    void CheckService()
    {
        const ServiceCheck check = CheckSchedulerService(SCHEDULER_SERVICE_NAME, ProgramFolder());
        // A refusal is something other than a failure: when systemctl or the writing of the unit
        // fails, the check still gives None, so such tests have to look at the calls and the log.
        EXPECT_EQ(ServiceRefusal::None, check.m_nRefusal) << check.m_strWhy;
    }

    // Declared first and so destroyed last, after the members that use paths below it.
    TempFolder m_temp{ServiceTestBase()};
    std::string m_strProgramFolder;
    ScopedEnvironment m_env;
    SystemctlStandIn m_systemctl;
};

// Tests that install or start the service: its programs must be root's alone, up to the top, so
// they need root and a build folder only root may change.
class SchedulerServiceInstallTest : public SchedulerServiceTest
{
protected:
    void SetUp() override
    {
        // Both conditions come before the folders are made, and the second is asked of the base
        // folder, below which the test's own folder will lie.
        TQB_REQUIRE_CONDITION(::geteuid() == 0, "the service is installed only for programs of root's");
        wxString strWhy;
        TQB_REQUIRE_CONDITION(IsChangeableByRootOnly(wxString::FromUTF8(ServiceTestBase()), strWhy),
                              "the service is installed only for programs root alone may change: " << strWhy);
        // gtest calls the most derived SetUp alone, so the folders and programs would be missing
        // without this call.
        SchedulerServiceTest::SetUp();
    }
};

/// The unit for a launcher in folder (ending in "/"), run as the service account or as root.
std::string ExpectedUnit(const std::string& folder, bool bAccount = false)
{
    // Compared byte for byte with the unit the code writes, so a change to a line or to the order
    // there has to be made here too. The "-" before each writable path lets systemd pass over a
    // folder that does not exist yet. The order of the two SystemCallFilter lines matters: the
    // first sets the allowed calls and the second, with "~", takes some away again.
    return "[Unit]\n"
           "Description=TorvikQBKService\n"
           "\n"
           "[Service]\n"
           "Type=simple\n"
           "ExecStart=\"" + folder + "TorvikQBKHelper\"\n" +
           (bAccount ? "User=torvikqb\nGroup=torvikqb\n" : "") +
           "Restart=always\n"
           "RestartSec=1\n"
           "RuntimeDirectory=torvik-quellbrook\n"
           "RuntimeDirectoryMode=0750\n"
           "UMask=0007\n"
           "NoNewPrivileges=yes\n"
           "CapabilityBoundingSet=\n"
           "AmbientCapabilities=\n"
           "ProtectSystem=strict\n"
           "ReadWritePaths=\"-" + folder + "info\" \"-" + folder + "TempData\" \"-" + folder + "AlertLogData\" \"-" +
           folder + "ScheduleLogData\" \"-" + folder + "ZMRKReports\"\n"
           "ProtectHome=yes\n"
           "PrivateTmp=yes\n"
           "PrivateDevices=yes\n"
           "PrivateIPC=yes\n"
           "ProtectKernelTunables=yes\n"
           "ProtectKernelModules=yes\n"
           "ProtectKernelLogs=yes\n"
           "ProtectControlGroups=yes\n"
           "ProtectClock=yes\n"
           "ProtectHostname=yes\n"
           "ProtectProc=invisible\n"
           "ProcSubset=pid\n"
           "RestrictNamespaces=yes\n"
           "RestrictRealtime=yes\n"
           "RestrictSUIDSGID=yes\n"
           "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK\n"
           "LockPersonality=yes\n"
           "MemoryDenyWriteExecute=yes\n"
           "RemoveIPC=yes\n"
           "SystemCallArchitectures=native\n"
           "SystemCallFilter=@system-service\n"
           "SystemCallFilter=~@privileged @resources\n"
           "SystemCallErrorNumber=EPERM\n"
           "\n"
           "[Install]\n"
           "WantedBy=multi-user.target\n";
}

// systemd's own reading of a unit file; it checks that ExecStart names an executable file.
int VerifyUnit(const std::string& unitFile)
{
    // system() gives a wait status, not the bare exit code, so callers compare it with zero and
    // nothing else.
    return std::system(("systemd-analyze verify '" + unitFile + "' >/dev/null 2>&1").c_str());
}
}

TEST_F(SchedulerServiceInstallTest, MissingUnitIsWrittenEnabledAndStarted)
{
    // The three answers follow the calls: not found until "daemon-reload", loaded but inactive
    // until "start", active from then on.
    m_systemctl.SetUnit("not-found", "inactive");
    m_systemctl.SetUnitAfter("daemon-reload", "loaded", "inactive");
    m_systemctl.SetUnitAfter("start", "loaded", "active");

    CheckService();

    // The User and Group lines are expected only on a machine that has the service account, so the
    // test holds with and without it.
    EXPECT_EQ(ExpectedUnit(m_strProgramFolder, HasServiceAccount()), ReadAllBytes(UnitFile()));
    // A recorded call is its words joined by "|". The reload has to come before "enable" and
    // "start", as systemd does not know a new unit file until then; the last show asks whether the
    // start took.
    const std::vector<std::string> expected{ShowCall(kUnit), "daemon-reload", "enable|" + kUnit, "start|" + kUnit,
                                            ShowCall(kUnit)};
    EXPECT_EQ(expected, m_systemctl.Calls());
    EXPECT_FALSE(LogExists());
    EXPECT_TRUE(ServiceExists(SCHEDULER_SERVICE_NAME));

    struct stat st{};
    ASSERT_EQ(0, ::stat(UnitFile().c_str(), &st));
    // Everyone may read the unit and only its owner may change it.
    EXPECT_EQ(0644u, st.st_mode & 07777);
}

TEST_F(SchedulerServiceTest, UnitRunsTheLauncherOfTheProgramFolderWithoutAShell)
{
    // Without the tool VerifyUnit would fail for every unit, and the check below that expects a
    // failure would pass for the wrong reason.
    ASSERT_EQ(0, ::access("/usr/bin/systemd-analyze", X_OK)) << "systemd-analyze is needed to read the unit";
    // Folder names systemd would misread without quoting or escaping.
    for (const std::string name : {"with blanks", "per%cent", "semi;colon", "d\xc3\xa9j\xc3\xa0 vu"})
    {
        // In a unit file "%" starts a specifier, so "per%cent" survives only when escaped; the
        // last name holds UTF-8 bytes beyond ASCII.
        SCOPED_TRACE(name);
        const std::string folder = m_temp.Path(name) + "/";
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
        WriteAllBytes(folder + "TorvikQBKHelper", "#!/bin/sh\nexit 0\n");
        ASSERT_EQ(0, ::chmod((folder + "TorvikQBKHelper").c_str(), 0755));

        // From the second name on the unit file is already there, so this has to replace it with
        // one for the new folder.
        ASSERT_TRUE(WriteServiceUnit(wxString::FromUTF8(folder), SCHEDULER_SERVICE_NAME));
        EXPECT_EQ(0, VerifyUnit(UnitFile())) << ReadAllBytes(UnitFile());

        // The same unit with the launcher gone must fail systemd's reading, or the check above proves nothing.
        ASSERT_EQ(0, ::unlink((folder + "TorvikQBKHelper").c_str()));
        EXPECT_NE(0, VerifyUnit(UnitFile()));
    }
}

TEST(SchedulerServiceUnit, RunsAsTheServiceAccountWhenThereElseAsRootBothSandboxed)
{
    EXPECT_EQ(ExpectedUnit("/opt/torvik-quellbrook/", true),
              ServiceUnitText("/opt/torvik-quellbrook/", "TorvikQBKService", true).utf8_string());
    // The folder is given without its closing "/" here, and the text must still be the one for
    // "/opt/torvik-quellbrook/"; the last argument alone decides on the User and Group lines.
    EXPECT_EQ(ExpectedUnit("/opt/torvik-quellbrook/", false),
              ServiceUnitText("/opt/torvik-quellbrook", "TorvikQBKService", false).utf8_string());
}

TEST_F(SchedulerServiceTest, ProgramFolderThatCannotBeNamedInAUnitIsRefused)
{
    // systemd refuses quotes and backslashes in a program's path, and a line feed would start a line of its own.
    for (const wxString& folder : {wxString("relative/folder/"), wxString("/tmp/line\nExecStartPre=/bin/evil/"),
                                   wxString("/tmp/quote\"d/"), wxString("/tmp/apos'trophe/"), wxString("/tmp/back\\slash/")})
    {
        SCOPED_TRACE(folder.ToStdString());
        // An empty text is how a refused folder shows; WriteServiceUnit answers false for the same
        // folders.
        EXPECT_TRUE(ServiceUnitText(folder, SCHEDULER_SERVICE_NAME, false).empty());
        EXPECT_FALSE(WriteServiceUnit(folder, SCHEDULER_SERVICE_NAME));
    }
    // Once after the loop is enough, since the test removes nothing between the folders and a unit
    // written for one of them would still be there.
    EXPECT_NE(0, ::access(UnitFile().c_str(), F_OK));
}

TEST_F(SchedulerServiceInstallTest, StoppedUnitIsStartedAndNothingIsInstalled)
{
    // Names another folder than the test's own, so a unit written anew would differ in the
    // comparison at the end.
    WriteUnit(ExpectedUnit("/opt/torvik-quellbrook/"));
    for (const char* state : {"inactive", "failed"})
    {
        SCOPED_TRACE(state);
        m_systemctl.ClearCalls();
        // Set again in each turn, because the start in the turn before left the unit active.
        m_systemctl.SetUnit("loaded", state);
        m_systemctl.SetUnitAfter("start", "loaded", "active");

        CheckService();

        // The second show is what tells a start that took from one that did not.
        const std::vector<std::string> expected{ShowCall(kUnit), "start|" + kUnit, ShowCall(kUnit)};
        EXPECT_EQ(expected, m_systemctl.Calls());
    }
    EXPECT_EQ(ExpectedUnit("/opt/torvik-quellbrook/"), ReadAllBytes(UnitFile()));
}

TEST_F(SchedulerServiceTest, RunningOrPendingUnitIsLeftAlone)
{
    // This works without root: a unit that is not going to be started is not held to the
    // conditions on its programs, so the check gives no refusal even where others may change the
    // folder.
    WriteUnit(ExpectedUnit("/opt/torvik-quellbrook/"));
    for (const char* state : {"active", "reloading", "activating", "deactivating"})
    {
        SCOPED_TRACE(state);
        m_systemctl.ClearCalls();
        m_systemctl.SetUnit("loaded", state);

        CheckService();

        // One question and nothing more; a unit in the middle of a change is neither started nor
        // stopped.
        EXPECT_EQ(std::vector<std::string>{ShowCall(kUnit)}, m_systemctl.Calls());
    }
}

TEST_F(SchedulerServiceInstallTest, FailedStartOfAnInstalledUnitIsNotLogged)
{
    WriteUnit(ExpectedUnit("/opt/torvik-quellbrook/"));
    m_systemctl.SetUnit("loaded", "inactive");
    // The unit stays inactive, so the show after the start finds it stopped still.
    m_systemctl.Fail("start", "Job for TorvikQBKService.service failed.");

    CheckService();

    EXPECT_EQ((std::vector<std::string>{ShowCall(kUnit), "start|" + kUnit, ShowCall(kUnit)}), m_systemctl.Calls());
    // An installation that fails is logged, a failed start of a unit already installed is not.
    EXPECT_FALSE(LogExists());
}

TEST_F(SchedulerServiceInstallTest, TwoFailedInstallationsLeaveTwoLogEntriesTheOlderFirst)
{
    // As where systemd does not run: every call fails.
    m_systemctl.Fail("all", "System has not been booted with systemd as init system (PID 1). Can't operate.\n"
                            "Failed to connect to bus: Host is down (first)");
    CheckService();
    // With the file left in place the second check would only try a start, and that failure is not
    // logged.
    ASSERT_EQ(0, ::unlink(UnitFile().c_str())); // the next start finds it missing again
    m_systemctl.Fail("all", "Failed to connect to bus: Host is down (second)");
    CheckService();

    // One entry for each check, though any further call would have failed with the same text; the
    // first entry is two lines long because its message is.
    EXPECT_EQ("System has not been booted with systemd as init system (PID 1). Can't operate.\n"
              "Failed to connect to bus: Host is down (first)\n"
              "Failed to connect to bus: Host is down (second)\n",
              Log());
}

TEST_F(SchedulerServiceInstallTest, UnitThatCannotBeWrittenIsLoggedAndNothingIsRun)
{
    // The folder is not made on demand, so writing the unit fails.
    m_env.Set(UNIT_FOLDER_VARIABLE, m_temp.Path("no such folder"));

    CheckService();

    EXPECT_EQ("Batch file not created.\n", Log());
    // The state was asked before the unit was to be written; after that failure no reload, enable
    // or start follows.
    EXPECT_EQ(std::vector<std::string>{ShowCall(kUnit)}, m_systemctl.Calls());
}

TEST_F(SchedulerServiceInstallTest, SystemctlThatCannotBeRunIsLoggedWithTheSystemsText)
{
    ScopedEnvironment path;
    // PATH is replaced whole: with a folder merely put in front, a systemctl further along would
    // still be found.
    path.Set("PATH", m_temp.Path("units")); // holds no systemctl

    CheckService();

    EXPECT_EQ("No such file or directory\n", Log());
    EXPECT_TRUE(ServiceExists(SCHEDULER_SERVICE_NAME)); // the unit was written before systemd was asked
}

TEST_F(SchedulerServiceInstallTest, RemainsOfAnEarlierRegistrationAreStoppedAndDisabledFirst)
{
    m_systemctl.SetUnit("loaded", "active"); // systemd still knows a unit whose file is gone
    m_systemctl.SetUnitAfter("stop", "loaded", "inactive");
    m_systemctl.SetUnitAfter("start", "loaded", "active");

    CheckService();

    // The first show is the check's own question. The next show, the stop and the show after it go
    // together, as StopSchedulerService too asks for the state before it stops anything. Only then
    // comes the sequence of a first installation, from "daemon-reload" on.
    const std::vector<std::string> expected{ShowCall(kUnit), ShowCall(kUnit), "stop|" + kUnit, ShowCall(kUnit),
                                            "disable|" + kUnit, "daemon-reload", "enable|" + kUnit,
                                            "start|" + kUnit, ShowCall(kUnit)};
    EXPECT_EQ(expected, m_systemctl.Calls());
    EXPECT_FALSE(LogExists());
}

TEST_F(SchedulerServiceInstallTest, NothingIsInstalledWhenAnotherAccountCouldChangeWhatTheServiceRuns)
{
    ASSERT_EQ(0, ::access("/tmp", W_OK));
    struct stat tmp{};
    ASSERT_EQ(0, ::stat("/tmp", &tmp));
    // The case under /tmp expects the refusal to name /tmp itself, which holds only while others
    // may write there.
    ASSERT_EQ(01777u, tmp.st_mode & 07777) << "/tmp is not the sticky folder anyone may write";
    struct Case
    {
        const char* name;
        std::function<void(const std::string& folder)> fault; ///< folder: the program folder, with "/"
        std::string reason;                                  ///< after the program folder
        bool bUnderTmp = false;                              ///< the programs copied to a folder under /tmp
    };
    // For the case whose only fault is the place where the programs lie.
    const auto none = [](const std::string&) {};
    const Case cases[] = {
        {"launcher of another account", [](const std::string& f) { ASSERT_EQ(0, ::chown((f + "TorvikQBKHelper").c_str(), 65534, 0)); },
         "TorvikQBKHelper is not owned by root"},
        {"scheduler its group may write", [](const std::string& f) { ASSERT_EQ(0, ::chmod((f + "TorvikQuellbrookSch").c_str(), 0775)); },
         "TorvikQuellbrookSch may be changed by others than root"},
        {"program folder anyone may write", [](const std::string& f) { ASSERT_EQ(0, ::chmod(f.c_str(), 0777)); },
         "@ may be changed by others than root"},
        // What a sticky folder holds may be made again by anyone once it is emptied at boot.
        {"program folder sticky and anyone may write", [](const std::string& f) { ASSERT_EQ(0, ::chmod(f.c_str(), 01777)); },
         "@ may be changed by others than root"},
        {"folder above sticky and anyone may write",
         [](const std::string& f) { ASSERT_EQ(0, ::chmod((f + "..").c_str(), 01777)); },
         "@@ may be changed by others than root"},
        {"a copy of the programs in a folder under /tmp", none, "/tmp may be changed by others than root", true},
        {"folder above of another account", [](const std::string& f) { ASSERT_EQ(0, ::chown((f + "..").c_str(), 65534, 65534)); },
         "@@ is not owned by root"},
        {"launcher missing", [](const std::string& f) { ASSERT_EQ(0, ::unlink((f + "TorvikQBKHelper").c_str())); },
         "TorvikQBKHelper: No such file or directory"},
        {"launcher a link", [](const std::string& f) {
             // The launcher behind the link keeps its owner and mode, so the link itself is the
             // one thing wrong.
             ASSERT_EQ(0, ::rename((f + "TorvikQBKHelper").c_str(), (f + "real").c_str()));
             ASSERT_EQ(0, ::symlink((f + "real").c_str(), (f + "TorvikQBKHelper").c_str()));
         },
         "TorvikQBKHelper is a symbolic link"},
    };
    // The fixture's folder lies below a base that only root may change, so the /tmp case needs one
    // elsewhere.
    TempFolder underTmp("/tmp");
    ASSERT_TRUE(underTmp.IsMade());
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has a parent folder of its own, so a fault in the program folder or the one
        // above it, such as a changed owner, does not reach the next case.
        const std::string parent = (c.bUnderTmp ? underTmp : m_temp).Path("case" + std::to_string(++n));
        const std::string folder = parent + "/Torvik Quellbrook/";
        ASSERT_EQ(0, std::system(("mkdir -p -m 0755 '" + parent + "' '" + folder + "TempData'").c_str()));
        MakeProgram(folder + "TorvikQBKHelper");
        MakeProgram(folder + "TorvikQuellbrookSch");
        // Comes after the programs are in place, since most faults alter a file or folder made
        // just above.
        c.fault(folder);
        m_systemctl.ClearCalls();

        const ServiceCheck check = CheckSchedulerService(SCHEDULER_SERVICE_NAME, wxString::FromUTF8(folder));

        // "@" stands for the program folder, "@@" for the one above it, without their "/"; "/" starts a
        // path given whole.
        std::string reason = c.reason;
        // "@@" is tried first, as it begins with "@" too. For a program folder "/b/case3/Torvik
        // Quellbrook/", "@ may be" becomes "/b/case3/Torvik Quellbrook may be", "@@ is" becomes
        // "/b/case3 is", and a bare "TorvikQBKHelper is" gets the whole folder in front.
        if (reason.rfind("@@", 0) == 0)
            reason = parent + reason.substr(2);
        else if (reason.rfind("@", 0) == 0)
            reason = folder.substr(0, folder.size() - 1) + reason.substr(1);
        else if (reason.rfind("/", 0) != 0)
            reason = folder + reason;
        // The log lies in the refused program folder itself and holds the same reason as m_strWhy,
        // with a fixed opening and a full stop added.
        EXPECT_EQ("Service not installed or started: " + reason + ".\n", ReadAllBytes(folder + "TempData/serviceErrorLog.txt"));
        EXPECT_EQ(ServiceRefusal::NotInstalled, check.m_nRefusal);
        EXPECT_EQ(reason, check.m_strWhy.utf8_string());
        EXPECT_NE(0, ::access(UnitFile().c_str(), F_OK));
        // Not even the state is asked: with no unit file there, the programs and folders are
        // examined before systemctl is run.
        EXPECT_TRUE(m_systemctl.Calls().empty());
    }
}

TEST_F(SchedulerServiceInstallTest, StoppedUnitIsNotStartedWhenAnotherAccountCouldChangeWhatItRuns)
{
    WriteUnit(ExpectedUnit("/opt/torvik-quellbrook/"));
    // The refusal names a folder without its closing "/", so the path is cut here to match.
    const std::string folder = m_strProgramFolder.substr(0, m_strProgramFolder.size() - 1);
    const struct
    {
        const char* name;
        // Both what is given the new mode and what the refusal has to name.
        std::string path;
        mode_t mode;
    } cases[] = {
        {"launcher anyone may write", m_strProgramFolder + "TorvikQBKHelper", 0757},
        {"program folder sticky and anyone may write", folder, 01777},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_systemctl.ClearCalls();
        m_systemctl.SetUnit("loaded", "inactive");
        // The log of the case before would otherwise stand in the comparison; in the first case
        // there is none, hence ENOENT is accepted.
        ASSERT_TRUE(::unlink((m_strProgramFolder + "TempData/serviceErrorLog.txt").c_str()) == 0 || errno == ENOENT);
        struct stat before{};
        // Both cases share one program folder, so the mode is kept and put back at the end of the
        // turn; a launcher left open to all would be a second reason for refusal in the next case.
        ASSERT_EQ(0, ::stat(c.path.c_str(), &before));
        ASSERT_EQ(0, ::chmod(c.path.c_str(), c.mode));

        const ServiceCheck check = CheckSchedulerService(SCHEDULER_SERVICE_NAME, ProgramFolder());

        // With the unit file there the state is asked first, and the programs are examined because
        // the unit turns out to be stopped; no start follows.
        EXPECT_EQ(std::vector<std::string>{ShowCall(kUnit)}, m_systemctl.Calls());
        EXPECT_EQ("Service not installed or started: " + c.path + " may be changed by others than root.\n", Log());
        // NotStarted rather than NotInstalled, since the unit file exists.
        EXPECT_EQ(ServiceRefusal::NotStarted, check.m_nRefusal);
        EXPECT_EQ(c.path + " may be changed by others than root", check.m_strWhy.utf8_string());
        ASSERT_EQ(0, ::chmod(c.path.c_str(), before.st_mode & 07777));
    }
}

TEST_F(SchedulerServiceTest, ErrorLogIsWrittenOnTheFirstStartBeforeTempDataIsThere)
{
    // rmdir removes an empty folder only, so this also shows that the set-up left nothing in
    // TempData.
    ASSERT_EQ(0, ::rmdir((m_strProgramFolder + "TempData").c_str()));
    // A mask that would show in the result: with 022 a plain creation would give at most 0640 for
    // the file and 0750 for the folder, while 0660 and 02770 are expected below.
    const mode_t old = ::umask(022);
    LogServiceError("Batch file not created.", ProgramFolder());
    ::umask(old);
    EXPECT_EQ("Batch file not created.\n", ReadAllBytes(m_strProgramFolder + "TempData/serviceErrorLog.txt"));
    struct stat st{};
    ASSERT_EQ(0, ::stat((m_strProgramFolder + "TempData/serviceErrorLog.txt").c_str(), &st));
    EXPECT_EQ(0660u, st.st_mode & 07777);
    ASSERT_EQ(0, ::stat((m_strProgramFolder + "TempData").c_str(), &st));
    // The set-group-ID bit makes files created in the folder later take its group, whichever
    // account creates them.
    EXPECT_EQ(02770u, st.st_mode & 07777);
}

TEST_F(SchedulerServiceTest, ErrorLogIsNotWrittenThroughALinkOrASecondName)
{
    // The log is below the program folder, as it always is where the service runs, wherever the
    // test's folder lies.
    SetProgramFolder(ProgramFolder());
    struct Restore
    {
        // A destructor also runs when an ASSERT_ leaves the test early, so the setting does not
        // reach the tests that follow.
        ~Restore() { SetProgramFolder(wxString()); }
    } restore;
    const std::string target = m_temp.Path("elsewhere.txt");
    const std::string log = m_strProgramFolder + "TempData/serviceErrorLog.txt";
    for (const bool bHardLink : {false, true})
    {
        SCOPED_TRACE(bHardLink ? "a second name" : "a symbolic link");
        ::unlink(log.c_str());
        // Written anew in each turn, so that text added through the first link could not be
        // mistaken for the second's.
        WriteAllBytes(target, "kept\n");
        // Both calls fail if the name is taken, which is why the log is unlinked at the start of
        // the turn.
        ASSERT_EQ(0, bHardLink ? ::link(target.c_str(), log.c_str()) : ::symlink(target.c_str(), log.c_str()));

        LogServiceError("Batch file not created.", ProgramFolder());
        // LogServiceErrorOnce answers whether the line stands in the log, so it has to say false
        // when the file is refused.
        EXPECT_FALSE(LogServiceErrorOnce("Service not installed or started.", ProgramFolder()));

        EXPECT_EQ("kept\n", ReadAllBytes(target));
    }
}

TEST_F(SchedulerServiceTest, EachLineOfTheErrorLogIsShownAndBoundedWhateverItHolds)
{
    // Holds an escape sequence, a character that reverses the direction of text, and far more than
    // one line may carry.
    const std::string reply = "systemctl: \x1b[2J\xe2\x80\xae" + std::string(300000, 'x');
    LogServiceError(wxString::FromUTF8(reply + "\nsecond \x1b]0;t\x07 line"), ProgramFolder());
    // The whole line comes to 2000 characters before its line feed: 11 for "systemctl: ", 4 for
    // the escape written out, 3 for "[2J", 8 for "<U+202E>", 1946 times "x" and 28 for the note of
    // the cut. 300000 - 1946 leaves the 298054 it reports.
    const std::string first = "systemctl: \\x1b[2J<U+202E>" + std::string(1946, 'x') + " ... (298054 characters cut)\n";
    // The line feed in the message parts two lines, each made visible and bounded by itself, so
    // the long first one does not swallow the second.
    EXPECT_EQ(Log(), first + "second \\x1b]0;t\\x07 line\n");

    // A line logged once is compared as it was written: the same message is not added again.
    ::unlink((m_strProgramFolder + "TempData/serviceErrorLog.txt").c_str());
    ASSERT_TRUE(LogServiceErrorOnce(wxString::FromUTF8(reply), ProgramFolder()));
    // True again although nothing is added, as the line is already there. Comparing the raw
    // message with the shortened line in the file would find no match and add it twice.
    ASSERT_TRUE(LogServiceErrorOnce(wxString::FromUTF8(reply), ProgramFolder()));
    EXPECT_EQ(Log(), first);
}

TEST_F(SchedulerServiceTest, UnitExistsOnlyWhenItsUnitSectionNamesIt)
{
    struct Case
    {
        const char* text;
        bool bExists;
    };
    // Any text after "Description=" counts, with blanks around it allowed, but an empty one does
    // not, nor does one that stands in another section.
    const Case cases[] = {
        {"[Unit]\nDescription=TorvikQBKService\n", true},
        {"[Unit]\n  Description = Scheduler  \n[Service]\nExecStart=/x\n", true},
        {"[Unit]\nDescription=\n[Service]\nExecStart=/x\n", false},
        {"[Unit]\n[Service]\nDescription=TorvikQBKService\n", false},
        {"", false},
    };
    EXPECT_FALSE(ServiceExists(SCHEDULER_SERVICE_NAME)); // no file at all
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        WriteUnit(c.text);
        EXPECT_EQ(c.bExists, ServiceExists(SCHEDULER_SERVICE_NAME));
    }
}

TEST_F(SchedulerServiceTest, StateCodesFollowSystemdsStates)
{
    struct Case
    {
        const char* loadState;
        const char* activeState;
        int nCode;
    };
    // Without a loaded unit the active state says nothing: "not-found" with "inactive" is not
    // registered, not stopped. A state the code does not list, such as "maintenance", gives the
    // code for other states.
    const Case cases[] = {
        {"loaded", "active", SERVICE_STATE_RUNNING},         {"loaded", "inactive", SERVICE_STATE_STOPPED},
        {"loaded", "failed", SERVICE_STATE_STOPPED},         {"loaded", "activating", SERVICE_STATE_START_PENDING},
        {"loaded", "deactivating", SERVICE_STATE_STOP_PENDING}, {"not-found", "inactive", SERVICE_STATE_NOT_REGISTERED},
        {"loaded", "maintenance", SERVICE_STATE_OTHER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.loadState) + "/" + c.activeState);
        m_systemctl.SetUnit(c.loadState, c.activeState);
        // Filled beforehand to show that a successful question leaves the text alone; a caller who
        // reuses the string may still find an old error in it.
        wxString strError = "untouched";
        EXPECT_EQ(c.nCode, GetServiceState(SCHEDULER_SERVICE_NAME, strError));
        EXPECT_EQ("untouched", strError.ToStdString());
    }

    m_systemctl.Fail("show", "Failed to connect to bus: Host is down");
    wxString strError;
    // The same code as for an unlisted state, so the error text is what tells a failed question
    // from an odd answer.
    EXPECT_EQ(SERVICE_STATE_OTHER, GetServiceState(SCHEDULER_SERVICE_NAME, strError));
    EXPECT_EQ("Failed to connect to bus: Host is down", strError.ToStdString());
}

TEST_F(SchedulerServiceTest, StartThatDoesNotTakeGivesSystemctlsReason)
{
    m_systemctl.SetUnit("loaded", "inactive");
    // Stays in force to the end of the test, so the success further down has to come from the
    // state and not from the start.
    m_systemctl.Fail("start", "Job for TorvikQBKService.service failed because the control process exited.");
    wxString strError;
    EXPECT_FALSE(StartSchedulerService(SCHEDULER_SERVICE_NAME, strError));
    EXPECT_EQ("Job for TorvikQBKService.service failed because the control process exited.", strError.ToStdString());

    m_systemctl.SetUnit("loaded", "active"); // already running: the failed start does not matter
    EXPECT_TRUE(StartSchedulerService(SCHEDULER_SERVICE_NAME, strError));
}

TEST_F(SchedulerServiceTest, StopReportsStoppedOrWhySystemctlRefused)
{
    m_systemctl.SetUnit("loaded", "inactive");
    EXPECT_EQ(0, StopSchedulerService(SCHEDULER_SERVICE_NAME));
    // A unit that is already stopped counts as success after one question, without a stop being
    // asked for.
    EXPECT_EQ(std::vector<std::string>{ShowCall(kUnit)}, m_systemctl.Calls());

    m_systemctl.SetUnit("loaded", "active");
    m_systemctl.Fail("stop", "Failed to stop TorvikQBKService.service: Access denied");
    // The caller gets an error number here, not systemctl's own text.
    EXPECT_EQ(EIO, StopSchedulerService(SCHEDULER_SERVICE_NAME));
}

TEST(SystemErrorText, IsTheSystemsTextOrSaysThereIsNone)
{
    // The C library has a text for 0 and for unknown numbers too, such as "Success", so both have
    // to be recognised and replaced.
    EXPECT_EQ("not a system error", SystemErrorText(0).ToStdString());
    EXPECT_EQ("No such file or directory", SystemErrorText(ENOENT).ToStdString());
    EXPECT_EQ("not a system error", SystemErrorText(99999).ToStdString());
}

TEST(ServiceUnitFolder, IsTheSystemsUnlessMoved)
{
    ScopedEnvironment env;
    // The variable may be set where the tests are run, so it is removed before the default is
    // asked for.
    env.Unset(UNIT_FOLDER_VARIABLE);
    EXPECT_EQ("/etc/systemd/system/TorvikQBKService.service", ServiceUnitPath(SCHEDULER_SERVICE_NAME).ToStdString());
    env.Set(UNIT_FOLDER_VARIABLE, "/tmp/units");
    // The folder is given without a closing "/", which has to be added before the unit's name.
    EXPECT_EQ("/tmp/units/TorvikQBKService.service", ServiceUnitPath(SCHEDULER_SERVICE_NAME).ToStdString());
}
