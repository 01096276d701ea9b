#pragma once
#include <wx/string.h>

/// Whether a day count typed on a settings page can be stored: one or more decimal digits (no
/// blank, sign or other text) of a value above 0. A count that reads as 0 would select every
/// account the moment an alert runs. nDays receives the value when it can.
bool ReadDayCount(const wxString& strText, unsigned long& nDays);
