#pragma once
#include <array>

#include "TorvikQuellbrook/settingspages/CRecurrenceDialog.h"

class wxCheckBox;

// Control ids of the monthly recurrence dialog.
constexpr int IDC_MONTHLY_HOUR = 1101;
constexpr int IDC_MONTHLY_MINUTE = 1102;
constexpr int IDC_MONTHLY_HINT = 1404;
constexpr int IDC_MONTHLY_DAY_1 = 1103; ///< day n is 1102 + n, up to 1133
constexpr int IDC_MONTHLY_SELECT_MONTHS = 1205;

/// "Schedule Monthly": a monthly recurrence's start, its days of the month and, through "Select
/// Months", its months. In modify mode the caller also sets the day text ("1,15") and the month
/// text ("every" or "Jan,Mar"); after wxID_OK they hold the choice.
class CScheduleMonthly : public CRecurrenceDialog
{
public:
    explicit CScheduleMonthly(wxWindow* pParent = nullptr);

    wxString m_strDays;
    wxString m_strMonths = "every";
    bool m_b31 = false;       ///< a month of 31 days is chosen
    bool m_b30 = false;       ///< a month of 30 days is chosen
    bool m_bFebruary = false; ///< February is chosen

private:
    void InitChoice() override;
    bool AcceptChoice() override;
    void OnSelectMonths(wxCommandEvent& event);

    std::array<wxCheckBox*, 31> m_days{};
};
