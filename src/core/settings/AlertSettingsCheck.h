#pragma once
#include <vector>

#include <wx/string.h>

#include "core/directory/UnitChoice.h"
#include "core/settings/AlertSettingsFile.h"

// What the alert configuration page decides: its defaults, Apply's checks and the settings they
// give, the unit picker's outcome and whether a template may be removed. The page shows the result.

inline const wxString ALERT_DEFAULT_HOUR = "10";
inline const wxString ALERT_DEFAULT_MINUTE = "00";
inline const wxString ALERT_DEFAULT_DAYS = "40";
inline const wxString ALERT_DEFAULT_EXCLUDED = "Administrator";

inline const wxString MSG_ALERT_DAYS_EMPTY = "Please enter no. of days to consider account as inactive.";
inline const wxString MSG_ALERT_DAYS_ZERO = "Please enter no. of days greater than 0.";
inline const wxString MSG_ALERT_NO_EXCLUSION = "Please select account for exclude.";
inline const wxString MSG_ALERT_NO_ADDRESS = "Please enter administrator email address.";
inline const wxString MSG_ALERT_INVALID_ADDRESS = "Please enter valid email address.";
inline const wxString MSG_ALERT_FILE_NOT_WRITTEN = "Settings file was not found. Please reinstall the software";
inline const wxString MSG_ALERT_CONFIGURED = "Alert configured successfully.";
/// Said after a success text when no scheduler runs to act on what was saved.
inline const wxString MSG_NO_SCHEDULER_RUNNING =
    "\n\nNo scheduler is running on this machine: alerts, actions and scheduled reports will not happen "
    "until the TorvikQBKService service (or the scheduler) is started.";

/// Where the focus goes after a failed check.
enum class AlertFocus
{
    None,
    DaysField,
    ExcludeButton,
    AddressField
};

/// The page's values as Apply reads them.
struct AlertEntries
{
    wxString m_strHour;
    wxString m_strMinute;
    wxString m_strInactiveDays;
    wxString m_strAdminEmail;
    wxString m_strEmailTemplate;
    wxString m_strExcludedShown; ///< one account per line, as the exclusion field shows them
    wxString m_strActionTemplate;
    UnitChoice m_units;
};

struct [[nodiscard]] AlertSettingsCheck
{
    wxString m_strMessage; ///< empty when every check passed
    AlertFocus m_focus = AlertFocus::None;
    /// The addresses as stored: trimmed, "," turned into ";" (set also when an address is refused).
    wxString m_strAdminEmail;
    /// When every check passed: what the file is to hold.
    AlertSettings m_settings;
    explicit operator bool() const { return m_strMessage.empty(); }
};

/// Apply's checks in the page's order: the days (ReadDayCount), an exclusion, the addresses (each
/// piece between separators a valid address; a line break inside the field refuses it as invalid).
AlertSettingsCheck CheckAlertEntries(const AlertEntries& entries);

/// The stored exclusion line as the field shows it: one account per line.
wxString ExclusionShownText(const wxString& strStored);
/// The field's lines joined with "," for the file; every kind of line break counts as one.
wxString ExclusionStoredText(const wxString& strShown);

/// The page's unit choice for settings as read: after "[SELECTED]" the units' names joined with
/// ";" with their lists; otherwise the selection line itself as the text, the lists kept.
void ReadUnitChoice(const AlertSettings& settings, UnitChoice& units);

/// Whether the applied settings of a domain name a template.
enum class TemplateUse
{
    Free,   ///< no settings file, or one that names another template
    InUse,  ///< the file names it (letter case aside)
    Unknown ///< a file is there but cannot be read
};

/// The use of an alert mail template (line 5) or an action template (line 7) in a domain's file.
TemplateUse AlertTemplateUse(const wxString& strDomainFolder, const wxString& strTemplate, bool bActionTemplate);

/// The names of the readable files of a domain's alert mail template folder, sorted.
std::vector<wxString> ListAlertTemplateNames(const wxString& strDomainFolder);
