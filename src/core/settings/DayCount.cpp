/*
 * Reads text made of digits only into an unsigned long; ReadDayCount adds the refusal of zero. On
 * failure the caller's variable keeps its old value.
 */
#include "core/settings/DayCount.h"

#include <climits>

bool ReadDecimalNumber(const wxString& strText, unsigned long nMax, unsigned long& nValue)
{
    if (strText.empty())
        return false;
    // ToCULong alone would accept a leading blank or sign.
    for (const wxUniChar c : strText)
        if (c < '0' || c > '9')
            return false;
    unsigned long nRead = 0;
    if (!strText.ToCULong(&nRead) || nRead > nMax)
        return false;
    nValue = nRead;
    return true;
}

bool ReadDayCount(const wxString& strText, unsigned long& nDays)
{
    unsigned long nValue = 0;
    if (!ReadDecimalNumber(strText, ULONG_MAX, nValue) || nValue == 0)
        return false;
    nDays = nValue;
    return true;
}
