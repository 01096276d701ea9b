/*
 * Checks the deletion of a whole folder tree on a real file system. The tests build small trees in
 * a temporary folder, delete them and look at both the result returned and what is left. Links
 * matter most: one inside the tree is removed without touching its target, and one given as the
 * root is refused. A tree that cannot be emptied, a missing folder and an empty path all have to
 * report failure.
 */
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FolderTree.h"
#include "support/PeerEnv.h"
#include "support/TempFolder.h"

namespace
{
// lstat does not follow links, so a link counts as existing even when its target is gone.
bool Exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

void MakeFolder(const std::string& path)
{
    // ASSERT_EQ returns from this helper only; the calling test goes on after a failure.
    ASSERT_EQ(0, ::mkdir(path.c_str(), 0755)) << path;
}

// Sets or clears the immutable flag, which makes a file undeletable even for root.
bool SetImmutable(const std::string& path, bool bOn)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The flags are read first and written back with one bit changed, so the file's other flags
    // survive. A file system without such flags fails here, and the caller gets false.
    int flags = 0;
    bool bOk = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (bOk)
    {
        flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        bOk = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return bOk;
}
}

TEST(DeleteFolderTree, DeletesNestedFoldersAndReadOnlyFiles)
{
    TempFolder temp;
    const std::string root = temp.Path("SALES");
    MakeFolder(root);
    MakeFolder(root + "/AdsSetting");
    MakeFolder(root + "/LogData");
    MakeFolder(root + "/LogData/deeper");
    WriteAllBytes(root + "/AdsSetting/AdsSettingFile", "x");
    WriteAllBytes(root + "/LogData/deeper/log", "y");
    // Deleting an entry needs write permission on its folder and not on the file, so a read-only
    // file must not stop the deletion.
    ASSERT_EQ(0, ::chmod((root + "/AdsSetting/AdsSettingFile").c_str(), 0444));

    EXPECT_TRUE(DeleteFolderTree(wxString::FromUTF8(root)));
    EXPECT_FALSE(Exists(root));
}

TEST(DeleteFolderTree, RemovesALinkInsideWithoutFollowingIt)
{
    TempFolder temp;
    const std::string outside = temp.Path("outside");
    MakeFolder(outside);
    WriteAllBytes(outside + "/precious", "keep");
    const std::string root = temp.Path("SALES");
    MakeFolder(root);
    ASSERT_EQ(0, ::symlink(outside.c_str(), (root + "/link-to-folder").c_str()));
    ASSERT_EQ(0, ::symlink((outside + "/precious").c_str(), (root + "/link-to-file").c_str()));

    EXPECT_TRUE(DeleteFolderTree(wxString::FromUTF8(root)));
    EXPECT_FALSE(Exists(root));
    EXPECT_EQ("keep", ReadAllBytes(outside + "/precious"));
}

TEST(DeleteFolderTree, LeavesAPathThatIsItselfALink)
{
    TempFolder temp;
    const std::string outside = temp.Path("outside");
    MakeFolder(outside);
    WriteAllBytes(outside + "/precious", "keep");
    const std::string link = temp.Path("SALES");
    ASSERT_EQ(0, ::symlink(outside.c_str(), link.c_str()));

    // Both spellings are needed: with a trailing slash the system resolves the link and shows the
    // folder behind it, so a check for a link that kept the slash would miss it.
    for (const std::string& path : {link, link + "/"})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(DeleteFolderTree(wxString::FromUTF8(path)));
        EXPECT_TRUE(Exists(link));
        EXPECT_EQ("keep", ReadAllBytes(outside + "/precious"));
    }
}

// The stuck file lies one level down, so the failure has to travel up from the subfolder. Nothing
// is expected of "b", as it may be deleted or not depending on the order in which the entries are
// read.
TEST(DeleteFolderTree, StopsAtAFileThatCannotBeDeleted)
{
    TempFolder temp;
    const std::string root = temp.Path("SALES");
    MakeFolder(root);
    MakeFolder(root + "/a");
    const std::string stuck = root + "/a/stuck";
    WriteAllBytes(stuck, "z");
    WriteAllBytes(root + "/b", "other");
    TQB_REQUIRE_CONDITION(SetImmutable(stuck, true), "the file system of " << root << " has no immutable flag");

    const bool bDeleted = DeleteFolderTree(wxString::FromUTF8(root));
    // Cleared before the checks, because the temporary folder could not be removed while the file
    // is immutable.
    SetImmutable(stuck, false);

    EXPECT_FALSE(bDeleted);
    EXPECT_TRUE(Exists(stuck));
    EXPECT_TRUE(Exists(root)); // the subfolder was not emptied, so the folder stays
}

TEST(DeleteFolderTree, MissingFolderIsNotDeleted)
{
    TempFolder temp;
    EXPECT_FALSE(DeleteFolderTree(wxString::FromUTF8(temp.Path("none"))));
    EXPECT_FALSE(DeleteFolderTree(wxString()));
}
