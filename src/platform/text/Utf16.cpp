/*
 * Converts text between whole code points and UTF-16, held as code units or as little-endian
 * bytes. Both encoders run the same EachUnit walk and differ only in the sink that takes each
 * unit, so they split characters alike. Decoding bytes first assembles units, then joins the pairs
 * in FromUtf16. Utf16LEDamage is a separate check: FromUtf16LE itself drops an odd byte and keeps
 * a lone surrogate without reporting either.
 */
#include "platform/text/Utf16.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

template <typename Sink>
void EachUnit(const wchar_t* chars, size_t nLength, Sink sink)
{
    for (size_t i = 0; i < nLength; ++i)
    {
        char32_t c = static_cast<char32_t>(chars[i]);
        // Past the last code point the split below would overflow the surrogate ranges, so such a
        // value becomes one replacement unit.
        if (c > 0x10FFFF)
            c = kReplacement;
        if (c >= 0x10000)
        {
            // U+1F600 leaves 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200,
            // give 0xDE00.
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
    // Read in place: a copy of a whole report's text costs more than the conversion.
    EachUnit(text.wx_str(), text.length(), [&units](char16_t u) { units.push_back(u); });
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
    AppendUtf16LE(bytes, text.wx_str(), text.length());
    return bytes;
}

void AppendUtf16LE(std::string& bytes, const wchar_t* chars, size_t count)
{
    // Sized exactly first: a surrogate pair is two units.
    size_t nUnits = count;
    // The subtraction is unsigned, so a character below 0x10000 wraps to a huge value and adds
    // nothing. One above 0x10FFFF adds nothing either, matching the single replacement unit
    // EachUnit sends for it. The count must agree with EachUnit exactly, as the sink writes
    // through a bare pointer.
    for (size_t i = 0; i < count; ++i)
        nUnits += static_cast<char32_t>(chars[i]) - 0x10000 < 0x100000 ? 1 : 0;
    size_t n = bytes.size();
    bytes.resize(n + nUnits * 2);
    char* const out = &bytes[0];
    EachUnit(chars, count, [out, &n](char16_t u) {
        out[n++] = static_cast<char>(u & 0xFF);
        out[n++] = static_cast<char>(u >> 8);
    });
}

wxString FromUtf16LE(const char* bytes, size_t count)
{
    std::u16string units;
    units.reserve(count / 2);
    for (size_t i = 0; i + 1 < count; i += 2)
    {
        // Through unsigned char, since a signed byte such as 0xE9 would extend its sign over the
        // other half of the unit.
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return FromUtf16(units);
}

wxString Utf16LEDamage(const char* bytes, size_t count)
{
    if (count % 2 != 0)
        return "it has an odd number of bytes, so it ends inside a character";
    const auto unitAt = [bytes](size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    const size_t nUnits = count / 2;
    for (size_t i = 0; i < nUnits; ++i)
    {
        const char32_t u = unitAt(i);
        // Pairs are stepped over first, so a surrogate reaching the next test has no partner.
        if (IsHighSurrogate(u) && i + 1 < nUnits && IsLowSurrogate(unitAt(i + 1)))
            ++i;
        else if (IsHighSurrogate(u) || IsLowSurrogate(u))
            return wxString::Format("it holds half of a surrogate pair (U+%04X) at character %zu", static_cast<unsigned>(u),
                                    i + 1);
    }
    return wxString();
}
