// Reads that follow no link below a folder, files private to the running account, and the modes
// of what is made in the data folders.
#include <filesystem>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/NativePath.h"
#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/PrivateFiles.h"
#include "platform/files/WalkedFile.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Gives each test a temporary folder of its own. A failed assertion in SetUp keeps the test body
// from running, so no test works on paths below a folder that was not made.
class FileIoTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsMade()); }

    // Gives the permission bits as octal text, with the set-group-ID bit included, so a shared
    // folder reads "2770". lstat describes a link itself and not its target.
    std::string Mode(const std::string& path) const
    {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0)
            return "missing";
        // Four octal digits at most are left by the mask 07777, so they fit with the closing zero.
        char text[8];
        std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(st.st_mode & 07777));
        return text;
    }

    TempFolder m_folder;
};

/// Sets the umask for the life of the object.
class ScopedUmask
{
public:
    // umask can only be read by setting it: the call returns the old mask, which the destructor
    // puts back. The mask belongs to the whole process.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    // A copy would put the old mask back a second time, perhaps in the middle of another scope.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};
}

TEST_F(FileIoTest, ReadBelowAFolderFollowsNoLinkOnTheWay)
{
    fs::create_directories(m_folder.Path("base/DOM/AdsSetting"));
    fs::create_directories(m_folder.Path("outside/AdsSetting"));
    WriteAllBytes(m_folder.Path("base/DOM/AdsSetting/AdsSettingFile"), "mine");
    WriteAllBytes(m_folder.Path("outside/AdsSetting/AdsSettingFile"), "foreign");
    fs::create_directory_symlink(m_folder.Path("outside"), m_folder.Path("base/LINKED"));
    fs::create_directories(m_folder.Path("base/SUBLINK"));
    fs::create_directory_symlink(m_folder.Path("outside/AdsSetting"), m_folder.Path("base/SUBLINK/AdsSetting"));
    fs::create_directories(m_folder.Path("base/FILELINK/AdsSetting"));
    fs::create_symlink(m_folder.Path("outside/AdsSetting/AdsSettingFile"),
                       m_folder.Path("base/FILELINK/AdsSetting/AdsSettingFile"));

    // The links stand at each depth of the path: the first folder, the second folder and the file
    // itself. Each of them leads to a file that exists, so a read that followed one would return
    // "foreign" and not fail by chance. The last case names a folder where a file is expected.
    const struct
    {
        const char* relative;
        const char* bytes; ///< nullptr: refused
    } cases[] = {
        {"DOM/AdsSetting/AdsSettingFile", "mine"},
        {"LINKED/AdsSetting/AdsSettingFile", nullptr},
        {"SUBLINK/AdsSetting/AdsSettingFile", nullptr},
        {"FILELINK/AdsSetting/AdsSettingFile", nullptr},
        {"DOM/../LINKED/AdsSetting/AdsSettingFile", nullptr},
        {"DOM/AdsSetting", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.relative);
        // Filled beforehand to show that a refused read empties the caller's buffer and leaves no
        // old content in it.
        std::string bytes = "stale";
        const FileResult read = ReadFileBytesBelow(m_folder.Path("base"), c.relative, bytes);
        if (c.bytes)
        {
            EXPECT_TRUE(read) << read.m_strError;
            EXPECT_EQ(bytes, c.bytes);
        }
        else
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(bytes, "");
        }
    }
}

// Writing makes the subfolder "me" below an existing parent, open to the account alone. Taking the
// file hands over its bytes and removes it, so it can be taken once.
TEST_F(FileIoTest, PrivateFileIsTheAccountsOwnAndGoneOnceTaken)
{
    const std::string parent = m_folder.Path("data");
    fs::create_directories(parent);
    ASSERT_TRUE(WritePrivateFile(parent, "me", "file", "secret bytes"));
    EXPECT_EQ(Mode(parent + "/me"), "700");
    EXPECT_EQ(Mode(parent + "/me/file"), "600");
    // A left-over of the same name is replaced, not written through.
    ASSERT_TRUE(WritePrivateFile(parent, "me", "file", "new"));
    std::string bytes;
    const FileResult taken = TakePrivateFile(parent, "me", "file", bytes);
    ASSERT_TRUE(taken) << taken.m_strError;
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(fs::exists(parent + "/me/file"));
}

