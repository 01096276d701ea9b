#pragma once
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

/// A fresh folder under the test temporary folder, removed with everything in it at the end.
class TempFolder
{
public:
    /// In the test temporary folder, or in base when one is given.
    explicit TempFolder(const std::string& base = ::testing::TempDir())
    {
        std::string pattern = base + (!base.empty() && base.back() == '/' ? "" : "/") + "tqb-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            m_path = buf.data();
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsMade() const { return !m_path.empty(); }
    /// A path inside the folder.
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    /// The names in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

inline std::string ReadAllBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAllBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A folder that is there and holds nothing, as a clean-up leaves one it keeps.
inline bool IsEmptyFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error) && std::filesystem::is_empty(path, error);
}

/// Bytes as lower-case hex pairs separated by blanks, so a failure shows where two files differ.
inline std::string Hex(const std::string& bytes)
{
    std::string out;
    char pair[4];
    for (unsigned char c : bytes)
    {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02x" : " %02x", c);
        out += pair;
    }
    return out;
}
