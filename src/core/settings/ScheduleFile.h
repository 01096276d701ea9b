#pragma once
#include <vector>

#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/SettingsRead.h"

// A scheduled report's file, "info/<domain>/ScheduleSetting/<schedule name>": the one writer and
// the one tokeniser of that file, used by the schedule wizard, the schedule list and the
// scheduler's runner. One value per line in a fixed order; an unchosen report is an empty line.

inline const wxString NEVER_LOGGED_ON_REPORT_TITLE = "Never Logged On Accounts Report";
inline const wxString REAL_LAST_LOGON_REPORT_TITLE = "Real Last Logon Details Report";
inline const wxString INACTIVE_REPORT_TITLE = "Inactive Accounts Report";
inline const wxString ALL_ACTION_REPORT_TITLE = "All Action Report";
inline const wxString SET_PASSWORD_REPORT_TITLE = "Set Password Report";
inline const wxString DISABLED_REPORT_TITLE = "Account Disabled Report";
inline const wxString MOVED_REPORT_TITLE = "Account Moved Report";
inline const wxString DELETED_REPORT_TITLE = "Account Deleted Report";

inline const wxString SCHEDULE_ALL_UNITS_TEXT = "All";
inline const wxString NO_UNITS_TEXT = "N/A";
inline const wxString SELECTED_UNITS_MARKER = "[SELECTED]";

inline const wxString SCHEDULE_FILE_ERROR_TEXT = "Schedule setting file creating error.";
/// Said after a schedule file's quoted path, before the reason.
inline const wxString NOT_A_SCHEDULE_TEXT = "is not a schedule file";

/// Which reports a schedule builds.
enum class ScheduleFamily
{
    Account = 0, ///< "General Report"
    Action = 1   ///< "Software Activity Report"
};

/// One report of a schedule: whether it was chosen and its parameters.
struct ScheduledReport
{
    bool m_bChosen = false;
    wxString m_strPeriod;      ///< days or period; only the real-last-logon and inactive reports have one
    wxString m_strAccountType; ///< "USER/COMPUTER", "USER ONLY" or "COMPUTER ONLY"; none for set password
};

/// One chosen organizational unit.
struct ScheduledUnit
{
    wxString m_strName;
    wxString m_strDN;
};

/// The choices of the reports a schedule can build, in file order: a schedule's, and the
/// scheduler's requests', each builder reading those of its family.
struct ScheduledChoices
{
    ScheduledReport m_neverLoggedOn; ///< account family
    ScheduledReport m_realLastLogon;
    ScheduledReport m_inactive;
    ScheduledReport m_allAction; ///< action family
    ScheduledReport m_setPassword;
    ScheduledReport m_disabled;
    ScheduledReport m_moved;
    ScheduledReport m_deleted;
};

/// Everything a schedule file holds. Only the reports of m_family are written or read.
struct ScheduleSettings : ScheduledChoices
{
    wxString m_strScheduleName;
    wxString m_strDescription; ///< "-" when none
    ScheduleFamily m_family = ScheduleFamily::Account;

    wxString m_strActionPeriod; ///< action family: "Last 7 Days", "Custom 12", ...

    bool m_bDontSendBlank = false;
    bool m_bCSV = false;
    bool m_bPDF = false;
    bool m_bHTML = false;
    wxString m_strSubject;
    wxString m_strRecipients;                  ///< addresses separated by ";"
    std::vector<wxString> m_arrScheduleEntries; ///< recurrence entries in list order

    /// Account family: "All" (exactly, case counts) for every unit, otherwise m_units are written.
    /// Read back as "All", "N/A" for the action family, or the unit names joined with ";".
    wxString m_strOUText = SCHEDULE_ALL_UNITS_TEXT;
    std::vector<ScheduledUnit> m_units;
};

/// The lines of a schedule file and whether the last one ends with a line feed.
struct ScheduleFileLines
{
    std::vector<wxString> m_lines;
    bool m_bLastLineFeed = false;
};

/// The schedule's lines in file order.
ScheduleFileLines ScheduleLines(const ScheduleSettings& schedule);

/// The schedule file of a schedule in a domain folder (a path ResolveDomainFolder gave).
wxString ScheduleFilePath(const wxString& strDomainFolder, const wxString& strScheduleName);

/// Replaces the schedule's file whole. Refused, with nothing written, when a value holds a line
/// break (it would shift every later line) or the name could not be a file name; false with the
/// reason when the file could not be written.
FileResult WriteScheduleFile(const wxString& strDomainFolder, const ScheduleSettings& schedule);

/// Tokenises the text of a schedule file. A truncated or damaged text gives false and leaves
/// schedule untouched, so no reader acts on half a schedule.
[[nodiscard]] bool ParseScheduleText(const wxString& strText, ScheduleSettings& schedule);

/// Reads and tokenises a schedule file of a domain folder (no symbolic link followed below
/// "info/"). Missing when there is no such file; Damaged when it cannot be read, is not a whole
/// schedule or has a name no schedule could have, the reason then "\"<path>\" is not a schedule
/// file: <why>." when the file was read.
SettingsRead<ScheduleSettings> ReadScheduleFile(const wxString& strDomainFolder, const wxString& strScheduleName);

/// The names of the schedule files of a domain folder (temporary left-overs and folders left
/// out), sorted ordinally without regard to case. Empty when there is no schedule folder.
std::vector<wxString> ListScheduleFiles(const wxString& strDomainFolder);

/// Whether a schedule file of that name exists in any letter case.
bool ScheduleNameTaken(const wxString& strDomainFolder, const wxString& strScheduleName);

/// The longest schedule name.
constexpr size_t kScheduleNameLimit = 100;

/// Whether a schedule name can name its file: trimmed, not empty, at most kScheduleNameLimit
/// characters, no control character and none of \ / : * ? " < > | . or the grave accent (run
/// logs split their keys at it).
bool IsValidScheduleName(const wxString& strName);
