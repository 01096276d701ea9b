// Every file function below the program folder walks there by descriptor: what a member of the
// data group plants (a link, a FIFO, a folder, a swapped file) is refused by name and nothing
// outside the program folder is read or changed.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/ProgramFolder.h"
#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/WalkedFile.h"
#include "platform/files/SettingsFile.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

class FolderWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsMade());
        fs::create_directories(m_folder.Path("program/info/DOM"));
        fs::create_directories(m_folder.Path("outside"));
        WriteAllBytes(m_folder.Path("outside/secret"), "root only");
        SetProgramFolder(m_folder.Path("program"));
    }
    void TearDown() override { SetProgramFolder(wxString()); }

    std::string Program(const std::string& relative) const { return m_folder.Path("program/" + relative); }
    std::string Outside(const std::string& relative) const { return m_folder.Path("outside/" + relative); }

    TempFolder m_folder;
};

std::string ModeOf(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(st.st_mode & 07777));
    return text;
}
}

TEST_F(FolderWalkTest, PlantedLinksFifosAndFoldersAreRefusedByNameAndNothingOutsideChanges)
{
    // A folder on the way that is a link, a file that is a link, a FIFO and a folder in a file's place.
    fs::create_directory_symlink(Outside(""), Program("info/LINKED"));
    fs::create_symlink(Outside("secret"), Program("info/DOM/error.txt"));
    fs::create_symlink(Outside("made-by-link"), Program("info/DOM/dangling.txt"));
    ASSERT_EQ(::mkfifo(Program("info/DOM/fifo.txt").c_str(), 0660), 0);
    fs::create_directories(Program("info/DOM/folder.txt"));
    // A second name of a file kept elsewhere, as a member makes one where the kernel allows it.
    fs::create_hard_link(Outside("secret"), Program("info/DOM/hardlink.txt"));

    using Operation = std::function<FileResult(const std::string&)>;
    const struct
    {
        const char* name;
        Operation run;
    } operations[] = {
        {"read", [](const std::string& p) { std::string b; return ReadFileBytes(p, b); }},
        {"append", [](const std::string& p) { return AppendFileBytes(p, "planted", true); }},
        {"append existing", [](const std::string& p) { return AppendFileBytes(p, "planted", false); }},
        {"write new", [](const std::string& p) { return WriteFileBytes(p, "planted", FileCreation::NewData); }},
        {"truncate", [](const std::string& p) { return WriteFileBytes(p, "planted", FileCreation::CreateOrTruncate); }},
        {"settings", [](const std::string& p) { CSettingsFile f; return f.Read(p); }},
    };
    const struct
    {
        const char* relative;
        const char* reason;
    } plants[] = {
        {"info/LINKED/secret", "program/info/LINKED\" is refused: it is a symbolic link."},
        {"info/LINKED/new.txt", "program/info/LINKED\" is refused: it is a symbolic link."},
        {"info/DOM/error.txt", "error.txt\" is refused: it is a symbolic link."},
        {"info/DOM/dangling.txt", "dangling.txt\" is refused: it is a symbolic link."},
        {"info/DOM/fifo.txt", "fifo.txt\" is"},
        {"info/DOM/folder.txt", "folder.txt\" is"},
        {"info/DOM/hardlink.txt", "hardlink.txt\" is refused: it has another name."},
        {"info/DOM/../LINKED/secret", "\".\" and \"..\" are not followed in a data path."},
    };
    for (const auto& operation : operations)
        for (const auto& plant : plants)
        {
            SCOPED_TRACE(std::string(operation.name) + " " + plant.relative);
            const FileResult result = operation.run(Program(plant.relative));
            EXPECT_FALSE(result);
            // A new file is refused on any name that is there, with the system's word.
            if (std::string(operation.name) != "write new")
            {
                EXPECT_NE(result.m_strError.utf8_string().find(plant.reason), std::string::npos) << result.m_strError;
                if (std::string(plant.relative).find("fifo") != std::string::npos ||
                    std::string(plant.relative).find("folder") != std::string::npos)
                {
                    EXPECT_TRUE(result.m_strError.EndsWith("not a regular file.")) << result.m_strError;
                }
            }
        }
    EXPECT_EQ(ReadAllBytes(Outside("secret")), "root only");
    EXPECT_FALSE(fs::exists(Outside("new.txt")));
    EXPECT_FALSE(fs::exists(Outside("made-by-link")));

    // A folder made through a link, and a replace through a link on the way.
    EXPECT_FALSE(MakeDataFolder(Program("info/LINKED/HTML")));
    EXPECT_FALSE(ReplaceFileBytes(Program("info/LINKED/secret"), "planted"));
    std::vector<wxString> names;
    EXPECT_FALSE(ListFolder(Program("info/LINKED"), names));
    EXPECT_FALSE(fs::exists(Outside("HTML")));
    EXPECT_EQ(ReadAllBytes(Outside("secret")), "root only");

    // A replace over a link replaces the link, never what it points to.
    ASSERT_TRUE(ReplaceFileBytes(Program("info/DOM/error.txt"), "replaced"));
    EXPECT_FALSE(fs::is_symlink(Program("info/DOM/error.txt")));
    EXPECT_EQ(ReadAllBytes(Program("info/DOM/error.txt")), "replaced");
    EXPECT_EQ(ReadAllBytes(Outside("secret")), "root only");
    // So does a replace over a second name: the file kept elsewhere keeps its bytes and its mode.
    ASSERT_EQ(::chmod(Outside("secret").c_str(), 0600), 0);
    ASSERT_TRUE(ReplaceFileBytes(Program("info/DOM/hardlink.txt"), "replaced"));
    EXPECT_EQ(ReadAllBytes(Program("info/DOM/hardlink.txt")), "replaced");
    EXPECT_EQ(ReadAllBytes(Outside("secret")), "root only");
    EXPECT_EQ(ModeOf(Outside("secret")), "600");
    EXPECT_EQ(fs::hard_link_count(Outside("secret")), 1u);
    // Removing a link removes the link.
    fs::create_symlink(Outside("secret"), Program("info/DOM/remove-me"));
    ASSERT_TRUE(RemoveFile(Program("info/DOM/remove-me")));
    EXPECT_FALSE(fs::is_symlink(Program("info/DOM/remove-me")));
    EXPECT_TRUE(fs::exists(Outside("secret")));
}

