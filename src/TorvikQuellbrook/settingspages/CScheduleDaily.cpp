/*
 * Builds the daily recurrence dialog from CRecurrenceDialog alone, giving LayOut no choice
 * controls beyond the start date and time.
 */
#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"

CScheduleDaily::CScheduleDaily(wxWindow* pParent)
    : CRecurrenceDialog(pParent, "Schedule Daily", IDC_DAILY_HOUR, IDC_DAILY_MINUTE, IDC_DAILY_HINT,
                        "Please select start date and time when the report will be sent.")
{
    LayOut("Start  Date :", nullptr);
}
