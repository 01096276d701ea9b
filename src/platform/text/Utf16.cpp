#include "platform/text/Utf16.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

template <typename Sink>
void EachUnit(const wxString& text, Sink sink)
{
    for (const wchar_t w : text.ToStdWstring())
    {
        char32_t c = static_cast<char32_t>(w);
        if (c > 0x10FFFF)
            c = kReplacement;
        if (c >= 0x10000)
        {
            c -= 0x10000;
            sink(static_cast<char16_t>(0xD800 + (c >> 10)));
            sink(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
        else
        {
            sink(static_cast<char16_t>(c));
        }
    }
}
}

std::u16string ToUtf16(const wxString& text)
{
    std::u16string units;
    units.reserve(text.length());
    EachUnit(text, [&units](char16_t u) { units.push_back(u); });
    return units;
}

wxString FromUtf16(const char16_t* units, size_t count)
{
    static_assert(sizeof(wchar_t) == 4, "wxString is expected to hold whole code points");
    std::wstring chars;
    chars.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const char32_t u = units[i];
        if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(units[i + 1]))
        {
            const char32_t low = units[++i];
            chars.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        }
        else
        {
            chars.push_back(static_cast<wchar_t>(u));
        }
    }
    return wxString(chars);
}

std::string ToUtf16LE(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length() * 2);
    EachUnit(text, [&bytes](char16_t u) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    });
    return bytes;
}

wxString FromUtf16LE(const char* bytes, size_t count)
{
    std::u16string units;
    units.reserve(count / 2);
    for (size_t i = 0; i + 1 < count; i += 2)
    {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return FromUtf16(units);
}