TEST_F(FolderWalkTest, WhatIsMadeHasTheDataModesWhateverTheUmask)
{
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)})
    {
        SCOPED_TRACE(mask);
        const mode_t old = ::umask(mask);
        const std::string folder = Program("TempData-" + std::to_string(mask));
        ASSERT_TRUE(MakeDataFolder(folder));
        ASSERT_TRUE(AppendFileBytes(folder + "/error.txt", "one\n", true));
        ASSERT_TRUE(AppendFileBytes(folder + "/error.txt", "two\n", true));
        ASSERT_TRUE(ReplaceFileBytes(folder + "/settings", "s"));
        ASSERT_TRUE(WriteFileBytes(folder + "/report.csv", "r", FileCreation::CreateOrTruncate));
        ::umask(old);
        EXPECT_EQ(ModeOf(folder), "2770");
        EXPECT_EQ(ModeOf(folder + "/error.txt"), "660");
        EXPECT_EQ(ModeOf(folder + "/settings"), "660");
        EXPECT_EQ(ModeOf(folder + "/report.csv"), "660");
        EXPECT_EQ(ReadAllBytes(folder + "/error.txt"), "one\ntwo\n");
    }
}

TEST_F(FolderWalkTest, AFileMadeHereAndSwappedMeanwhileIsNotReadOrWrittenAgain)
{
    const std::string path = Program("info/DOM/report.csv");
    ASSERT_TRUE(WriteFileBytes(path, "", FileCreation::NewPrivate));
    ASSERT_TRUE(WriteFileBytes(path, "report", FileCreation::CreateOrTruncate));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "report");

    // A member puts another file (a hard link to one they could not read, say) in its place.
    WriteAllBytes(Program("info/DOM/other"), "other file");
    fs::rename(Program("info/DOM/other"), path);
    const FileResult read = ReadFileBytes(path, bytes);
    EXPECT_FALSE(read);
    EXPECT_NE(read.m_strError.utf8_string().find("report.csv\" is refused: it is no longer the file this program made there."),
              std::string::npos)
        << read.m_strError;
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(WriteFileBytes(path, "x", FileCreation::CreateOrTruncate));
    EXPECT_EQ(ReadAllBytes(path), "other file");
    PathInfo info;
    ASSERT_TRUE(StatPath(path, info));
    EXPECT_EQ(info.m_kind, PathKind::Other);

    // Removed and made again, it is the program's own once more.
    ASSERT_TRUE(RemoveFile(path));
    ASSERT_TRUE(WriteFileBytes(path, "again", FileCreation::NewPrivate));
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "again");
}

