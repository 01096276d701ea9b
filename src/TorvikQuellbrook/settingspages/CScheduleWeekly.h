#pragma once
#include <array>

#include "TorvikQuellbrook/settingspages/CRecurrenceDialog.h"

class wxCheckBox;

// Control ids of the weekly recurrence dialog.
constexpr int IDC_WEEKLY_HOUR = 1092;
constexpr int IDC_WEEKLY_MINUTE = 1093;
constexpr int IDC_WEEKLY_HINT = 1403;
constexpr int IDC_WEEKLY_MONDAY = 1095; ///< Tuesday to Saturday follow up to 1100
constexpr int IDC_WEEKLY_SUNDAY = 1094;

/// "Schedule Weekly": a weekly recurrence's start and its week days. In modify mode the caller also
/// sets the week-day text ("Mon,Wed"); after wxID_OK it holds the ticked days, Monday first.
class CScheduleWeekly : public CRecurrenceDialog
{
public:
    explicit CScheduleWeekly(wxWindow* pParent = nullptr);

    wxString m_strWeekDays;

private:
    void InitChoice() override;
    bool AcceptChoice() override;

    /// Monday first, Sunday last.
    std::array<wxCheckBox*, 7> m_days{};
};
