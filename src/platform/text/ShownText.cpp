#include "platform/text/ShownText.h"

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
}

wxString ShownText(const wxString& strText)
{
    wxString strShown;
    strShown.reserve(strText.length());
    for (const wxUniChar ch : strText)
    {
        const unsigned long c = ch.GetValue();
        if (IsByteControl(c))
            strShown += wxString::Format("\\x%02lx", c);
        else if (IsWideControl(c))
            strShown += wxString::Format("<U+%04lX>", c);
        else
            strShown += ch;
    }
    return strShown;
}
