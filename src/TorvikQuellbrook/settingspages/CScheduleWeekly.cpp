/*
 * Lets the user tick the week days of a weekly recurrence. InitChoice turns the week-day text into
 * ticks in modify mode, and AcceptChoice turns the ticks back into text and refuses them with a
 * message if the check fails.
 */
#include "TorvikQuellbrook/settingspages/CScheduleWeekly.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "core/settings/ScheduleEntry.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
const char* const DAY_NAMES[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

int DayId(size_t nDay)
{
    // Sunday is last in the arrays but has the id before Monday's: index 5 gives 1100, while index
    // 6 gives 1094 rather than 1101.
    return nDay == 6 ? IDC_WEEKLY_SUNDAY : IDC_WEEKLY_MONDAY + static_cast<int>(nDay);
}
}

CScheduleWeekly::CScheduleWeekly(wxWindow* pParent)
    : CRecurrenceDialog(pParent, "Schedule Weekly", IDC_WEEKLY_HOUR, IDC_WEEKLY_MINUTE, IDC_WEEKLY_HINT,
                        "Please select start date, time and week day(s) when the report will be sent.")
{
    auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Select Day(s)");
    for (size_t i = 0; i < m_days.size(); ++i)
    {
        m_days[i] = new wxCheckBox(pGroup->GetStaticBox(), DayId(i), DAY_NAMES[i]);
        pGroup->Add(m_days[i], 0, wxALL, 4);
    }
    LayOut("Start Date :", pGroup);
}

void CScheduleWeekly::InitChoice()
{
    if (!m_bModify)
        return;
    // The text "Mon,Wed" ticks m_days[0] and m_days[2]. The member stays empty until AcceptChoice
    // writes it again.
    const WeekDayTicks ticks = WeekDaysFromText(m_strWeekDays);
    for (size_t i = 0; i < ticks.size(); ++i)
        m_days[i]->SetValue(ticks[i]);
    m_strWeekDays.clear();
}

bool CScheduleWeekly::AcceptChoice()
{
    WeekDayTicks ticks{};
    for (size_t i = 0; i < ticks.size(); ++i)
        ticks[i] = m_days[i]->GetValue();
    m_strWeekDays = WeekDaysText(ticks);
    const wxString strMessage = CheckWeekDays(ticks);
    if (strMessage.empty())
        return true;
    TqbMessageBox(strMessage, wxOK, this);
    return false;
}