// Each case starts from a file written correctly and spoils one property, so the refusal can be
// put down to that property. The file must survive the refusal with its bytes unchanged.
TEST_F(FileIoTest, PrivateFileInAFolderOrOfAModeOrOwnerNotItsOwnIsRefusedAndKept)
{
    const std::string parent = m_folder.Path("data");
    const std::string folder = parent + "/me";
    const std::string file = folder + "/file";
    const struct
    {
        const char* name;
        // Runs after the file is written and before it is taken. The lambdas hold the paths by
        // reference, which is sound because the paths outlive the table.
        std::function<void()> spoil;
        const char* error;
        // Giving a file to another account needs root, so these cases are left out for other users
        // unless the peers are required.
        bool bNeedsRoot;
    } cases[] = {
        {"file others may read", [&] { ::chmod(file.c_str(), 0640); }, "is not a private file of this account", false},
        {"folder others may enter", [&] { ::chmod(folder.c_str(), 0711); },
         "is not this account's own private folder", false},
        {"folder swapped for a link",
         [&] {
             fs::rename(folder, parent + "/moved");
             fs::create_directory_symlink(parent + "/moved", folder);
         },
         "Cannot open the folder", false},
        {"file of another account", [&] { ::chown(file.c_str(), 65534, 65534); },
         "is not a private file of this account", true},
        {"folder of another account", [&] { ::chown(folder.c_str(), 65534, 65534); },
         "is not this account's own private folder", true},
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
        // Clears what the case before did, including a swapped link and the "moved" folder.
        // Without this, the check at the end of the loop would look into an old "moved".
        fs::remove_all(parent);
        fs::create_directories(parent);
        ASSERT_TRUE(WritePrivateFile(parent, "me", "file", "secret bytes"));
        c.spoil();
        std::string bytes = "stale";
        const FileResult taken = TakePrivateFile(parent, "me", "file", bytes);
        EXPECT_FALSE(taken);
        EXPECT_TRUE(taken.m_strError.Contains(c.error)) << taken.m_strError;
        EXPECT_EQ(bytes, "");
        // After the swap the real file lies in "moved"; in the other cases it is still at its own
        // path.
        EXPECT_EQ(ReadAllBytes(fs::exists(parent + "/moved") ? parent + "/moved/file" : file), "secret bytes");
    }
}

// The system takes the umask's bits off the mode a file is created with: 660 under 077 would
// become 600 and shut the group out. The expected modes therefore hold only if they are set
// regardless of the mask. The leading 2 in 2770 lets new entries take over the folder's group.
TEST_F(FileIoTest, DataFoldersAndFilesGetTheGroupsModesWhateverTheUmask)
{
    for (const mode_t mask : {022, 077})
    {
        SCOPED_TRACE(mask);
        ScopedUmask umask(mask);
        // to_string writes the mask in decimal, so 022 gives "data-18" and 077 gives "data-63".
        // The checks after the loop use "data-18" by that name.
        const std::string folder = m_folder.Path("data-" + std::to_string(mask));
        ASSERT_TRUE(MakeDataFolder(folder));
        EXPECT_EQ(Mode(folder), "2770");
        ASSERT_TRUE(ReplaceFileBytes(folder + "/file", "x", kDataFileMode));
        EXPECT_EQ(Mode(folder + "/file"), "660");
        ASSERT_TRUE(WriteFileBytes(folder + "/new", "one", FileCreation::NewData));
        EXPECT_EQ(Mode(folder + "/new"), "660");
        // A folder already there is left as it is.
        ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
        ASSERT_TRUE(MakeDataFolder(folder));
        EXPECT_EQ(Mode(folder), "750");
    }
    // A new data file is never written over one that is there, nor through a link.
    EXPECT_FALSE(WriteFileBytes(m_folder.Path("data-18/new"), "two", FileCreation::NewData));
    EXPECT_EQ(ReadAllBytes(m_folder.Path("data-18/new")), "one");
    // The target does not exist, so a write that followed the link would create "elsewhere", which
    // the last check of this group would notice.
    fs::create_symlink(m_folder.Path("elsewhere"), m_folder.Path("data-18/dangling"));
    EXPECT_FALSE(WriteFileBytes(m_folder.Path("data-18/dangling"), "two", FileCreation::NewData));
    EXPECT_FALSE(fs::exists(m_folder.Path("elsewhere")));

    // Only a real folder counts as already there: a file under that name fails, and so does a
    // link, even one that leads to a good data folder.
    WriteAllBytes(m_folder.Path("file"), "x");
    EXPECT_FALSE(MakeDataFolder(m_folder.Path("file")));
    fs::create_directory_symlink(m_folder.Path("data-18"), m_folder.Path("link"));
    EXPECT_FALSE(MakeDataFolder(m_folder.Path("link")));
}

