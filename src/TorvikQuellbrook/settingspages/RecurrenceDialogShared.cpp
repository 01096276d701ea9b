/*
 * Helpers that convert between schedule texts and the wx controls for start time and start date.
 * The time lists are filled first and then selected by text, and the two date functions are
 * inverses for valid dates.
 */
#include "TorvikQuellbrook/settingspages/RecurrenceDialogShared.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/settings/ScheduleEntry.h"

void FillTimeChoices(wxChoice& hour, wxChoice& minute)
{
    // Zero padding makes the entries match two-digit time texts, and the index equals the value:
    // "07" is entry 7.
    for (int i = 0; i < 24; ++i)
        hour.Append(wxString::Format("%02d", i));
    for (int i = 0; i < 60; ++i)
        minute.Append(wxString::Format("%02d", i));
}

void SelectTime(wxChoice& hour, wxChoice& minute, const wxString& strHour, const wxString& strMinute)
{
    // A hand-edited file may hold anything; an unknown time reads as "00" rather than as nothing.
    if (!hour.SetStringSelection(strHour))
        hour.SetSelection(0);
    if (!minute.SetStringSelection(strMinute))
        minute.SetSelection(0);
}

bool SetStartDate(wxDatePickerCtrl& picker, const wxString& strDate)
{
    int nMonth = 0, nDay = 0, nYear = 0;
    if (!ParseScheduleDate(strDate, nMonth, nDay, nYear))
        return false;
    // wxDateTime counts months from 0, so "03/15/2024" passes 2 for March; StartDateText adds the
    // 1 back.
    picker.SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(nDay), static_cast<wxDateTime::Month>(nMonth - 1),
                               nYear));
    return true;
}

wxString StartDateText(const wxDateTime& date)
{
    // An invalid date gives an empty text, as its parts cannot be read.
    if (!date.IsValid())
        return wxString();
    return ScheduleDateText(date.GetMonth() + 1, date.GetDay(), date.GetYear());
}

wxSizer* MakeStartTimeRow(wxWindow* pParent, wxChoice* pHour, wxChoice* pMinute)
{
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    pRow->Add(new wxStaticText(pParent, wxID_ANY, "Start Time :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    pRow->Add(pHour, 0, wxALIGN_CENTER_VERTICAL);
    pRow->Add(new wxStaticText(pParent, wxID_ANY, "Hrs."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    pRow->Add(pMinute, 0, wxALIGN_CENTER_VERTICAL);
    pRow->Add(new wxStaticText(pParent, wxID_ANY, "Mins."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    return pRow;
}
