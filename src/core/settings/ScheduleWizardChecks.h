#pragma once
#include <wx/string.h>

#include "core/settings/AccountType.h"
#include "core/settings/ReportPeriod.h"
#include "core/settings/ScheduleFile.h"
#include "core/settings/ScheduledReportTable.h"

// What the schedule wizard's pages decide: the choice lists and their stored values, the checks
// of each page in their order, and Finish, which writes the schedule file. The pages read their
// controls into these and show the message they return.

inline const wxString SCHEDULE_WIZARD_TITLE = "Schedule Report";

inline const wxString REPORT_FAMILY_ITEMS[] = {"General Report", "Software Activity Report"};

inline const wxString MSG_ENTER_NO_OF_DAYS = "Please enter no. of days.";
inline const wxString MSG_SCHEDULE_DAYS_TOO_MANY = "Please enter day less than 100000";
inline const wxString MSG_SELECT_REPORT = "Please select report you want to schedule.";
inline const wxString MSG_NAME_CHARACTERS =
    "Schedule name can not contain any of the following Characters :\n  .\\/:*?<>|\"`";
inline const wxString MSG_ENTER_SCHEDULE_NAME = "Please enter schedule name.";
inline const wxString MSG_ADD_ONE_SCHEDULE = "Please add at least one schedule.";
inline const wxString MSG_SELECT_ONE_FORMAT = "Please select at least one report format.";
inline const wxString MSG_ENTER_RECEIVER = "Please enter receiver";
inline const wxString MSG_SCHEDULE_EXISTS = "An account with this name already exists. Please enter different name.";
inline const wxString MSG_SCHEDULE_NAME_TOO_LONG = "Schedule name can not exeed 100 characters.";
inline const wxString MSG_SCHEDULE_CREATED = "Schedule created successfully.";

// The report selection page's period lists (ReportPeriod.h) as a schedule stores their choice:
// Inactive "1", "7", "15", "30", "Custom N"; RealLastLogon as Inactive and "All"; Action the fixed
// period's text, "Custom N".

/// The stored value of a period list's choice; strCustomDays is used for "Custom".
wxString PeriodValue(PeriodList list, int nIndex, const wxString& strCustomDays);

/// The list index of a stored value, -1 when the value is none of the list's; a custom value
/// ("Custom 12") gives its day count in strCustomDays.
int PeriodIndex(PeriodList list, const wxString& strValue, wxString& strCustomDays);

/// A custom day count: empty gives MSG_ENTER_NO_OF_DAYS, above 99999 MSG_SCHEDULE_DAYS_TOO_MANY; an
/// accepted one gives an empty text.
wxString CheckScheduleDays(const wxString& strDays);

/// The report selection page's controls as read on Next.
struct ReportSelection
{
    int m_nFamily = 0; ///< 0 account reports, 1 action reports

    bool m_bInactive = false;
    int m_nInactivePeriod = 1;
    wxString m_strInactiveDays;
    wxString m_strInactiveAccountType;
    bool m_bNeverLoggedOn = false;
    wxString m_strNeverLoggedOnAccountType;
    bool m_bRealLastLogon = false;
    int m_nRealLastLogonPeriod = 1;
    wxString m_strRealLastLogonDays;
    wxString m_strRealLastLogonAccountType;
    wxString m_strOUText;

    int m_nActionPeriod = 0;
    wxString m_strActionDays;
    bool m_bAllAction = false;
    wxString m_strAllActionAccountType;
    bool m_bSetPassword = false;
    bool m_bDisabled = false;
    wxString m_strDisabledAccountType;
    bool m_bMoved = false;
    wxString m_strMovedAccountType;
    bool m_bDeleted = false;
    wxString m_strDeletedAccountType;

    bool m_bDontSendBlank = false;
};

/// The page's checks in their order; the first failure's message, or an empty text.
wxString CheckReportSelection(const ReportSelection& selection);

/// Stores an accepted selection: the family, its reports and parameters and the blank-report
/// choice, the unit text for account reports. The other family's values are left as they were.
void StoreReportSelection(const ReportSelection& selection, ScheduleSettings& schedule);

/// The recurrence page's checks. Trims the name and the description, and makes an empty
/// description "-"; the first failure's message, or an empty text.
wxString CheckScheduleDetails(wxString& strName, wxString& strDescription, size_t nRecurrences, bool bCSV, bool bPDF,
                              bool bHTML);

/// Finish: checks the recipients (trimmed, "," made ";"), a new schedule's name against the
/// domain's schedules in any letter case, and the name's length, in that order; then writes the
/// schedule file with that subject (as typed) and those recipients. An empty text when written,
/// and schedule then holds the subject and the recipients; otherwise what to tell the user, with
/// schedule and the files untouched.
wxString FinishSchedule(const wxString& strDomainFolder, bool bModify, const wxString& strSubject,
                        const wxString& strRecipients, ScheduleSettings& schedule);

/// The caption of a wizard page preset to a report (page 0, 1 or 2); "Schedule Report" when the
/// index names no report.
wxString PresetPageTitle(int nReportIndex, int nPage);

/// The report selection page's subtitle: the preset report's sentence, or the plain request
/// when there is no preset (nReportIndex -1) or the index does not belong to the family.
wxString ReportSelectionSubtitle(int nFamily, int nReportIndex);
