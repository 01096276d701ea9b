#pragma once
#include <vector>

#include <wx/string.h>

#include "core/settings/ScheduleFile.h"
#include "platform/files/SettingsRead.h"

// The schedule list page's in-memory view of a domain's schedules: one record per schedule file,
// the texts its detail fields show, and the checks its Remove and Modify make before they act.

inline const wxString GENERAL_REPORT_TYPE_TEXT = "General Report";
inline const wxString ACTIVITY_REPORT_TYPE_TEXT = "Software Activity Report";
/// Shown as the description of a schedule whose file cannot be read.
inline const wxString DAMAGED_SCHEDULE_TEXT = "The file of this schedule is damaged or cannot be read.";

/// One stored schedule as the page keeps and shows it. Built from the schedule as read or as the
/// wizard wrote it; never written back.
struct ScheduleAccountStruct
{
    wxString strScheduleName;
    wxString strDescription;
    wxString strOUText;        ///< "All", "N/A" or the unit names joined with ";"
    wxString strScheduleTimes; ///< a display line per entry, each ended by CR LF
    wxString strFormats;       ///< "CSV", "PDF", "HTML" chosen, joined with ","
    wxString strReports;       ///< the chosen titles joined with ","
    wxString strSubject;
    wxString strRecipients;
    wxString strRealLastLogonPeriod;
    wxString strInactiveDays;
    wxString strRealLastLogonAccountType;
    wxString strInactiveAccountType;
    wxString strNeverLoggedOnAccountType;
    wxString strAllActionAccountType;
    wxString strDisabledAccountType;
    wxString strMovedAccountType;
    wxString strDeletedAccountType;
    wxString strDontSendBlank; ///< "Yes" or "No"
    wxString strActionPeriod;
    wxString strReportType; ///< GENERAL_REPORT_TYPE_TEXT or ACTIVITY_REPORT_TYPE_TEXT

    /// The schedule as it was read or written, to tell later whether its file has changed.
    ScheduleSettings m_settings;
};

/// The record of a schedule.
ScheduleAccountStruct ScheduleRecordFrom(const ScheduleSettings& schedule);

/// Brings a record up to date after the schedule was modified. Parameters of reports no longer
/// chosen keep their earlier values; everything shown is replaced.
void UpdateScheduleRecord(ScheduleAccountStruct& record, const ScheduleSettings& schedule);

/// The record of a file that cannot be read as a schedule, listed under its file name.
ScheduleAccountStruct DamagedScheduleRecord(const wxString& strFileName);

/// A listed schedule file as it was read; one not read keeps DamagedScheduleRecord's record, as
/// only its name is known.
using ListedSchedule = SettingsRead<ScheduleAccountStruct>;

/// Every schedule file of a domain folder in listing order. A file whose first line is not its
/// name is damaged too: a change would be written to another file.
std::vector<ListedSchedule> LoadScheduleRecords(const wxString& strDomainFolder);

/// How a listed schedule's file stands now.
enum class ScheduleFileState
{
    Unchanged,
    Changed, ///< another schedule, readable now or no longer
    Gone
};

/// Compares the schedule's file with what the record was made from.
ScheduleFileState CheckScheduleFile(const wxString& strDomainFolder, const ListedSchedule& listed);

/// Deletes the schedule file named so in the domain's schedule folder; false with the reason,
/// which names the file, in strError.
[[nodiscard]] bool RemoveScheduleFile(const wxString& strDomainFolder, const wxString& strFileName, wxString& strError);

/// The report titles one per line.
wxString ShownReports(const wxString& strReports);
/// The recipients one per line, without an empty last line.
wxString ShownRecipients(const wxString& strRecipients);

/// The first entry that begins with the text, ignoring case; -1 when none does.
int FindEntryByPrefix(const std::vector<wxString>& entries, const wxString& strText);