namespace
{
/// The account's temporary folder made with mkdtemp: XDG_RUNTIME_DIR unset, the system's
/// temporary folder one of the test's.
class MadeTempFolderTest : public FileIoTest
{
protected:
    void SetUp() override
    {
        FileIoTest::SetUp();
        // Must come before the new folder is asked for: the call takes no path, so the folder is
        // remembered for the process and could otherwise be handed out again from an earlier test.
        RemoveAccountTempFolder(); // one an earlier test of this process made
        m_env.Unset("XDG_RUNTIME_DIR");
        m_env.Set("TMPDIR", m_folder.Path(""));
        MakeAndFill();
    }

    // Also called by a test that needs a second folder, so it sets both m_strMade and m_made anew.
    // The check of the prefix proves that the folder was made below the test's own TMPDIR.
    void MakeAndFill()
    {
        const FileResult made = AccountTempFolder(m_strMade);
        ASSERT_TRUE(made) << made.m_strError;
        ASSERT_TRUE(m_strMade.StartsWith(wxString::FromUTF8(m_folder.Path("TorvikQuellbrook-"))));
        m_made = NativePath(m_strMade);
        // As a mail leaves it: its report folder, a report sent and removed, one still there.
        ASSERT_TRUE(MakePrivateFolder(m_strMade, "Reports"));
        ASSERT_TRUE(WriteFileBytes(m_strMade + "Reports/sent.csv", "a", FileCreation::NewPrivate));
        ASSERT_TRUE(RemoveFile(m_strMade + "Reports/sent.csv"));
        ASSERT_TRUE(WriteFileBytes(m_strMade + "Reports/left.pdf", "b", FileCreation::NewPrivate));
        ASSERT_TRUE(WritePrivateFile(m_strMade, "Data", "mail", "c"));
    }

    ScopedEnvironment m_env;
    wxString m_strMade;
    std::string m_made; ///< with a trailing "/"
};
}

TEST_F(MadeTempFolderTest, AtTheEndTheFolderGoesWithWhatTheProgramMadeInIt)
{
    RemoveAccountTempFolder();
    // The trailing slash is cut off because a path that ends in one is resolved through a link.
    // Without it symlink_status looks at the entry itself, so even a dangling link would count as
    // left over.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_made.substr(0, m_made.size() - 1))));
    // Asked again, a new one is made.
    wxString strAgain;
    ASSERT_TRUE(AccountTempFolder(strAgain));
    EXPECT_TRUE(fs::is_directory(NativePath(strAgain)));
    EXPECT_NE(strAgain, m_strMade);
    RemoveAccountTempFolder();
    EXPECT_FALSE(fs::exists(NativePath(strAgain)));
}

