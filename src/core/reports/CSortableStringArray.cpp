#include "core/reports/CSortableStringArray.h"

#include <algorithm>
#include <numeric>

#include <wx/wxcrt.h>

namespace
{
// wxString holds code points; in UTF-16 a character above U+FFFF is a surrogate pair (U+D800 to
// U+DFFF), which sorts before U+E000..U+FFFF. Lifting that range above every code point gives the
// UTF-16 order from code points.
inline unsigned long Utf16Rank(wxUniChar::value_type c)
{
    return (c >= 0xE000 && c <= 0xFFFF) ? c + 0x110000UL : c;
}
}

int CompareUtf16(std::wstring_view a, std::wstring_view b)
{
    const size_t n = std::min(a.size(), b.size());
    const auto [pa, pb] = std::mismatch(a.data(), a.data() + n, b.data());
    if (pa != a.data() + n)
        return Utf16Rank(static_cast<wxUniChar::value_type>(*pa)) < Utf16Rank(static_cast<wxUniChar::value_type>(*pb))
                   ? -1
                   : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::wstring CaseBlindKey(const wxString& strText)
{
    // The same as Upper(), with the letters of ASCII done inline: sorting 100 000 rows makes as
    // many keys.
    std::wstring strKey(strText.wx_str(), strText.length());
    for (wchar_t& c : strKey)
    {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - (L'a' - L'A'));
        else if (c >= 0x80)
            c = static_cast<wchar_t>(wxToupper(c));
    }
    return strKey;
}

std::vector<size_t> CaseBlindOrder(const std::vector<wxString>& texts, bool bAscending)
{
    std::vector<std::wstring> keys;
    keys.reserve(texts.size());
    for (const wxString& text : texts)
        keys.push_back(CaseBlindKey(text));
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int n = CompareUtf16(std::wstring_view(keys[a]), std::wstring_view(keys[b]));
        return bAscending ? n < 0 : n > 0;
    });
    return order;
}

void CSortableStringArray::Sort(bool bAscending)
{
    std::sort(begin(), end(), [bAscending](const wxString& a, const wxString& b) {
        const int n = CompareUtf16(a, b);
        return bAscending ? n < 0 : n > 0;
    });
}
