// Reads that follow no link below a folder, files private to the running account, and the modes
// of what is made in the data folders.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileIo.h"
#include "support/PeerEnv.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsMade()); }

    std::string Mode(const std::string& path) const
    {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0)
            return "missing";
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
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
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

TEST_F(FileIoTest, PrivateFileInAFolderOrOfAModeOrOwnerNotItsOwnIsRefusedAndKept)
{
    const std::string parent = m_folder.Path("data");
    const std::string folder = parent + "/me";
    const std::string file = folder + "/file";
    const struct
    {
        const char* name;
        std::function<void()> spoil;
        const char* error;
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
        fs::remove_all(parent);
        fs::create_directories(parent);
        ASSERT_TRUE(WritePrivateFile(parent, "me", "file", "secret bytes"));
        c.spoil();
        std::string bytes = "stale";
        const FileResult taken = TakePrivateFile(parent, "me", "file", bytes);
        EXPECT_FALSE(taken);
        EXPECT_TRUE(taken.m_strError.Contains(c.error)) << taken.m_strError;
        EXPECT_EQ(bytes, "");
        EXPECT_EQ(ReadAllBytes(fs::exists(parent + "/moved") ? parent + "/moved/file" : file), "secret bytes");
    }
}

TEST_F(FileIoTest, DataFoldersAndFilesGetTheGroupsModesWhateverTheUmask)
{
    for (const mode_t mask : {022, 077})
    {
        SCOPED_TRACE(mask);
        ScopedUmask umask(mask);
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
    fs::create_symlink(m_folder.Path("elsewhere"), m_folder.Path("data-18/dangling"));
    EXPECT_FALSE(WriteFileBytes(m_folder.Path("data-18/dangling"), "two", FileCreation::NewData));
    EXPECT_FALSE(fs::exists(m_folder.Path("elsewhere")));

    WriteAllBytes(m_folder.Path("file"), "x");
    EXPECT_FALSE(MakeDataFolder(m_folder.Path("file")));
    fs::create_directory_symlink(m_folder.Path("data-18"), m_folder.Path("link"));
    EXPECT_FALSE(MakeDataFolder(m_folder.Path("link")));
}
