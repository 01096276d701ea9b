// The mail manager's hand-over to the external sender, with a stand-in sender that records what it
// was given. The two direct transports are pointed at a closed local port, so they fail at once.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/directory/PasswordCodec.h"
#include "core/reports/CDovivMailManager.h"
#include "core/reports/MailDataFile.h"
#include "platform/files/ProgramFolder.h"
#include "platform/text/Utf16.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Records one run per folder under runs/: its arguments, and a copy and the mode of every data
// file present while it runs. Answers with the exit code in "exitcode" (1 when absent) and writes
// "message" to standard error. Two runs at once leave an "overlap" mark.
const char kFakeSender[] = R"SH(#!/bin/sh
here=$(dirname "$0")
mkdir -p "$here/runs"
run=$(mktemp -d "$here/runs/run.XXXXXX")
mkdir "$here/busy" 2>/dev/null || : > "$run/overlap"
printf '%s' "$#" > "$run/argc"
i=1
for a in "$@"; do printf '%s' "$a" > "$run/arg$i"; i=$((i+1)); done
for f in "$here"/TempData/TQBKmaildata/$(id -u)/*; do
  [ -e "$f" ] || continue
  cp "$f" "$run/$(basename "$f")"
  stat -c %a "$f" > "$run/$(basename "$f").mode"
done
[ -f "$here/delay" ] && sleep "$(cat "$here/delay")"
if [ -f "$here/hang" ]; then echo $$ > "$here/sender.pid.new"; mv "$here/sender.pid.new" "$here/sender.pid"; exec sleep 600; fi
rmdir "$here/busy"
[ -f "$here/message" ] && cat "$here/message" >&2
exit "$(cat "$here/exitcode" 2>/dev/null || echo 1)"
)SH";

struct SenderRun
{
    // Arguments without the script's own name, in the order they were passed.
    std::vector<std::string> args;
    std::vector<std::string> dataFiles; ///< names of the data files present during the run
    std::string dataBytes;              ///< the first of them
    // Octal permission bits as stat prints them, with the line end, so a private file reads
    // "600\n".
    std::string mode;
    // Set when another run still held the "busy" folder as this one began.
    bool bOverlap = false;
};

class CDovivMailManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsMade());
        WriteAllBytes(m_folder.Path("QBK_MailSender"), kFakeSender);
        // The script has to be executable, or the manager could not start it.
        ASSERT_EQ(::chmod(m_folder.Path("QBK_MailSender").c_str(), 0755), 0);
        WriteAllBytes(m_folder.Path("report.csv"), "a,b\n1,2\n");
        // The manager looks for the sender and puts its data file under the program folder, so
        // this has to point to the test's folder before a send.
        SetProgramFolder(wxString::FromUTF8(m_folder.Path("")));
    }
    // The program folder is kept outside the fixture, so it is reset to keep this test's folder
    // out of the next one.
    void TearDown() override { SetProgramFolder(wxString()); }

    // A manager whose direct transports cannot reach a server.
    CDovivMailManager Manager(MailManagerBuild build = MailManagerBuild::MainProgram)
    {
        CDovivMailManager manager(build);
        manager.m_strServer = "127.0.0.1";
        manager.m_nPort = 1;
        // The data file marks a logon for the value 1; the scheduler test below shows that 2 is
        // not marked.
        manager.m_nAuthentication = 1;
        manager.m_nSSL = 1;
        manager.m_strUserName = "reporter";
        manager.m_strPassword = "Mail-Test-2026!";
        manager.m_strSender = "reports@quellbrook.test";
        manager.m_strRecipients = "admin@quellbrook.test";
        return manager;
    }

    // Collects the runs in the order the file system lists them, which is not the order of their
    // start. A test with more than one run must not rely on it.
    std::vector<SenderRun> Runs() const
    {
        std::vector<SenderRun> runs;
        const fs::path root = m_folder.Path("runs");
        if (!fs::exists(root))
            return runs;
        for (const auto& dir : fs::directory_iterator(root))
        {
            SenderRun run;
            const int argc = std::stoi(ReadAllBytes((dir.path() / "argc").string()));
            for (int i = 1; i <= argc; ++i)
                run.args.push_back(ReadAllBytes((dir.path() / ("arg" + std::to_string(i))).string()));
            // The main program's name comes first, so its bytes and mode are the ones kept should
            // both files be present.
            for (const char* name : {"emaildatafileforMain", "emaildatafile"})
            {
                if (!fs::exists(dir.path() / name))
                    continue;
                run.dataFiles.push_back(name);
                if (run.dataBytes.empty())
                {
                    run.dataBytes = ReadAllBytes((dir.path() / name).string());
                    run.mode = ReadAllBytes((dir.path() / (std::string(name) + ".mode")).string());
                }
            }
            run.bOverlap = fs::exists(dir.path() / "overlap");
            runs.push_back(run);
        }
        return runs;
    }

    /// What is left in the account's own data folder.
    std::vector<std::string> DataFolderNames() const
    {
        std::vector<std::string> names;
        // Listing a folder that does not exist throws, so a test in which no data file may have
        // been written has to check for the folder first.
        for (const auto& entry : fs::directory_iterator(AccountFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The folder is named after the effective user id, the same number the script gets from "id
    // -u".
    std::string AccountFolder() const { return m_folder.Path("TempData/TQBKmaildata/" + std::to_string(::geteuid())); }

    std::string ReportPath() const { return m_folder.Path("report.csv"); }

    TempFolder m_folder;
    // Declared after m_folder because it takes its path from it. Members are destroyed in reverse
    // order, so the key goes before the folder does.
    ScopedMachineKey m_key{m_folder.Path("machine.key")};
};

/// The password line of a data file: the protected form, which opens to the password.
void ExpectProtectedPassword(const std::string& dataBytes, MailDataForm form, const wxString& strPassword)
{
    const SettingsRead<MailDataFields> parsed = ParseMailDataFile(dataBytes, form);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(parsed) << parsed.m_strReason;
    const MailDataFields& fields = parsed.m_value;
    wxString strError;
    EXPECT_TRUE(fields.m_strPassword.StartsWith(L"\u00A7TQP1:")) << fields.m_strPassword;
    wxString strOpened;
    EXPECT_TRUE(UnprotectPassword(fields.m_strPassword, strOpened, strError)) << strError;
    EXPECT_EQ(strOpened, strPassword);
    // The whole file is searched, not just the password line, so a clear copy in another field is
    // found as well.
    EXPECT_EQ(dataBytes.find(LeBytes(ToUtf16(strPassword))), std::string::npos) << "the password is in clear";
}

/// The bytes of a data file with its password line (the protected form, different on every write)
/// put back in clear, so the rest can be compared byte for byte.
std::string WithClearPassword(const std::string& dataBytes, MailDataForm form, const wxString& strPassword)
{
    const SettingsRead<MailDataFields> parsed = ParseMailDataFile(dataBytes, form);
    // Bytes that cannot be parsed are handed back as they are, and the caller's comparison then
    // fails and shows them.
    if (!parsed)
        return dataBytes;
    const MailDataFields& fields = parsed.m_value;
    const std::string stored = LeBytes(ToUtf16(fields.m_strPassword));
    std::string bytes = dataBytes;
    // The protected form cannot be known beforehand, so its text is taken from the parsed file and
    // looked up in the raw bytes. If it is not found the bytes stay unchanged.
    const size_t at = bytes.find(stored);
    if (at != std::string::npos)
        bytes.replace(at, stored.size(), LeBytes(ToUtf16(strPassword)));
    return bytes;
}

TEST_F(CDovivMailManagerTest, ReportMailReachesTheSenderThroughAPrivateDataFileThatIsGoneAfterwards)
{
    CDovivMailManager manager = Manager();
    manager.m_nSSL = 2; // the data file marks any nonzero SSL flag
    // The mixed separators have to arrive in the data file just as they were entered.
    manager.m_strRecipients = "a@quellbrook.test;b@quellbrook.test,c@quellbrook.test";
    manager.m_strAttachment = wxString::FromUTF8(ReportPath());

    ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

    const std::vector<SenderRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    // In the main program the body travels as the second argument, as its data file has no place
    // for it.
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{"MAIN", "This Mail is from Torvik Quellbrook. Please check the Attachment with this mail."}));
    EXPECT_EQ(runs[0].dataFiles, std::vector<std::string>{"emaildatafileforMain"});
    const std::string report = ReportPath(); // ASCII: a folder under the test's temporary folder
    // Copying the characters one by one is a valid conversion for ASCII only.
    const std::u16string path(report.begin(), report.end());
    ExpectProtectedPassword(runs[0].dataBytes, MailDataForm::MainProgram, "Mail-Test-2026!");
    // Hex keeps a mismatch readable, as the raw bytes hold zeros. The attachment path stands
    // between two "@" lines, the second without a line end, and the empty subject has become the
    // default title.
    EXPECT_EQ(Hex(WithClearPassword(runs[0].dataBytes, MailDataForm::MainProgram, "Mail-Test-2026!")),
              Hex(LeBytes(u"127.0.0.1\nbAuthTRUE\nreporter\nMail-Test-2026!\nbSSSTRUE\nreports@quellbrook.test\n"
                     u"a@quellbrook.test;b@quellbrook.test,c@quellbrook.test\n1\nTorvik Quellbrook Report\n@\n" +
                     path + u"\n@")));
    EXPECT_EQ(runs[0].mode, "600\n");
    EXPECT_TRUE(DataFolderNames().empty());
}

struct TextCase
{
    const char* name;
    MailManagerBuild build;
    wxString subject;
    wxString body;
    // Goes before the standard sentence of a main program report: "Domain QB: " gives "Domain QB:
    // This Mail is from...".
    wxString prefix;
    // Body of a scheduler report, used while the mail has no body of its own.
    wxString reportText;
    wxString expectedSubject;
    wxString expectedBody;
};

// The body decides the kind of mail: empty means a report, the exact marker means a test mail, and
// other text is sent as it stands. Only the main program's report replaces an empty subject by the
// default title; its test mail and the scheduler's mails keep the empty one.
TEST_F(CDovivMailManagerTest, SubjectAndBodyFollowTheMailKindInBothBuilds)
{
    const MailManagerBuild main = MailManagerBuild::MainProgram;
    const MailManagerBuild sch = MailManagerBuild::Scheduler;
    const wxString sentence = "This Mail is from Torvik Quellbrook. Please check the Attachment with this mail.";
    const TextCase cases[] = {
        {"report mail with its subject and a prefix", main, "Weekly", "", "Domain QB: ", "", "Weekly",
         "Domain QB: " + sentence},
        {"report mail with an empty subject", main, "", "", "", "", "Torvik Quellbrook Report", sentence},
        {"test mail with an empty subject stays without one", main, "", "[BCSYAB_YJBY_NFQX]", "", "", "",
         "This is a test mail to check the connection with SMTP server."},
        {"the marker in lower case is an ordinary body", main, "", "[bcsyab_yjby_nfqx]", "", "", "",
         "[bcsyab_yjby_nfqx]"},
        {"scheduler report mail: the caller's text, the subject as it is", sch, "", "", "",
         "This Mail is from Torvik Quellbrook.<br>", "", "This Mail is from Torvik Quellbrook.<br>"},
        {"scheduler test mail", sch, "Test", "[BCSYAB_YJBY_NFQX]", "", "", "Test", "This is a test mail to check the connection with SMTP server."},
        {"scheduler alert with a body of its own", sch, "Alert", wxString::FromUTF8("<p>Grüße</p>\n<p>2</p>"), "",
         "unused", "Alert", wxString::FromUTF8("<p>Grüße</p>\n<p>2</p>")},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Runs of the case before would otherwise be counted and break the check for exactly one.
        fs::remove_all(m_folder.Path("runs"));
        CDovivMailManager manager = Manager(c.build);
        manager.m_strSubject = c.subject;
        manager.m_strBody = c.body;
        manager.m_strBodyPrefix = c.prefix;
        manager.m_strReportText = c.reportText;
        ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

        const std::vector<SenderRun> runs = Runs();
        ASSERT_EQ(runs.size(), 1u);
        const bool bScheduler = c.build == sch;
        // The two builds write different layouts, so the form has to follow the build that sent.
        const SettingsRead<MailDataFields> parsed =
            ParseMailDataFile(runs[0].dataBytes, bScheduler ? MailDataForm::Scheduler : MailDataForm::MainProgram);
        ASSERT_TRUE(parsed) << parsed.m_strReason;
        const MailDataFields& fields = parsed.m_value;
        EXPECT_EQ(fields.m_strSubject, c.expectedSubject);
        if (bScheduler)
        {
            // The scheduler passes a fixed word where the main program passes the body, and puts
            // the body into the data file.
            EXPECT_EQ(runs[0].args, (std::vector<std::string>{"SCH", "bodypart"}));
            EXPECT_EQ(runs[0].dataFiles, std::vector<std::string>{"emaildatafile"});
            // One case has a line break and letters outside ASCII in its body, and both have to
            // come back from the file unchanged.
            EXPECT_EQ(fields.m_strBody, c.expectedBody);
        }
        else
        {
            ASSERT_EQ(runs[0].args.size(), 2u);
            EXPECT_EQ(runs[0].args[0], "MAIN");
            EXPECT_EQ(wxString::FromUTF8(runs[0].args[1]), c.expectedBody);
        }
    }
}

TEST_F(CDovivMailManagerTest, SchedulerDataFileListsEveryAttachmentAndMarksLogonOnlyForFlagOne)
{
    CDovivMailManager manager = Manager(MailManagerBuild::Scheduler);
    // With logon 2 and SSL 0 the second and fifth lines of the file are empty but still present,
    // so the fields after them keep their places.
    manager.m_nAuthentication = 2;
    manager.m_nSSL = 0;
    manager.m_strSubject = "Schedule";
    manager.m_strReportText = "R";
    // The empty entry is left out, so three entries give two lines between the "@" marks.
    manager.m_attachments = {"/r/one.csv", "", "/r/two.pdf"};
    ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;
    const std::vector<SenderRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    ExpectProtectedPassword(runs[0].dataBytes, MailDataForm::Scheduler, "Mail-Test-2026!");
    // The report text comes last and has no line end after it.
    EXPECT_EQ(Hex(WithClearPassword(runs[0].dataBytes, MailDataForm::Scheduler, "Mail-Test-2026!")),
              Hex(LeBytes(u"127.0.0.1\n\nreporter\nMail-Test-2026!\n\nreports@quellbrook.test\nadmin@quellbrook.test\n"
                     u"1\nSchedule\n@\n/r/one.csv\n/r/two.pdf\n@\n2\nR")));
    EXPECT_TRUE(DataFolderNames().empty());
}

TEST_F(CDovivMailManagerTest, BodyHoldingPasswordsIsNeverHandedToTheExternalSender)
{
    CDovivMailManager manager = Manager(MailManagerBuild::Scheduler);
    manager.m_strBody = "<TD>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</TD>";
    // This flag rules out the external sender, so only the direct transports are left, and both
    // fail here.
    manager.m_bPrivateBody = true;
    EXPECT_EQ(manager.SendMail(), -1);
    // The error is that of the direct transport, which names the server it could not reach.
    EXPECT_NE(manager.m_strError.Find("127.0.0.1"), wxNOT_FOUND) << manager.m_strError;
    EXPECT_TRUE(Runs().empty());
    // Not even the folder was made, so the private body never reached the disk.
    EXPECT_FALSE(fs::exists(AccountFolder()));
}

TEST_F(CDovivMailManagerTest, FailedExternalSendIsReportedWithItsReasonAndLeavesNoDataFile)
{
    const struct
    {
        const char* name;
        // Null writes no "exitcode" file. The codes 0 and 2 both count as failures, since the
        // sender reports success with 1.
        const char* exitCode;
        const char* message;
        // Nothing puts the sender back, so the case that removes it has to stay last.
        bool bRemoveSender;
        std::string expectedError;
    } cases[] = {
        {"sender says why", "0", "connecting\nThe SMTP server refused the logon\n", false,
         "The SMTP server refused the logon"},
        {"sender ends with another code and says nothing", "2", nullptr, false,
         "QBK_MailSender ended with exit code 2."},
        // A sender that never ran says nothing of the mail: the kit's reason stays first.
        {"sender missing", nullptr, nullptr, true,
         "Cannot connect to the SMTP server 127.0.0.1:1: the connection was refused or the server cannot be "
         "reached. (QBK_MailSender was not tried: Cannot run \""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both files outlive a case, so they are cleared before the next one writes its own.
        fs::remove(m_folder.Path("exitcode"));
        fs::remove(m_folder.Path("message"));
        if (c.exitCode)
            WriteAllBytes(m_folder.Path("exitcode"), c.exitCode);
        if (c.message)
            WriteAllBytes(m_folder.Path("message"), c.message);
        if (c.bRemoveSender)
            fs::remove(m_folder.Path("QBK_MailSender"));

        CDovivMailManager manager = Manager();
        // An old error in the field must not keep the reason of this send from being stored.
        manager.m_strError = "left from an earlier send";
        EXPECT_EQ(manager.SendMail(), -1);
        // A part of the text is looked for, because the last case goes on with a path that differs
        // from run to run.
        EXPECT_NE(manager.m_strError.ToStdString().find(c.expectedError), std::string::npos) << manager.m_strError;
        EXPECT_TRUE(DataFolderNames().empty());
    }
}

TEST_F(CDovivMailManagerTest, LeftOverDataFileIsReplacedByAPrivateOne)
{
    fs::create_directories(AccountFolder());
    // The folder has to be private already, since one open to others is refused and the send would
    // fail before it met the old file.
    ASSERT_EQ(::chmod(AccountFolder().c_str(), 0700), 0);
    const std::string leftOver = AccountFolder() + "/emaildatafileforMain";
    WriteAllBytes(leftOver, "stale content of an earlier run");
    // Writing over an existing file keeps its mode, so the 600 checked below shows that the new
    // content did not simply go into this readable file.
    ASSERT_EQ(::chmod(leftOver.c_str(), 0644), 0);

    CDovivMailManager manager = Manager();
    ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

    const std::vector<SenderRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    const SettingsRead<MailDataFields> parsed = ParseMailDataFile(runs[0].dataBytes, MailDataForm::MainProgram);
    ASSERT_TRUE(parsed) << parsed.m_strReason;
    const MailDataFields& fields = parsed.m_value;
    EXPECT_EQ(fields.m_strRecipients, "admin@quellbrook.test");
    EXPECT_EQ(runs[0].mode, "600\n");
    EXPECT_TRUE(DataFolderNames().empty());
}

// Both managers belong to the same account and build, so they share one data file path. Without
// turns, one send could overwrite or remove the file while the other's sender still reads it.
TEST_F(CDovivMailManagerTest, TwoSendsAtOnceTakeTurnsWithTheDataFile)
{
    WriteAllBytes(m_folder.Path("delay"), "0.3");
    CDovivMailManager first = Manager();
    first.m_strRecipients = "first@quellbrook.test";
    CDovivMailManager second = Manager();
    second.m_strRecipients = "second@quellbrook.test";
    // -2 is neither sent nor failed, so a result that was never set cannot pass for one.
    int nFirst = -2, nSecond = -2;
    std::thread a([&] { nFirst = first.SendMail(); });
    std::thread b([&] { nSecond = second.SendMail(); });
    a.join();
    b.join();
    EXPECT_EQ(nFirst, 0) << first.m_strError;
    EXPECT_EQ(nSecond, 0) << second.m_strError;

    const std::vector<SenderRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    std::vector<wxString> recipients;
    for (const SenderRun& run : runs)
    {
        EXPECT_FALSE(run.bOverlap);
        const SettingsRead<MailDataFields> parsed = ParseMailDataFile(run.dataBytes, MailDataForm::MainProgram);
        ASSERT_TRUE(parsed) << parsed.m_strReason;
        const MailDataFields& fields = parsed.m_value;
        recipients.push_back(fields.m_strRecipients);
    }
    // Either thread may go first and the run folders come in no fixed order, so the names are
    // sorted before the comparison.
    std::sort(recipients.begin(), recipients.end());
    EXPECT_EQ(recipients, (std::vector<wxString>{"first@quellbrook.test", "second@quellbrook.test"}));
    EXPECT_TRUE(DataFolderNames().empty());
}

// Each case spoils the path to the data file in another way. The send has to fail with the reason
// for that and must not start the sender without a private file.
TEST_F(CDovivMailManagerTest, DataFileThatCannotBeWrittenPrivatelyStartsNoSender)
{
    const std::string data = m_folder.Path("TempData/TQBKmaildata");
    const struct
    {
        const char* name;
        // Builds the faulty folder state; it runs after the clean-up and before the send.
        std::function<void()> prepare;
        const char* error;
        // Giving a folder to another account takes root's rights.
        bool bNeedsRoot;
    } cases[] = {
        {"a file where the data folder belongs",
         [&] {
             fs::create_directories(m_folder.Path("TempData"));
             WriteAllBytes(data, "x");
         },
         "TQBKmaildata\" is refused: it is not a folder.", false},
        {"the account's folder open to others",
         [&] {
             fs::create_directories(AccountFolder());
             ::chmod(AccountFolder().c_str(), 0755);
         },
         "is refused: it is not this account's own private folder", false},
        {"a link in place of the account's folder",
         [&] {
             fs::create_directories(data);
             // The link's target is a private folder of this very account, so the link itself is
             // the only ground for refusal.
             fs::create_directories(m_folder.Path("elsewhere"));
             ::chmod(m_folder.Path("elsewhere").c_str(), 0700);
             fs::create_directory_symlink(m_folder.Path("elsewhere"), AccountFolder());
         },
         "Cannot open the folder", false},
        {"the account's folder made by another account",
         [&] {
             fs::create_directories(AccountFolder());
             ::chmod(AccountFolder().c_str(), 0700);
             ::chown(AccountFolder().c_str(), 65534, 65534);
         },
         "is refused: it is not this account's own private folder", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A run with its peers is root's: a case that needs root is never passed over there unseen.
        if (c.bNeedsRoot && ::geteuid() != 0)
        {
            EXPECT_FALSE(PeersRequired()) << "this case needs root";
            continue;
        }
        // Removing a tree deletes a link but not what it points to, so the folder "elsewhere" has
        // to be removed separately.
        fs::remove_all(m_folder.Path("TempData"));
        fs::remove_all(m_folder.Path("elsewhere"));
        c.prepare();
        CDovivMailManager manager = Manager();
        EXPECT_EQ(manager.SendMail(), -1);
        // The messages contain the temporary path, so only their fixed part is compared.
        EXPECT_NE(manager.m_strError.Find(c.error), wxNOT_FOUND) << manager.m_strError;
        EXPECT_TRUE(Runs().empty()) << "the sender was started";
    }
}

TEST_F(CDovivMailManagerTest, WhileTheSenderRunsOnlyTheProtectedPasswordIsOnDiskAndALeftOverGoesAtTheNextStart)
{
    // What a program killed at this moment would leave behind is what is on disk while its sender runs.
    WriteAllBytes(m_folder.Path("hang"), "");
    CDovivMailManager manager = Manager();
    int nResult = 0;
    std::thread send([&] { nResult = manager.SendMail(); });
    const std::string pidFile = m_folder.Path("sender.pid");
    // Waits at most 300 times 100 ms, that is 30 seconds.
    for (int i = 0; i < 300 && !fs::exists(pidFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Kept for a check after the join: leaving the test here with the thread still running would
    // end the whole test program.
    const bool bStarted = fs::exists(pidFile);
    const std::string dataFile = AccountFolder() + "/emaildatafileforMain";
    // Has to be read before the kill, because the manager removes the file once its sender has
    // ended.
    const std::string onDisk = ReadAllBytes(dataFile);
    if (bStarted)
        ::kill(std::stoi(ReadAllBytes(pidFile)), SIGKILL);
    send.join();
    ASSERT_TRUE(bStarted) << "the sender never started";
    ExpectProtectedPassword(onDisk, MailDataForm::MainProgram, "Mail-Test-2026!");
    // A sender ended by a signal counts as a failed send.
    EXPECT_EQ(nResult, -1);

    // A program killed outright leaves its file; the next start removes both forms' files.
    const wxString strFolder = wxString::FromUTF8(m_folder.Path(""));
    // The send above has cleaned up after itself, so the left-over files are put back by hand.
    // Both get the same bytes, although the second has the scheduler's name.
    ASSERT_TRUE(WriteMailDataFile(strFolder, MailDataForm::MainProgram, onDisk));
    ASSERT_TRUE(WriteMailDataFile(strFolder, MailDataForm::Scheduler, onDisk));
    ASSERT_EQ(DataFolderNames().size(), 2u);
    RemoveLeftOverMailDataFiles(strFolder);
    EXPECT_TRUE(DataFolderNames().empty());
}

// The caller's stop ends a send at its next step: no further transport is tried, and the mail is
// said cancelled, whichever step the stop found going (the external sender's end is the test's
// part here, which the program's stop plays in the scheduler).
TEST_F(CDovivMailManagerTest, ASendItsCallerStopsTriesNoFurtherTransportAndSaysTheMailWasCancelled)
{
    const struct
    {
        const char* name;
        MailManagerBuild build;
        bool bWhileTheSenderRuns;
        // One run at most: a stop during the external send must not lead to another start.
        size_t nSenderRuns;
    } cases[] = {
        {"stopped before it began", MailManagerBuild::MainProgram, false, 0},
        {"scheduler: stopped before it began", MailManagerBuild::Scheduler, false, 0},
        {"stopped while the external sender runs", MailManagerBuild::MainProgram, true, 1},
        {"scheduler: stopped while the external sender runs", MailManagerBuild::Scheduler, true, 1},
    };
    const std::string pidFile = m_folder.Path("sender.pid");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder.Path("runs"));
        // An id left from the case before would end the wait below at once, and the signal would
        // go to a process that is long gone.
        fs::remove(pidFile);
        if (c.bWhileTheSenderRuns)
            WriteAllBytes(m_folder.Path("hang"), "");
        else
            fs::remove(m_folder.Path("hang"));
        // Starts as true in the cases stopped beforehand and as false in those stopped later. It
        // is declared before the manager and the thread is joined in the same pass, so it outlives
        // the send that watches it.
        std::atomic<bool> bStop{!c.bWhileTheSenderRuns};
        CDovivMailManager manager = Manager(c.build);
        manager.m_stop = StopToken(bStop);
        int nResult = 0;
        std::thread send([&] { nResult = manager.SendMail(); });
        if (c.bWhileTheSenderRuns)
        {
            for (int i = 0; i < 300 && !fs::exists(pidFile); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The flag has to be set before the signal. The other way round, the send could see
            // its sender end with no stop asked for and report an ordinary failure.
            bStop = true;
            if (fs::exists(pidFile))
                ::kill(std::stoi(ReadAllBytes(pidFile)), SIGTERM);
        }
        send.join();
        EXPECT_EQ(nResult, -1);
        EXPECT_EQ(manager.m_strError.ToStdString(), "The mail was cancelled.");
        EXPECT_EQ(Runs().size(), c.nSenderRuns);
        // A send stopped early may not have made the folder, and listing a missing one would
        // throw, so its existence is asked first.
        EXPECT_TRUE(!fs::exists(AccountFolder()) || DataFolderNames().empty());
    }
}
}
