#include "platform/text/ShownText.h"

#include <algorithm>
#include <limits>

#include "platform/text/JoinTexts.h"

namespace
{
bool IsBidiControl(unsigned long c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

/// Written "\xNN": every C0 control but tab, and DEL.
bool IsByteControl(unsigned long c)
{
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

/// Written "<U+NNNN>": the C1 controls, the line and paragraph separators, the direction marks.
bool IsWideControl(unsigned long c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || IsBidiControl(c);
}

/// The text shown, at most nLimit characters of it; nShownFrom is how many of the text's
/// characters went in.
wxString ShownUpTo(const wxString& strText, size_t nLimit, size_t& nShownFrom)
{
    wxString strShown;
    strShown.reserve(std::min(strText.length(), nLimit));
    nShownFrom = 0;
    for (const wxUniChar ch : strText)
    {
        const unsigned long c = ch.GetValue();
        const bool bByte = IsByteControl(c);
        const bool bWide = !bByte && IsWideControl(c);
        const size_t nWidth = bByte ? 4 : bWide ? 8 : 1; // "\xNN", "<U+NNNN>"
        if (strShown.length() + nWidth > nLimit)
            break;
        if (bByte)
            strShown += wxString::Format("\\x%02lx", c);
        else if (bWide)
            strShown += wxString::Format("<U+%04lX>", c);
        else
            strShown += ch;
        ++nShownFrom;
    }
    return strShown;
}
}

wxString ShownText(const wxString& strText)
{
    size_t nShownFrom = 0;
    return ShownUpTo(strText, std::numeric_limits<size_t>::max(), nShownFrom);
}

wxString ShownLine(const wxString& strText)
{
    size_t nShownFrom = 0;
    wxString strShown = ShownUpTo(strText, kShownLineLimit, nShownFrom);
    if (nShownFrom == strText.length())
        return strShown;
    // Room for the note at its longest, so that the whole line keeps to the bound and a line cut
    // once (by a program whose words another passes on) is not cut again.
    const wxString strNoteEnd = " characters cut)";
    const size_t nRoom = wxString(" ... (").length() + wxString::Format("%zu", strText.length()).length() +
                         strNoteEnd.length();
    strShown = ShownUpTo(strText, kShownLineLimit - nRoom, nShownFrom);
    return strShown + wxString::Format(" ... (%zu", strText.length() - nShownFrom) + strNoteEnd;
}

wxString JoinShownTexts(const std::vector<wxString>& texts, const wxString& strSeparator)
{
    std::vector<wxString> shown;
    shown.reserve(texts.size());
    for (const wxString& strText : texts)
        shown.push_back(ShownText(strText));
    return JoinTexts(shown, strSeparator);
}
