/*
 * Runs AddDomain and EditDomain against the test domain and checks both the returned outcome and
 * what is left on disk. The fixture points the process at a fresh program folder with its own
 * machine key, so a test starts with no domain stored. The tests go from refusals, through a first
 * and a repeated add, to an edit of an added domain. Stored accounts are read back with
 * CSettingsFile, apart from the code that wrote them.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/directory/PasswordCodec.h"
#include "core/settings/AddDomain.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/PeerEnv.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

/// Adds against the Samba domain into a program folder of the test's own.
class AddDomainTest : public ::testing::Test
{
protected:
    // Makes only "prog"; "prog/info" stays absent, so its presence after a test's call shows that
    // the call wrote something. The folder has to exist before it is set as the program folder
    // that AddDomain writes under.
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_DOMAIN_DNS");
        ASSERT_TRUE(m_temp.IsMade());
        ASSERT_EQ(0, ::mkdir(m_temp.Path("prog").c_str(), 0700));
        SetProgramFolder(m_temp.Path("prog"));
        m_key = std::make_unique<ScopedMachineKey>(m_temp.Path("machine.key"));
    }
    // The program folder is set through a free function and outlives the fixture object. Clearing
    // it keeps later tests from working in a temporary folder that is already gone.
    void TearDown() override { SetProgramFolder(wxString()); }

    std::string Info(const std::string& rest = "") const { return m_temp.Path("prog/info/") + rest; }

    // Declared before m_key: members are destroyed in reverse order, so the key object goes first,
    // while the folder holding machine.key is still there.
    TempFolder m_temp;
    std::unique_ptr<ScopedMachineKey> m_key;
};

// Rows come in Page and Dialog variants because the same mistake can move the focus differently: a
// badly formed user name gives UserName on the page and Unchanged in the dialog. The message
// differs there too, as the dialog's text has a space after the line break. The row that types a
// blank before the domain name expects the message to quote the name without it.
TEST_F(AddDomainTest, EachRefusalNamesItsFieldAndMessageAndWritesNothing)
{
    const wxString dns = Peer("TQB_DOMAIN_DNS"), user = Peer("TQB_ADMIN_USER"), password = Peer("TQB_ADMIN_PASSWORD");
    const wxString notContacted = " Domain either does not exist or could not be contacted !";
    // The members user and password hide the outer variables only inside the struct; the
    // initializers below still use the outer ones.
    struct Case
    {
        wxString typed, user, password;
        AddDomainForm form;
        DomainSetupResult result;
        DomainFocus focus;
        wxString message;
    } cases[] = {
        {" ", "u@d", "p", AddDomainForm::Page, DomainSetupResult::EntryRefused, DomainFocus::ActionButton,
         "Please enter domain name."},
        {"d", "\t", "p", AddDomainForm::Page, DomainSetupResult::EntryRefused, DomainFocus::ActionButton,
         "Please enter user name."},
        {"d", "user", "p", AddDomainForm::Page, DomainSetupResult::EntryRefused, DomainFocus::UserName,
         "Please enter user name in given format.\nDOMAIN\\username or username@domain.com"},
        {"d", "user", "p", AddDomainForm::Dialog, DomainSetupResult::EntryRefused, DomainFocus::Unchanged,
         "Please enter user name in given format.\n DOMAIN\\username or username@domain.com"},
        {"d", "u@d", "  ", AddDomainForm::Page, DomainSetupResult::EntryRefused, DomainFocus::ActionButton,
         "Please enter password."},
        {"d", "u@d", "", AddDomainForm::Dialog, DomainSetupResult::EntryRefused, DomainFocus::Unchanged,
         "Please enter password."},
        {dns, user, "wrong-" + password, AddDomainForm::Page, DomainSetupResult::DirectoryRefused, DomainFocus::UserName,
         "\"" + dns + "\" Invalid credential !"},
        {" " + dns, user, "wrong-" + password, AddDomainForm::Dialog, DomainSetupResult::DirectoryRefused,
         DomainFocus::UserName, "\"" + dns + "\" Invalid credential !"},
        {"nosuchhost.invalid", user, password, AddDomainForm::Page, DomainSetupResult::DirectoryRefused,
         DomainFocus::DomainName, "\"nosuchhost.invalid\"" + notContacted},
        {"nosuchhost.invalid", user, password, AddDomainForm::Dialog, DomainSetupResult::DirectoryRefused,
         DomainFocus::Unchanged, "\"nosuchhost.invalid\"" + notContacted},
    };
    // EXPECT is used instead of ASSERT, so a failing row does not keep the later ones from
    // running; the expected message labels the row.
    for (const Case& c : cases)
    {
        const DomainSetupOutcome outcome = AddDomain(c.typed, c.user, c.password, c.form);
        EXPECT_FALSE(outcome) << c.message;
        EXPECT_EQ(c.result, outcome.m_result) << c.message;
        EXPECT_EQ(c.focus, outcome.m_focus) << c.message;
        EXPECT_EQ(c.message, outcome.m_strMessage);
        EXPECT_TRUE(outcome.m_strFolder.empty()) << c.message;
    }
    // Checked once after all ten rows: not even the parent of the domain folders may have been
    // created.
    EXPECT_FALSE(fs::exists(Info()));
}

TEST_F(AddDomainTest, AnAddWritesTheFolderOnceAndASecondAddOfTheDomainIsRefused)
{
    const wxString netbios = Peer("TQB_DOMAIN_NETBIOS");
    // The password is typed with a blank on both sides, while the stored one is expected without
    // them. The user is given as the UPN here, and that exact text must reach the file.
    const DomainSetupOutcome added =
        AddDomain(Peer("TQB_DOMAIN_DNS"), Peer("TQB_ADMIN_UPN"), " " + Peer("TQB_ADMIN_PASSWORD") + " ", AddDomainForm::Page);
    ASSERT_TRUE(added) << added.m_strMessage;
    EXPECT_EQ(netbios.Upper(), added.m_strDomain);
    EXPECT_EQ(wxString(Info(netbios.ToStdString())), added.m_strFolder);
    // Only the DNS name was typed, so the controller's name in the account has to be found by
    // AddDomain itself.
    EXPECT_EQ(Peer("TQB_DC1"), added.m_account.m_strServer);
    CSettingsFile file;
    ASSERT_TRUE(file.Read(Info(netbios.ToStdString() + "/AdsSetting/AdsSettingFile")));
    // The file has four lines in a fixed order: domain in upper case, user name, scrambled
    // password, server.
    EXPECT_EQ(4u, file.GetLineCount());
    EXPECT_EQ(netbios.Upper(), file.line(0));
    EXPECT_EQ(Peer("TQB_ADMIN_UPN"), file.line(1));
    EXPECT_EQ(Peer("TQB_ADMIN_PASSWORD"), UnscrambleText(file.line(2)));
    EXPECT_EQ(Peer("TQB_DC1"), file.line(3));

    // The second add uses the other user name form and the dialog, so the refusal has to depend on
    // the domain and not on the account typed.
    const DomainSetupOutcome again =
        AddDomain(Peer("TQB_DOMAIN_DNS"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), AddDomainForm::Dialog);
    EXPECT_EQ(DomainSetupResult::FilesRefused, again.m_result);
    EXPECT_EQ(DomainFocus::Unchanged, again.m_focus);
    EXPECT_EQ(netbios + "\nDomain already exists in software.", again.m_strMessage);
}

TEST_F(AddDomainTest, AFolderThatCannotBeMadeIsNamedAndNothingIsLeft)
{
    // "info" taken by a file: no domain folder can be made under it.
    std::ofstream(m_temp.Path("prog/info")) << "x";
    const DomainSetupOutcome outcome =
        AddDomain(Peer("TQB_DOMAIN_DNS"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), AddDomainForm::Page);
    EXPECT_EQ(DomainSetupResult::FilesRefused, outcome.m_result);
    EXPECT_EQ(DomainFocus::Unchanged, outcome.m_focus);
    // The message names "prog/info", the level that could not be made, and not the domain folder
    // that would have been below it.
    EXPECT_EQ("The domain folder could not be created:\n" + m_temp.Path("prog/info"), outcome.m_strMessage);
    // The file in the way must survive: a failed add neither replaces nor removes it.
    EXPECT_TRUE(fs::is_regular_file(m_temp.Path("prog/info")));
}

// Needs the add first, because an edit rewrites the file of a stored domain. Two refused edits
// follow, then an accepted one whose user and server both differ from the first add, so an
// unchanged file could not pass.
TEST_F(AddDomainTest, AnEditRewritesTheAccountOnlyForTheDomainTheServerHolds)
{
    const wxString netbios = Peer("TQB_DOMAIN_NETBIOS");
    ASSERT_TRUE(AddDomain(Peer("TQB_DOMAIN_DNS"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), AddDomainForm::Page));
    const std::string path = Info(netbios.ToStdString() + "/AdsSetting/AdsSettingFile");

    // The credentials and server are good; only the name disagrees with the domain the server
    // reports.
    const DomainSetupOutcome other = EditDomain("OTHER", Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), Peer("TQB_DC2"));
    EXPECT_EQ(DomainSetupResult::DirectoryRefused, other.m_result);
    EXPECT_EQ("Your Domain Name : \"OTHER\" are not match retrieve Domain Name: \"" + netbios + "\"", other.m_strMessage);
    EXPECT_EQ("Please enter server name\\IP.",
              EditDomain(netbios, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), " ").m_strMessage);

    // The lower-case name must still match the server's domain, and the blanks around the server
    // name must not reach the file. The stored name is upper case again.
    const DomainSetupOutcome edited =
        EditDomain(netbios.Lower(), Peer("TQB_ADMIN_UPN"), Peer("TQB_ADMIN_PASSWORD"), " " + Peer("TQB_DC2") + " ");
    ASSERT_TRUE(edited) << edited.m_strMessage;
    EXPECT_EQ(netbios.Upper(), edited.m_strDomain);
    CSettingsFile file;
    ASSERT_TRUE(file.Read(path));
    EXPECT_EQ(netbios.Upper(), file.line(0));
    EXPECT_EQ(Peer("TQB_ADMIN_UPN"), file.line(1));
    EXPECT_EQ(Peer("TQB_ADMIN_PASSWORD"), UnscrambleText(file.line(2)));
    EXPECT_EQ(Peer("TQB_DC2"), file.line(3));
}
}
