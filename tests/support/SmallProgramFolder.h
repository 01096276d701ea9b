#pragma once
#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

/// A folder (a program folder, or one below it) on a file system of its own, small enough to fill,
/// for the life of the object; what the folder held is copied onto it.
class SmallProgramFolder
{
public:
    SmallProgramFolder(const std::string& path, const char* size) : m_path(path)
    {
        const std::string seed = path + ".seed";
        std::filesystem::rename(path, seed);
        std::filesystem::create_directory(path);
        m_nError = ::mount("tmpfs", path.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0 ? 0 : errno;
        if (m_nError == 0)
            std::filesystem::copy(seed, path, std::filesystem::copy_options::recursive);
        else
            std::filesystem::remove(path);
        if (m_nError != 0)
            std::filesystem::rename(seed, path);
    }
    ~SmallProgramFolder()
    {
        if (m_nError == 0)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallProgramFolder(const SmallProgramFolder&) = delete;
    SmallProgramFolder& operator=(const SmallProgramFolder&) = delete;
    int Error() const { return m_nError; }

    /// Writes a file until the file system has no page left.
    void Fill()
    {
        const int fd = ::open((m_path + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        for (size_t size : {block.size(), size_t{1}})
            while (::write(fd, block.data(), size) > 0)
            {
            }
        ::close(fd);
    }
    void Free() { std::filesystem::remove(m_path + "/filler"); }

private:
    std::string m_path;
    int m_nError = 0;
};

