/*
 * Drives the code that makes, lists, resolves, rewrites and removes domain folders below "info/",
 * and the check of the entries typed for a domain. The fixture points the process-wide program
 * folder at a temporary directory and supplies a machine key, so a password stored by one call can
 * be unscrambled again by the test. Where a test needs a domain that is already there, MakeDomain
 * lays it down by hand, independent of CreateDomainFolder. Results are then compared with what is
 * really on disk: bytes, entry counts, links and modes. The folder-name and entry checks at plain
 * TEST level need no files and do without the fixture.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/directory/DomainConnection.h"
#include "core/directory/PasswordCodec.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainEntryCheck.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/NewDomainFolder.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
// The subfolders expected in a new domain folder. The creation test also counts seven entries, so
// a subfolder added to the product needs both this list and that count changed.
const char* const kSubfolders[] = {"AdsSetting", "AlertSetting", "EmailSetting", "EnableUserSetting",
                                   "ScheduleSetting", "TemplateSetting", "ActionSetting"};
namespace fs = std::filesystem;

// The program folder is set through a free function and would outlive the test object, so TearDown
// has to clear it before another test runs.
class DomainFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsMade());
        SetProgramFolder(m_temp.Path("prog"));
        // Just "prog" is made here. "info/" stays absent until MakeDomain or CreateDomainFolder
        // makes it, and the refused-name test relies on that when it expects Info() not to exist.
        ASSERT_EQ(0, ::mkdir(m_temp.Path("prog").c_str(), 0700));
    }
    void TearDown() override { SetProgramFolder(wxString()); }

    std::string Info(const std::string& rest = "") const { return m_temp.Path("prog/info/") + rest; }
    // Writes a four-line UTF-16LE connection file in the order domain, user, password, server,
    // with no line feed at the end. Folder name and first line are passed separately, so a test
    // can tell which of the two a result was taken from.
    void MakeDomain(const std::string& folder, const std::string& firstLine)
    {
        fs::create_directories(Info(folder + "/AdsSetting"));
        WriteAllBytes(Info(folder + "/AdsSetting/AdsSettingFile"), LeBytes(firstLine + "\nu\\x\np\nsrv"));
    }

    TempFolder m_temp;
    // Must stay below m_temp: members are built in declaration order and this initialiser already
    // calls m_temp.Path(). On destruction the key goes first, while its folder still exists.
    ScopedMachineKey m_key{m_temp.Path("machine.key")};
};

TEST_F(DomainFolderTest, CreatesTheFolderItsSubfoldersAndDefaultFilesByteExact)
{
    // The braces give server, user and password, whereas the file holds domain, user, password and
    // server; the line checks below pin that reordering.
    const DomainFolderResult result = CreateDomainFolder("Quell", {"dc1.quell.test", "QUELL\\admin", "Secret 1"});
    ASSERT_EQ(DomainFolderOutcome::Created, result.m_outcome) << result.m_strMessage;
    EXPECT_EQ(wxString(Info("Quell")), result.m_strFolder);
    for (const char* sub : kSubfolders)
        EXPECT_TRUE(fs::is_directory(Info(std::string("Quell/") + sub))) << sub;

    const std::string bytes = ReadAllBytes(Info("Quell/AdsSetting/AdsSettingFile"));
    CSettingsFile file;
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE("\xFF\xFE", bytes.substr(0, 2)); // no byte-order mark
    // Three line feeds, none at the end; line 1 upper case, line 3 the protected form.
    size_t nLineFeeds = 0;
    // Steps one UTF-16 code unit at a time and counts the pair 0A 00, so a 0A byte that is half of
    // some other character is not taken for a line feed.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        nLineFeeds += bytes[i] == '\n' && bytes[i + 1] == '\0';
    EXPECT_EQ(3u, nLineFeeds);
    EXPECT_NE(LeBytes("\n"), bytes.substr(bytes.size() - 2));
    ASSERT_TRUE(file.Read(Info("Quell/AdsSetting/AdsSettingFile")));
    EXPECT_EQ("QUELL", file.line(0));
    EXPECT_EQ("QUELL\\admin", file.line(1));
    // line() counts from 0, so line(2) is the password. It must differ from the typed text, carry
    // the marker and still unscramble to the same text with the fixture's key.
    EXPECT_NE("Secret 1", file.line(2));
    EXPECT_TRUE(file.line(2).StartsWith(kProtectedMarker));
    EXPECT_EQ("Secret 1", UnscrambleText(file.line(2)));
    EXPECT_EQ("dc1.quell.test", file.line(3));

    // Whole files are compared, so a byte-order mark, a final line feed or a changed column order
    // in a template would fail here.
    EXPECT_EQ(LeBytes("Default Email Template1\n<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;"
                  "LastLogon;AccountAge(days);AccountExpires;>"),
              ReadAllBytes(Info("Quell/TemplateSetting/Default Email Template1")));
    EXPECT_EQ(LeBytes("Default Email Template2\n<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;"
                  "LastLogon;InactivityTime(days);AccountAge(days);>"),
              ReadAllBytes(Info("Quell/TemplateSetting/Default Email Template2")));
    EXPECT_TRUE(fs::exists(Info("Quell/ActionSetting/Do not perform any Action")));
    // This action has no content: its file is expected to exist with a length of zero.
    EXPECT_EQ(0u, fs::file_size(Info("Quell/ActionSetting/Do not perform any Action")));
    // The iterator does not descend, so this counts the direct entries: the seven subfolders and
    // nothing left over beside them.
    EXPECT_EQ(7u, std::distance(fs::directory_iterator(Info("Quell")), fs::directory_iterator()));
}

TEST_F(DomainFolderTest, RefusesWithoutWritingAnything)
{
    // The folder is lower case and the first case asks for "QUELL". On a case-sensitive file
    // system mkdir would succeed, so AlreadyExists has to come from a comparison that ignores
    // case.
    MakeDomain("quell", "QUELL");
    struct Case
    {
        const char* name;
        DomainFolderOutcome outcome;
        // Null means the wording is not compared; such a case must still give some message.
        const char* message;
    } cases[] = {
        {"QUELL", DomainFolderOutcome::AlreadyExists, "QUELL\nDomain already exists in software."},
        {"", DomainFolderOutcome::NameUnread, "The NetBIOS name of the domain could not be read."},
        {"..", DomainFolderOutcome::NameUnsafe, nullptr},
        {"A/B", DomainFolderOutcome::NameUnsafe, nullptr},
        {"SIXTEENCHARSLONG", DomainFolderOutcome::NameUnsafe, nullptr},
    };
    for (const Case& c : cases)
    {
        const DomainFolderResult result = CreateDomainFolder(c.name, {"srv", "Q\\u", "pw"});
        EXPECT_EQ(c.outcome, result.m_outcome) << c.name;
        if (c.message)
        {
            EXPECT_EQ(c.message, result.m_strMessage) << c.name;
        }
        EXPECT_FALSE(result.m_strMessage.empty()) << c.name;
    }
    // One entry in "info/" and one in "quell" (its AdsSetting): a refusal neither adds a folder
    // nor fills in the subfolders the existing domain lacks.
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(Info()), fs::directory_iterator()));
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(Info("quell")), fs::directory_iterator()));
}

TEST_F(DomainFolderTest, AFolderThatCannotBeMadeIsNamedAndGivesNoFolder)
{
    // A file where "info/" should be: not even root can make a folder below it.
    WriteAllBytes(m_temp.Path("prog/info"), "not a folder");
    const DomainFolderResult result = CreateDomainFolder("QUELL", {"srv", "Q\\u", "pw"});
    EXPECT_EQ(DomainFolderOutcome::FolderNotCreated, result.m_outcome);
    // The message has to hold the path that failed, so the user can see where the folder could not
    // be made.
    EXPECT_TRUE(result.m_strMessage.Contains(m_temp.Path("prog/info"))) << result.m_strMessage;
    EXPECT_EQ("not a folder", ReadAllBytes(m_temp.Path("prog/info")));
}

TEST_F(DomainFolderTest, ListsFoldersSortedIgnoringCaseAndSkipsLinksAndTemporaryNames)
{
    MakeDomain("beta", "beta");
    MakeDomain("Alpha", "ALPHA");
    MakeDomain("gamma", "GAMMA");
    // The target has an AdsSetting folder of its own, so it would resemble a domain if the link
    // were followed.
    fs::create_directories(m_temp.Path("elsewhere/AdsSetting"));
    fs::create_directory_symlink(m_temp.Path("elsewhere"), Info("link"));
    fs::create_directories(Info(".AdsSettingFile.tqbtmp-1"));
    // Both extra files lie beside gamma's real connection file. Neither may supply a domain or add
    // a second one for the same folder.
    WriteAllBytes(Info("gamma/AdsSetting/.AdsSettingFile.tqbtmp-abc"), LeBytes("JUNK"));
    WriteAllBytes(Info("gamma/AdsSetting/Second"), LeBytes("other"));

    std::vector<wxString> expected{"Alpha", "beta", "gamma"};
    // The list holds bare folder names in their spelling on disk, not paths.
    EXPECT_EQ(expected, ListDomainFolders());

    const std::vector<ConfiguredDomain> domains = GetConfiguredDomains();
    ASSERT_EQ(3u, domains.size());
    // The domain text comes from the first line of the file, not from the folder name: folder
    // "Alpha" gives "ALPHA", while "beta" stays lower case because reading does not change it.
    EXPECT_EQ("ALPHA", domains[0].m_strDomain);
    EXPECT_EQ("beta", domains[1].m_strDomain);
    EXPECT_EQ("GAMMA", domains[2].m_strDomain); // "Second" beside the connection file makes no tab
    EXPECT_EQ(wxString(Info("gamma")), domains[2].m_strFolder);
}

TEST_F(DomainFolderTest, ResolvesADomainToItsListedFolderIgnoringCase)
{
    MakeDomain("Quell", "QUELL");
    // The path comes back with the spelling found on disk, "Quell", not the one asked for; on a
    // case-sensitive file system the asked spelling would not open.
    EXPECT_EQ(wxString(Info("Quell")), ResolveDomainFolder("QUELL"));
    EXPECT_EQ(wxString(Info("Quell")), ResolveDomainFolder(" quell "));
    // No match gives an empty text. That holds for an empty name too, which must not resolve to
    // "info/" itself, and for a name with path steps in it.
    EXPECT_EQ("", ResolveDomainFolder("OTHER"));
    EXPECT_EQ("", ResolveDomainFolder("../prog/info/Quell"));
    EXPECT_EQ("", ResolveDomainFolder(""));
}

TEST_F(DomainFolderTest, RemovesOnlyAFolderDirectlyUnderInfoAndNeverFollowsALink)
{
    MakeDomain("QUELL", "QUELL");
    fs::create_directories(m_temp.Path("outside"));
    WriteAllBytes(m_temp.Path("outside/keep"), "x");
    // A link inside the domain that leads out of it; a removal that followed it would delete
    // "outside/keep".
    fs::create_directory_symlink(m_temp.Path("outside"), Info("QUELL/AdsSetting/link"));

    // Refused in turn: a folder one level too deep, a folder outside "info/", and "..", which
    // would stand for the program folder itself.
    EXPECT_FALSE(RemoveDomainFolder(Info("QUELL/AdsSetting")));
    EXPECT_FALSE(RemoveDomainFolder(m_temp.Path("outside")));
    EXPECT_FALSE(RemoveDomainFolder(Info("..")));
    EXPECT_TRUE(fs::exists(Info("QUELL/AdsSetting/AdsSettingFile")));

    EXPECT_TRUE(RemoveDomainFolder(Info("QUELL")));
    EXPECT_FALSE(fs::exists(Info("QUELL")));
    // The link went with the domain folder, but the file behind it is still there.
    EXPECT_TRUE(fs::exists(m_temp.Path("outside/keep")));
}

TEST_F(DomainFolderTest, RewritesTheConnectionFileWholeInUpperCase)
{
    // The old first line is "x" and the new domain is passed as "quell", so "QUELL" below proves
    // both the replacement and the upper case.
    MakeDomain("Quell", "x");
    const FileResult connectionWritten = WriteConnectionFile(Info("Quell"), "quell", {"dc2", "u@quell.test", "pw"});
    ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    CSettingsFile file;
    ASSERT_TRUE(file.Read(Info("Quell/AdsSetting/AdsSettingFile")));
    EXPECT_EQ(4u, file.GetLineCount());
    EXPECT_EQ("QUELL", file.line(0));
    EXPECT_EQ("pw", UnscrambleText(file.line(2)));
    // One entry means the write left no temporary file beside the connection file.
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(Info("Quell/AdsSetting")), fs::directory_iterator()));
}

TEST(DomainFolderName, NetBIOSNamesUnsafeAsFolderNamesAreRecognised)
{
    // Fifteen characters is the longest name accepted, and the sixteen-character one below is
    // refused. A dot within a name is allowed, although "." and ".." alone are not.
    for (const char* good : {"QUELLBROOK", "A", "SALES-2", "ABCDEFGHIJKLMNO", "my.domain"})
        EXPECT_TRUE(IsSafeDomainFolderName(good)) << good;
    for (const char* bad : {"", ".", "..", "ABCDEFGHIJKLMNOP", "A/B", "A\\B", "A:B", "A*", "A?", "A\"B", "A<B", "A>B",
                            "A|B", "A`B"})
        EXPECT_FALSE(IsSafeDomainFolderName(bad)) << bad;
}

TEST_F(DomainFolderTest, NameThatWouldBreakALineOrHideInAFolderNameIsRefusedAndWritesNothing)
{
    const struct
    {
        const char* name;
        wxString netbios;
        bool bSafe;
    } cases[] = {
        {"plain", "QUELL", true},
        {"fifteen characters", "ABCDEFGHIJKLMNO", true},
        {"blank inside", "QU ELL", true},
        {"letters beyond ASCII", wxString(L"M\u00dcLLER"), true},
        {"line feed", "QUELL\nX", false},
        {"carriage return", "QUELL\r", false},
        {"tab", "QU\tELL", false},
        {"NUL", wxString(L"QU\u0000ELL", 6), false},
        {"unit separator U+001F", wxString(L"QU\u001fELL"), false},
        {"delete U+007F", wxString(L"QU\u007fELL"), false},
        {"byte-order mark", wxString(L"\ufeffQUELL"), false},
        {"lone high surrogate", wxString(L"QU") + wxUniChar(0xD800) + "ELL", false},
        {"lone low surrogate", wxString(L"QU") + wxUniChar(0xDC00), false},
        {"leading blank", " QUELL", false},
        {"trailing blank", "QUELL ", false},
        {"trailing no-break space", wxString(L"QUELL\u00a0"), false},
        {"sixteen characters", "ABCDEFGHIJKLMNOP", false},
        {"slash", "QU/ELL", false},
        {"grave accent", "QU`ELL", false},
        {"dot dot", "..", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bSafe, IsSafeDomainFolderName(c.netbios));
        // Accepted names are not created, so "info/" stays absent through the whole loop and the
        // check for it holds in each refused case.
        if (c.bSafe)
            continue;
        const DomainFolderResult result = CreateDomainFolder(c.netbios, {"srv", "u@d", "p"});
        EXPECT_EQ(DomainFolderOutcome::NameUnsafe, result.m_outcome);
        EXPECT_EQ("The domain's NetBIOS name cannot be used as a folder name !", result.m_strMessage);
        EXPECT_FALSE(fs::exists(Info()));
    }
    // Nor does a rewrite put such a name in a connection file.
    MakeDomain("QUELL", "QUELL");
    // The existing file must keep its exact bytes: the name is turned down before anything is
    // replaced.
    EXPECT_FALSE(WriteConnectionFile(Info("QUELL"), "QUELL\nX", {"srv", "u@d", "p"}));
    EXPECT_EQ(LeBytes("QUELL\nu\\x\np\nsrv"), ReadAllBytes(Info("QUELL/AdsSetting/AdsSettingFile")));
}

TEST_F(DomainFolderTest, LinkStandingForASettingsFolderOrFileGivesNoTabAndNoRead)
{
    // One real domain and two with links: LINKED has a link for its AdsSetting folder, FILELINK a
    // link for the file itself. The target is a well-formed connection file, so the link is what
    // makes the difference.
    MakeDomain("QUELL", "QUELL");
    fs::create_directories(m_temp.Path("certs"));
    WriteAllBytes(m_temp.Path("certs/AdsSettingFile"), LeBytes("CERTS\nu@d\np\nsrv"));
    fs::create_directories(Info("LINKED"));
    fs::create_directory_symlink(m_temp.Path("certs"), Info("LINKED/AdsSetting"));
    fs::create_directories(Info("FILELINK/AdsSetting"));
    fs::create_symlink(m_temp.Path("certs/AdsSettingFile"), Info("FILELINK/AdsSetting/AdsSettingFile"));

    const std::vector<ConfiguredDomain> domains = GetConfiguredDomains();
    ASSERT_EQ(1u, domains.size());
    EXPECT_EQ("QUELL", domains[0].m_strDomain);
    for (const char* name : {"LINKED", "FILELINK"})
    {
        SCOPED_TRACE(name);
        const SettingsRead<ConnectionSettings> read = ReadConnectionFile(ResolveDomainFolder(name));
        // The failed read also leaves the domain empty, so nothing from the linked "CERTS" file
        // reaches the caller.
        EXPECT_FALSE(read);
        EXPECT_EQ("", read.m_value.m_strDomain);
    }
}

TEST_F(DomainFolderTest, NewDomainFoldersAreOpenToTheGroupWhateverTheUmask)
{
    // Mask 022 would take write permission from the group and 077 all of its access: 0770 would
    // become 0750 or 0700. The expected modes are the same under both.
    for (const mode_t mask : {022, 077})
    {
        SCOPED_TRACE(mask);
        // Without this the second pass would find "Quell" from the first and get AlreadyExists.
        fs::remove_all(Info());
        // The umask belongs to the whole process. It is put back straight after the call, before
        // the ASSERT that could leave the test early.
        const mode_t old = ::umask(mask);
        const DomainFolderResult result = CreateDomainFolder("Quell", {"dc1", "QUELL\\admin", "Secret 1"});
        ::umask(old);
        ASSERT_EQ(DomainFolderOutcome::Created, result.m_outcome) << result.m_strMessage;
        // lstat reports on the entry itself, not on a link's target, and 07777 keeps the
        // set-group-ID bit in the comparison. A failed call gives 0, which matches neither
        // expected mode.
        auto mode = [](const std::string& path) {
            struct stat st{};
            return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
        };
        // The leading 2 is the set-group-ID bit, through which entries made later inside take over
        // the folder's group on Linux.
        EXPECT_EQ(02770u, mode(Info())) << std::oct << mode(Info());
        EXPECT_EQ(02770u, mode(Info("Quell")));
        for (const char* sub : kSubfolders)
            EXPECT_EQ(02770u, mode(Info(std::string("Quell/") + sub))) << sub;
        for (const char* file : {"AdsSetting/AdsSettingFile", "TemplateSetting/Default Email Template1",
                                 "TemplateSetting/Default Email Template2", "ActionSetting/Do not perform any Action"})
            EXPECT_EQ(0660u, mode(Info(std::string("Quell/") + file))) << file;
    }
}

TEST(DomainEntryCheckTest, ChecksInOrderOnTrimmedEntries)
{
    const wxString kFormat = "Please enter user name in given format.\nDOMAIN\\username or username@domain.com";
    // Several cases have more than one bad entry, and the expected field is the first to fail:
    // with all four blank it is Domain. The server counts only when bServer is set. A lone "@"
    // gets past the format check and fails on its blank password instead.
    struct Case
    {
        const char *domain, *user, *password, *server;
        bool bServer;
        DomainEntryField failed;
    } cases[] = {
        {"d", "u@d", "p", "  ", true, DomainEntryField::Server},
        {"  ", "", "", "", false, DomainEntryField::Domain},
        {"d", " \t", "", "", false, DomainEntryField::User},
        {"d", "user", "", "", false, DomainEntryField::UserFormat},
        {"d", "@", "  ", "", false, DomainEntryField::Password},
        {"d", "\\lead", "p", "", false, DomainEntryField::None},
        {"d", "a\\b\\c", "p", "", false, DomainEntryField::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.failed, CheckDomainEntries(c.domain, c.user, c.password, c.server, c.bServer).m_failed)
            << c.domain << "|" << c.user << "|" << c.password;
    EXPECT_EQ(kFormat, CheckDomainEntries("d", "user", "p", "", false).m_strMessage);
    EXPECT_EQ("Please enter server name\\IP.", CheckDomainEntries("d", "u@d", "p", "", true).m_strMessage);
    // The result carries the trimmed entries for further use. Blanks inside the password survive,
    // so "  p w  " becomes "p w".
    const DomainEntryCheck ok = CheckDomainEntries(" d ", " u@d ", "  p w  ", " s ", true);
    EXPECT_EQ("p w", ok.m_strPassword);
    EXPECT_EQ("u@d", ok.m_strUser);
}
}
