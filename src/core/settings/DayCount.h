#pragma once
#include <wx/string.h>

/// Whether a stored number is one or more decimal digits (no blank, sign or other character, so a
/// damaged value is not read as its leading part) of a value no greater than nMax. nValue
/// receives the value when it is.
bool ReadDecimalNumber(const wxString& strText, unsigned long nMax, unsigned long& nValue);

/// Whether a day count typed on a settings page can be stored: one or more decimal digits (no
/// blank, sign or other text) of a value above 0. A count that reads as 0 would select every
/// account the moment an alert runs. nDays receives the value when it can.
bool ReadDayCount(const wxString& strText, unsigned long& nDays);
