/*
 * Checks the mail data file in both directions and then its handling on disk. One table of cases
 * pairs field values with the exact bytes they give, and the same bytes are parsed back into
 * fields. Damaged contents must be refused with a reason and leave no values behind. The last two
 * tests put a real program folder in place and show that a second name or a symbolic link on the
 * way to the file makes the calls refuse it. Those two change the global program folder and have
 * to set it back.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/reports/MailDataFile.h"
#include "platform/files/ProgramFolder.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{

// The values are chosen to strain the format: a password with characters outside ASCII and a blank
// in it, and recipients parted by both a semicolon and a comma, which have to stay on one line
// unchanged.
MailDataFields Fields()
{
    MailDataFields fields;
    fields.m_strServer = "smtp.quellbrook.test";
    fields.m_bAuthentication = true;
    fields.m_strUserName = "reporter";
    fields.m_strPassword = wxString::FromUTF8("Pa§s wörd");
    fields.m_bSSL = true;
    fields.m_strSender = "reports@quellbrook.test";
    fields.m_strRecipients = "a@quellbrook.test;b@quellbrook.test,c@quellbrook.test";
    fields.m_nPort = 587;
    fields.m_strSubject = "Torvik Quellbrook Report";
    return fields;
}

// The nine lines that Fields() gives, so a value changed there must be changed here too. A switch
// that is on is written as a marker word, and one that is off leaves its line empty, which keeps
// each later value at its fixed line.
const std::u16string kHead = u"smtp.quellbrook.test\nbAuthTRUE\nreporter\nPa§s wörd\nbSSSTRUE\n"
                             u"reports@quellbrook.test\na@quellbrook.test;b@quellbrook.test,c@quellbrook.test\n"
                             u"587\nTorvik Quellbrook Report\n";

// The fields and bytes of a case are used for writing and for reading, so a change to the format
// has to hold in both directions to pass.
struct FileCase
{
    const char* name;
    MailDataForm form;
    MailDataFields fields;
    std::string bytes;
};

std::vector<FileCase> Cases()
{
    std::vector<FileCase> cases;

    // With both switches off, lines two and five are empty. The user name and password are still
    // written, so reading them back does not depend on the switch.
    MailDataFields plain = Fields();
    plain.m_bAuthentication = false;
    plain.m_bSSL = false;
    cases.push_back({"main, no logon, no SSL, no attachment: nine lines", MailDataForm::MainProgram, plain,
                     LeBytes(u"smtp.quellbrook.test\n\nreporter\nPa§s wörd\n\nreports@quellbrook.test\n"
                        u"a@quellbrook.test;b@quellbrook.test,c@quellbrook.test\n587\nTorvik Quellbrook Report\n")});

    MailDataFields attached = Fields();
    // In the main form the closing @ is the end of the file, with no line feed after it. The
    // scheduler form below does end that line, because the length and the body follow.
    attached.m_attachments = {wxString::FromUTF8("/tmp/TorvikQuellbrookReports/Bericht Müller.pdf")};
    cases.push_back({"main with an attachment: twelve lines, the last without line feed", MailDataForm::MainProgram,
                     attached, LeBytes(kHead + u"@\n/tmp/TorvikQuellbrookReports/Bericht Müller.pdf\n@")});

    MailDataFields schedulerPlain = Fields();
    schedulerPlain.m_strSubject = "";
    // The length counts the bytes of the UTF-16 text, not its characters: 12 for the first line,
    // one line feed and 12 for the second make 25 characters, so 50. The body's own line feed is
    // why a length is needed at all.
    schedulerPlain.m_strBody = wxString::FromUTF8("<b>Grüße</b>\nzweite Zeile");
    cases.push_back({"scheduler without attachments: an empty line, the length, the body", MailDataForm::Scheduler,
                     schedulerPlain,
                     LeBytes(u"smtp.quellbrook.test\nbAuthTRUE\nreporter\nPa§s wörd\nbSSSTRUE\n"
                        u"reports@quellbrook.test\na@quellbrook.test;b@quellbrook.test,c@quellbrook.test\n"
                        u"587\n\n\n50\n<b>Grüße</b>\nzweite Zeile")});

    MailDataFields schedulerAttached = Fields();
    // The empty path in the middle is skipped when writing, since an empty line inside the list
    // would stand for no file. The empty body gives the length 0 and nothing after it.
    schedulerAttached.m_attachments = {"/r/one.csv", "", "/r/two.html"};
    schedulerAttached.m_strBody = "";
    cases.push_back({"scheduler with attachments: the non-empty paths between @ lines, an empty body",
                     MailDataForm::Scheduler, schedulerAttached, LeBytes(kHead + u"@\n/r/one.csv\n/r/two.html\n@\n0\n")});
    return cases;
}

TEST(MailDataFileTest, BothFormsAreWrittenByteForByte)
{
    for (const FileCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(MailDataFileBytes(c.fields, c.form)), Hex(c.bytes));
    }
}

TEST(MailDataFileTest, WhatIsWrittenReadsBackAsTheSenderNeedsIt)
{
    for (const FileCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        const SettingsRead<MailDataFields> parsed = ParseMailDataFile(c.bytes, c.form);
        // The fields are compared only after the parse succeeded, and the reason is printed if it
        // did not.
        ASSERT_TRUE(parsed) << parsed.m_strReason;
        const MailDataFields& got = parsed.m_value;
        EXPECT_EQ(got.m_strServer, c.fields.m_strServer);
        EXPECT_EQ(got.m_bAuthentication, c.fields.m_bAuthentication);
        EXPECT_EQ(got.m_strUserName, c.fields.m_strUserName);
        EXPECT_EQ(got.m_strPassword, c.fields.m_strPassword);
        EXPECT_EQ(got.m_bSSL, c.fields.m_bSSL);
        EXPECT_EQ(got.m_strSender, c.fields.m_strSender);
        EXPECT_EQ(got.m_strRecipients, c.fields.m_strRecipients);
        EXPECT_EQ(got.m_nPort, c.fields.m_nPort);
        EXPECT_EQ(got.m_strSubject, c.fields.m_strSubject);
        // What can be read back is the list without its empty paths, so the expected list is
        // reduced in the same way.
        std::vector<wxString> paths;
        for (const wxString& path : c.fields.m_attachments)
            if (!path.empty())
                paths.push_back(path);
        EXPECT_EQ(got.m_attachments, paths);
        // The main form has no place for a body, so it must come back empty there.
        EXPECT_EQ(got.m_strBody, c.form == MailDataForm::Scheduler ? c.fields.m_strBody : wxString());
    }
}

TEST(MailDataFileTest, DamagedFilesAreRefusedWithAReason)
{
    const std::u16string head = kHead;
    // Each case breaks one rule and keeps the rest whole, so that the reason given is the one for
    // that rule. For the body, "ab" takes 4 bytes against a stated 8, and "abc" takes 6 against a
    // stated 2; both directions are refused.
    const struct
    {
        const char* name;
        MailDataForm form;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"only five lines", MailDataForm::MainProgram, LeBytes(u"a\n\nb\nc\n\n"), "The mail data file ends early."},
        {"port not a number", MailDataForm::MainProgram,
         LeBytes(u"smtp\n\nu\np\n\nf@x.test\nt@x.test\nfive\nsubject\n"), "The mail data file holds no port number."},
        {"attachment without its closing @", MailDataForm::MainProgram, LeBytes(head + u"@\n/r/one.pdf\n"),
         "The attachment of the mail data file is not between \"@\" lines."},
        {"scheduler list without its closing @", MailDataForm::Scheduler, LeBytes(head + u"@\n/r/one.csv\n"),
         "The attachment list of the mail data file has no closing \"@\"."},
        {"scheduler without the length line", MailDataForm::Scheduler, LeBytes(head + u"\n"),
         "The body length in the mail data file does not match the body."},
        {"scheduler body shorter than its length", MailDataForm::Scheduler, LeBytes(head + u"\n8\nab"),
         "The body length in the mail data file does not match the body."},
        {"scheduler body longer than its length", MailDataForm::Scheduler, LeBytes(head + u"\n2\nabc"),
         "The body length in the mail data file does not match the body."},
        {"scheduler with a line after the subject", MailDataForm::Scheduler, LeBytes(head + u"x\n2\nab"),
         "The mail data file has neither an attachment list nor an empty line after the subject."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SettingsRead<MailDataFields> parsed = ParseMailDataFile(c.bytes, c.form);
        EXPECT_TRUE(parsed.IsDamaged());
        EXPECT_EQ(parsed.m_strReason.utf8_string(), c.why);
        // The values before the damaged place were readable, yet a caller that overlooks the
        // failure must not get a half-filled set.
        EXPECT_EQ(parsed.m_value.m_strServer, "") << "nothing of a damaged file is kept";
    }
}
TEST(MailDataFileTest, ADataFileWithASecondNameIsNotTakenAndThatOtherFileStays)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    const std::string program = temp.Path("program/");
    ASSERT_EQ(0, ::mkdir(program.c_str(), 0755));
    SetProgramFolder(wxString::FromUTF8(program));
    // The destructor runs even when an assertion leaves the test early, so later tests do not
    // inherit this folder. It is declared after the temporary folder and therefore resets the
    // setting before that folder goes away.
    struct ProgramFolderBack
    {
        ~ProgramFolderBack() { SetProgramFolder(wxString()); }
    } back;
    const wxString strFolder = wxString::FromUTF8(program);
    ASSERT_TRUE(WriteMailDataFile(strFolder, MailDataForm::Scheduler, "mail"));
    const std::string path = MailDataFilePath(strFolder, MailDataForm::Scheduler).utf8_string();
    // A hard link: both names lead to the same file. Removing the data file would then leave the
    // mail, password included, readable under the other name.
    ASSERT_EQ(0, ::link(path.c_str(), temp.Path("kept").c_str()));

    // Filled beforehand to show that a refused call empties the result instead of leaving what was
    // there.
    std::string bytes = "stale";
    const FileResult taken = TakeMailDataFile(strFolder, MailDataForm::Scheduler, bytes);
    EXPECT_FALSE(taken);
    EXPECT_EQ("\"" + path + "\" is refused: it has another name.", taken.m_strError.utf8_string());
    EXPECT_EQ("", bytes);
    EXPECT_EQ("mail", ReadAllBytes(temp.Path("kept")));
}

// A member of the group replaces the data folder with a link to a folder of the member's, where
// this account's folder and files were made as a write through the link would leave them.
TEST(MailDataFileTest, ALinkInPlaceOfTheDataFolderIsRefusedByNameAndNothingGoesThroughIt)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    const std::string program = temp.Path("program/");
    const std::string member = temp.Path("member");
    // The folder for one account is named by its numeric user id, so the entry beyond the link has
    // the name this process would look for.
    const std::string own = member + "/" + std::to_string(::geteuid());
    ASSERT_EQ(0, ::mkdir(program.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((program + "TempData").c_str(), 02770));
    ASSERT_EQ(0, ::mkdir(member.c_str(), 0777));
    ASSERT_EQ(0, ::mkdir(own.c_str(), 0700));
    for (const char* name : {"emaildatafile", "emaildatafileforMain"})
    {
        WriteAllBytes(own + "/" + name, "planted");
        // The mode is set explicitly because that of a new file depends on the umask. Owner and
        // mode are then as expected for this account, which leaves the link as the reason to
        // refuse.
        ASSERT_EQ(0, ::chmod((own + "/" + name).c_str(), 0600));
    }
    ASSERT_EQ(0, ::symlink(member.c_str(), (program + "TempData/TQBKmaildata").c_str()));
    SetProgramFolder(wxString::FromUTF8(program));
    struct ProgramFolderBack
    {
        ~ProgramFolderBack() { SetProgramFolder(wxString()); }
    } back;
    const wxString strFolder = wxString::FromUTF8(program);
    // The message must name the link itself and not its target or the file below it, so the reader
    // learns which entry to look at.
    const std::string refused = "\"" + program + "TempData/TQBKmaildata\" is refused: it is a symbolic link.";

    const FileResult written = WriteMailDataFile(strFolder, MailDataForm::Scheduler, "new");
    EXPECT_FALSE(written);
    EXPECT_EQ(refused, written.m_strError.utf8_string());

    std::string bytes = "stale";
    const FileResult taken = TakeMailDataFile(strFolder, MailDataForm::Scheduler, bytes);
    EXPECT_FALSE(taken);
    EXPECT_EQ(refused, taken.m_strError.utf8_string());
    EXPECT_EQ("", bytes);

    // Clean-up gives no result to check here, so the files beyond the link are the evidence: had
    // it followed the link, the planted ones would be gone.
    RemoveLeftOverMailDataFiles(strFolder);

    for (const char* name : {"emaildatafile", "emaildatafileforMain"})
        EXPECT_EQ("planted", ReadAllBytes(own + "/" + name)) << name;
    // Besides the unchanged contents, the member's folder must still hold just the one entry made
    // above. This would catch a folder or a temporary file left behind by a write that was refused
    // too late.
    EXPECT_EQ(std::vector<std::string>{std::to_string(::geteuid())}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(member))
            names.push_back(entry.path().filename().string());
        return names;
    }());
}
}
