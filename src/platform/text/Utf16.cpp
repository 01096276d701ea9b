#include "platform/text/Utf16.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

template <typename Sink>
void EachUnit(const wxString& text, Sink sink)
{
    // Read in place: a copy of a whole report's text costs more than the conversion.
    const wchar_t* const chars = text.wx_str();
    const size_t nLength = text.length();
    for (size_t i = 0; i < nLength; ++i)
    {
        char32_t c = static_cast<char32_t>(chars[i]);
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
    // Sized for one unit a character; only characters beyond the first plane need it to grow.
    std::string bytes(text.length() * 2, '\0');
    size_t n = 0;
    EachUnit(text, [&bytes, &n](char16_t u) {
        if (n + 2 > bytes.size())
            bytes.resize(bytes.size() * 2 + 2);
        bytes[n++] = static_cast<char>(u & 0xFF);
        bytes[n++] = static_cast<char>(u >> 8);
    });
    bytes.resize(n);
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
