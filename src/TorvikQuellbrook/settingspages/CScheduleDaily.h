#pragma once
#include "TorvikQuellbrook/settingspages/CRecurrenceDialog.h"

// Control ids of the daily recurrence dialog.
constexpr int IDC_DAILY_HOUR = 1090;
constexpr int IDC_DAILY_MINUTE = 1091;
constexpr int IDC_DAILY_HINT = 1402;

/// "Schedule Daily": the start date and time of a daily recurrence; OK takes them unchecked.
class CScheduleDaily : public CRecurrenceDialog
{
public:
    explicit CScheduleDaily(wxWindow* pParent = nullptr);
};