// Clean-up goes by what the program made, not by what lies in the folder. Reports and Data lose
// the program's files but keep the foreign entries, and so have to stay themselves.
TEST_F(MadeTempFolderTest, WhatTheProgramDidNotMakeStaysAndNoLinkIsFollowed)
{
    // Put there by someone else of this account: a file, a folder, links to a file and a folder
    // outside.
    WriteAllBytes(m_made + "Reports/mine.txt", "kept");
    // Left empty on purpose: being empty must not be reason enough to remove a folder the program
    // did not make.
    ASSERT_EQ(::mkdir((m_made + "Kept").c_str(), 0700), 0);
    WriteAllBytes(m_folder.Path("outside.txt"), "outside");
    ASSERT_EQ(::mkdir(m_folder.Path("outside").c_str(), 0700), 0);
    WriteAllBytes(m_folder.Path("outside/inner.txt"), "inner");
    fs::create_symlink(m_folder.Path("outside.txt"), m_made + "Reports/link.txt");
    fs::create_directory_symlink(m_folder.Path("outside"), m_made + "Data/link");

    RemoveAccountTempFolder();
    EXPECT_EQ(ReadAllBytes(m_made + "Reports/mine.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(m_made + "Kept"));
    EXPECT_TRUE(fs::is_symlink(m_made + "Reports/link.txt"));
    EXPECT_TRUE(fs::is_symlink(m_made + "Data/link"));
    EXPECT_EQ(ReadAllBytes(m_folder.Path("outside.txt")), "outside");
    EXPECT_EQ(ReadAllBytes(m_folder.Path("outside/inner.txt")), "inner");
    // What the program made beside them is gone all the same.
    EXPECT_FALSE(fs::exists(m_made + "Reports/left.pdf"));
    EXPECT_FALSE(fs::exists(m_made + "Data/mail"));
}

// Clean-up that knew the program's files by device and inode number alone would take the new entry
// for its own and delete it. One case removes the file through RemoveFile; the other unlinks it
// directly, so the program is not told that it is gone.
TEST_F(MadeTempFolderTest, WhatIsMadeUnderTheInodeOfARemovedFileOfTheProgramsStays)
{
    // The kernel gives a removed file's inode number to what is made next: that is someone else's.
    const struct
    {
        const char* name;
        bool bRemovedByTheProgram; ///< else by someone else of this account
        bool bFolder;              ///< what someone else makes then
    } cases[] = {
        {"sent.csv", true, false},
        {"sent.pdf", false, true},
    };
    std::vector<std::string> reused;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Another process of the machine may take the number first: the program makes and removes
        // its file again until what is made after it has the number.
        std::string path;
        // Stops at the first match and gives up after 1000 tries.
        for (int i = 0; i < 1000 && path.empty(); ++i)
        {
            const std::string made = m_made + "Reports/" + c.name;
            ASSERT_TRUE(WriteFileBytes(wxString::FromUTF8(made), "a", FileCreation::NewPrivate));
            struct stat st{};
            ASSERT_EQ(::stat(made.c_str(), &st), 0);
            if (c.bRemovedByTheProgram)
                ASSERT_TRUE(RemoveFile(wxString::FromUTF8(made)));
            else
                ASSERT_EQ(::unlink(made.c_str()), 0);
            // The counter gives each try a new name. Entries that missed the number stay and keep
            // their own inodes, so they do not stand in the way of the next try.
            const std::string other = m_made + "Reports/other-" + c.name + "-" + std::to_string(i);
            if (c.bFolder)
                ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
            else
                WriteAllBytes(other, "kept");
            struct stat now{};
            ASSERT_EQ(::lstat(other.c_str(), &now), 0);
            // Inode numbers are unique within one file system only, so the device has to match
            // too.
            if (now.st_dev == st.st_dev && now.st_ino == st.st_ino)
                path = other;
        }
        // Without a reused number the test would prove nothing, so it fails here rather than
        // passing empty.
        ASSERT_FALSE(path.empty()) << "nothing made got a removed file's inode";
        reused.push_back(path);
    }

    RemoveAccountTempFolder();
    // The second entry is a folder, so existence is checked and not content.
    for (const std::string& path : reused)
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    EXPECT_FALSE(fs::exists(m_made + "Reports/left.pdf"));
}

// The folder is renamed and something else put under its old name. Neither the newcomer nor the
// moved folder's contents may be touched: the path alone does not show that this is still the
// folder the program made.
TEST_F(MadeTempFolderTest, AFolderOrALinkPutInItsPlaceIsLeftAlone)
{
    for (const bool bLink : {false, true})
    {
        SCOPED_TRACE(bLink);
        // The first round uses the folder from SetUp. That one has been moved away by now, so the
        // link round needs a fresh one.
        if (bLink)
            MakeAndFill();
        const std::string folder = m_made.substr(0, m_made.size() - 1);
        const std::string moved = m_folder.Path(bLink ? "moved-for-link" : "moved");
        ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
        if (bLink)
            fs::create_directory_symlink(moved, folder);
        else
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        RemoveAccountTempFolder();
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder)));
        EXPECT_TRUE(fs::exists(moved + "/Reports/left.pdf"));
        EXPECT_TRUE(fs::exists(moved + "/Data/mail"));
    }
}

