#include "TorvikQuellbrook/shell/CSortableStringArray.h"

#include <algorithm>
#include <numeric>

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

int CompareUtf16(const wxString& a, const wxString& b)
{
    const wxStringCharType* pa = a.wx_str();
    const wxStringCharType* pb = b.wx_str();
    const size_t na = a.length(), nb = b.length();
    const size_t n = std::min(na, nb);
    for (size_t i = 0; i < n; ++i)
    {
        if (pa[i] == pb[i])
            continue;
        return Utf16Rank(static_cast<wxUniChar::value_type>(pa[i])) <
                       Utf16Rank(static_cast<wxUniChar::value_type>(pb[i]))
                   ? -1
                   : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

wxString CaseBlindKey(const wxString& strText) { return strText.Upper(); }

std::vector<size_t> CaseBlindOrder(const std::vector<wxString>& texts, bool bAscending)
{
    std::vector<wxString> keys;
    keys.reserve(texts.size());
    for (const wxString& text : texts)
        keys.push_back(CaseBlindKey(text));
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int n = CompareUtf16(keys[a], keys[b]);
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
