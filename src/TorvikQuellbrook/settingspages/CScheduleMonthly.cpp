/*
 * Lets the user pick the days and months of a monthly recurrence. The day boxes are converted to
 * and from m_strDays, while the months come from a nested CSelectMonths dialog as a text with
 * three month-length flags. InitChoice fills the controls from the members, and AcceptChoice
 * rebuilds the day text and has days and months checked together.
 */
#include "TorvikQuellbrook/settingspages/CScheduleMonthly.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "TorvikQuellbrook/settingspages/CSelectMonths.h"
#include "core/settings/ScheduleEntry.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

CScheduleMonthly::CScheduleMonthly(wxWindow* pParent)
    : CRecurrenceDialog(pParent, "Schedule Monthly", IDC_MONTHLY_HOUR, IDC_MONTHLY_MINUTE, IDC_MONTHLY_HINT,
                        "Please select start date, time and date(s) when the report will be sent.")
{
    auto* pGroup = new wxStaticBoxSizer(wxVERTICAL, this, " Date");
    auto* pGrid = new wxGridSizer(10, wxSize(4, 4));
    for (size_t i = 0; i < m_days.size(); ++i)
    {
        // Index i stands for day i + 1, so m_days[0] is day 1 with id 1103 and m_days[30] is day
        // 31 with id 1133.
        m_days[i] = new wxCheckBox(pGroup->GetStaticBox(), IDC_MONTHLY_DAY_1 + static_cast<int>(i),
                                   wxString::Format("%zu", i + 1));
        pGrid->Add(m_days[i]);
    }
    pGroup->Add(pGrid, 0, wxALL, 4);
    auto* pMonths = new wxButton(this, IDC_MONTHLY_SELECT_MONTHS, "Select Months");
    auto* pChoice = new wxBoxSizer(wxVERTICAL);
    pChoice->Add(pGroup, 0, wxEXPAND);
    pChoice->Add(pMonths, 0, wxTOP, 8);
    LayOut("Start Date :", pChoice);
    Bind(wxEVT_BUTTON, &CScheduleMonthly::OnSelectMonths, this, IDC_MONTHLY_SELECT_MONTHS);
}

void CScheduleMonthly::InitChoice()
{
    if (!m_bModify)
    {
        m_strMonths = EVERY_MONTH_TEXT;
        return;
    }
    // The text "1,15" ticks m_days[0] and m_days[14]. It is then cleared, as AcceptChoice rebuilds
    // it from the boxes, so callers must not read it after a Cancel.
    const MonthDayTicks ticks = MonthDaysFromText(m_strDays);
    for (size_t i = 0; i < ticks.size(); ++i)
        m_days[i]->SetValue(ticks[i]);
    m_strDays.clear();
    const MonthLengths lengths = LengthsOfMonthText(m_strMonths);
    m_b31 = lengths.m_b31;
    m_b30 = lengths.m_b30;
    m_bFebruary = lengths.m_bFebruary;
}

bool CScheduleMonthly::AcceptChoice()
{
    MonthDayTicks ticks{};
    for (size_t i = 0; i < ticks.size(); ++i)
        ticks[i] = m_days[i]->GetValue();
    m_strDays = MonthDaysText(ticks);
    MonthLengths lengths;
    lengths.m_b31 = m_b31;
    lengths.m_b30 = m_b30;
    lengths.m_bFebruary = m_bFebruary;
    const wxString strMessage = CheckMonthDays(ticks, m_strMonths, lengths);
    if (strMessage.empty())
        return true;
    TqbMessageBox(strMessage, wxOK, this);
    // From now on the month selection opens with the months chosen so far, and its Cancel keeps them.
    if (strMessage != SELECT_DATE_TEXT)
        m_bModify = true;
    return false;
}

void CScheduleMonthly::OnSelectMonths(wxCommandEvent&)
{
    CSelectMonths months(this);
    if (m_bModify)
    {
        months.m_strMonths = m_strMonths;
        months.m_bModify = true;
    }
    if (months.ShowModal() == wxID_OK)
    {
        // The text and the three flags are copied together because AcceptChoice hands them to
        // CheckMonthDays as one description of the months.
        m_strMonths = months.m_strMonths;
        m_b31 = months.m_b31;
        m_b30 = months.m_b30;
        m_bFebruary = months.m_bFebruary;
    }
    else if (!m_bModify)
        m_strMonths = EVERY_MONTH_TEXT;
}