// With XDG_RUNTIME_DIR set, that folder itself is handed out and no new one is made in it. It
// belongs to the session, so clean-up must leave it, and here even the Reports folder made below
// it.
TEST_F(FileIoTest, TheSessionsRuntimeFolderIsNeverRemoved)
{
    ScopedEnvironment env;
    // Drops a folder that an earlier test may have left, so that the next request looks at the
    // environment set here.
    RemoveAccountTempFolder();
    const std::string run = m_folder.Path("run");
    ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
    env.Set("XDG_RUNTIME_DIR", run);
    wxString strFolder;
    ASSERT_TRUE(AccountTempFolder(strFolder));
    ASSERT_EQ(strFolder, wxString::FromUTF8(run + "/"));
    ASSERT_TRUE(MakePrivateFolder(strFolder, "Reports"));
    RemoveAccountTempFolder();
    EXPECT_TRUE(fs::is_directory(run + "/Reports"));
}

/// The process may write no file past nBytes while it lives, as a full disk would allow.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t nBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Past the limit the kernel sends SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the code under test can handle.
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again afterwards.
        const struct rlimit limit{nBytes, m_old.rlim_max};
        m_bSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    // Limit and handler belong to the whole process, so they must be put back once, by one owner.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool IsSet() const { return m_bSet; }

private:
    struct rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_bSet = false;
};

// An append either lands whole or leaves the file at its old length. Given a line end, it first
// closes a line that an interrupted write left open; with an empty line end the bytes go straight
// after what is there.
TEST_F(FileIoTest, AnAppendIsWrittenWholeOrCutBackAndNeverOntoATornLine)
{
    // The length is given because the constructor would otherwise stop at the zero byte. In the
    // UTF-16 case the 5 bytes before are odd, so one zero fills up the torn character: 5 + 1 + 2
    // for the line end + 4 appended make 12.
    const std::string utf16End("\n\0", 2);
    const struct
    {
        const char* name;
        std::string before;
        std::string bytes;
        std::string lineEnd;
        // The limit is the old size plus this. For "a\nxy" with room 2 it is 6 bytes: the added
        // line end and "b" would fit, the rest would not, and the file must go back to 4 bytes.
        // Since 0 stands for no limit, the tightest case uses 1.
        size_t room; ///< bytes the file may grow by; 0: no limit
        bool ok;
        std::string after;
    } cases[] = {
        {"after a line end", "a\n", "bc\n", "\n", 0, true, "a\nbc\n"},
        {"into an empty file", "", "bc\n", "\n", 0, true, "bc\n"},
        {"after a torn line", "a\nxy", "bc\n", "\n", 0, true, "a\nxy\nbc\n"},
        {"after a torn UTF-16 line of odd length", std::string("a\0\n\0x", 5), std::string("b\0\n\0", 4), utf16End,
         0, true, std::string("a\0\n\0x\0\n\0b\0\n\0", 12)},
        {"a plain append glues on", "a\nxy", "bc\n", "", 0, true, "a\nxybc\n"},
        {"cut short by a full disk", "a\n", "bcdef\n", "\n", 3, false, "a\n"},
        {"cut short after the line end it adds", "a\nxy", "bcdef\n", "\n", 2, false, "a\nxy"},
        {"no room at all", "a\n", "bc\n", "\n", 1, false, "a\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.Path("log.txt");
        WriteAllBytes(path, c.before);
        const wxString strPath = wxString::FromUTF8(path);
        CFileDescriptor file;
        ASSERT_TRUE(OpenFileForAppend(strPath, false, file));
        FileResult written = FileResult::Success();
        {
            // Held by pointer because some cases need no limit. The inner block lifts it before
            // the results are checked and the next case writes its file, since the limit would hit
            // those writes as well.
            std::unique_ptr<ScopedFileSizeLimit> limit;
            if (c.room > 0)
            {
                limit = std::make_unique<ScopedFileSizeLimit>(c.before.size() + c.room);
                ASSERT_TRUE(limit->IsSet());
            }
            written = AppendToOpenFile(file, c.bytes, strPath, c.lineEnd);
        }
        EXPECT_EQ(static_cast<bool>(written), c.ok) << written.m_strError;
        if (!c.ok)
        {
            EXPECT_NE(written.m_strError.Find("Cannot write"), wxNOT_FOUND) << written.m_strError;
        }
        EXPECT_EQ(ReadAllBytes(path), c.after);
    }
}
