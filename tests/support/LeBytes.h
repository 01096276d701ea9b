#pragma once
#include <string>
#include <string_view>

// UTF-16LE bytes of a literal, as the settings and report files hold them, written out here so
// that expected files never come from the code under test.

inline std::string LeBytes(std::u16string_view units)
{
    std::string bytes;
    for (const char16_t unit : units)
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

/// The same for an ASCII text.
inline std::string LeBytes(std::string_view ascii)
{
    std::string bytes;
    for (const char c : ascii)
    {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}