TEST_F(FolderWalkTest, AFileMadeBelowOneProgramFolderIsNoClaimOnTheSameNameBelowAnother)
{
    ASSERT_TRUE(WriteFileBytes(Program("info/DOM/report.csv"), "first", FileCreation::NewPrivate));

    // Another program folder (a later test's) holds a file of that name the program did not make.
    fs::create_directories(m_folder.Path("second/info/DOM"));
    const std::string path = m_folder.Path("second/info/DOM/report.csv");
    WriteAllBytes(path, "second");
    SetProgramFolder(m_folder.Path("second"));
    PathInfo info;
    ASSERT_TRUE(StatPath(path, info));
    EXPECT_EQ(info.m_kind, PathKind::RegularFile);
    std::string bytes;
    const FileResult read = ReadFileBytes(path, bytes);
    EXPECT_TRUE(read) << read.m_strError;
    EXPECT_EQ(bytes, "second");
}

TEST_F(FolderWalkTest, SettingsFilesTooLargeOrBinaryAreRefusedWithTheReason)
{
    const struct
    {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason; ///< nullptr: read
    } cases[] = {
        {"large", [](const std::string& p) {
             WriteAllBytes(p, "");
             ASSERT_EQ(::truncate(p.c_str(), 200LL * 1024 * 1024), 0); // sparse: no 200 MB on the disk
         },
         "large\" is damaged: it is larger than 4194304 bytes."},
        {"binary", [](const std::string& p) { WriteAllBytes(p, std::string("a\0\0\0b\0", 6)); },
         "binary\" is damaged: it holds a zero character, as binary files do."},
        {"text", [](const std::string& p) { WriteAllBytes(p, std::string("a\0\n\0b\0", 6)); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Program(std::string("info/DOM/") + c.name);
        c.make(path);
        const SettingsRead<CSettingsFile> read = ReadSettingsFile(path);
        if (!c.reason)
        {
            EXPECT_EQ(read.m_state, SettingsFileState::Ok);
            EXPECT_EQ(read.m_value.GetLineCount(), 2u);
            continue;
        }
        EXPECT_EQ(read.m_state, SettingsFileState::Damaged);
        EXPECT_EQ(read.m_value.GetLineCount(), 0u);
        EXPECT_NE(read.m_strReason.utf8_string().find(c.reason), std::string::npos) << read.m_strReason;
    }
    EXPECT_EQ(ReadSettingsFile(Program("info/DOM/none")).m_state, SettingsFileState::Missing);
    EXPECT_EQ(ReadSettingsFile(Program("info/NOFOLDER/none")).m_state, SettingsFileState::Missing);
}

TEST_F(FolderWalkTest, AFileTheUserChoseOutsideTheProgramFolderIsWrittenAsNamed)
{
    // A report saved through a link the user made in their own folder goes where the link points.
    fs::create_symlink(Outside("target.csv"), Outside("link.csv"));
    ASSERT_TRUE(WriteFileBytes(Outside("link.csv"), "saved", FileCreation::CreateOrTruncate));
    EXPECT_EQ(ReadAllBytes(Outside("target.csv")), "saved");
}
