#pragma once
#include <wx/datetime.h>
#include <wx/string.h>

class wxChoice;
class wxDatePickerCtrl;
class wxSizer;
class wxWindow;

// What the daily, weekly and monthly recurrence dialogs share: the start time lists, the start
// date picker and their layout.

constexpr int IDC_RECURRENCE_START_DATE = 1204;

/// The hour list "00" to "23" and the minute list "00" to "59".
void FillTimeChoices(wxChoice& hour, wxChoice& minute);

/// Selects the given texts; a text that is not in a list selects its "00".
void SelectTime(wxChoice& hour, wxChoice& minute, const wxString& strHour, const wxString& strMinute);

/// Sets the picker to a start date text "MM/DD/YYYY" at midnight; a text that names no day leaves
/// the picker as it is and gives false.
bool SetStartDate(wxDatePickerCtrl& picker, const wxString& strDate);

/// The start date text "MM/DD/YYYY" of a date.
wxString StartDateText(const wxDateTime& date);

/// The "Start Time :" row with the two lists and their units.
wxSizer* MakeStartTimeRow(wxWindow* pParent, wxChoice* pHour, wxChoice* pMinute);
