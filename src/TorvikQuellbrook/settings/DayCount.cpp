/*
 * Checks that text is all digits, then converts it.
 */
#include "TorvikQuellbrook/settings/DayCount.h"

bool ReadDayCount(const wxString& strText, unsigned long& nDays)
{
    if (strText.empty())
        return false;
    for (const wxUniChar c : strText)
        if (c < '0' || c > '9')
            return false;
    unsigned long nValue = 0;
    // A number too large for unsigned long fails the conversion.
    if (!strText.ToCULong(&nValue) || nValue == 0)
        return false;
    nDays = nValue;
    return true;
}
