#pragma once
#include <vector>

#include <wx/string.h>

#include "platform/files/SettingsFile.h"

// A domain's alert settings file, "info/<domain>/AlertSetting/NotificationFile": the one reader and
// the one writer of it. Values are kept as the file holds them; turning them into what a page shows
// (the exclusions one per line, the units joined) is the page's work.

constexpr const char* kNotificationFileName = "NotificationFile";

/// Line 8 when the alert covers the whole domain (it then ends the file, with no line feed).
inline const wxString ALERT_ALL_UNITS = "All";
/// Line 8 when unit blocks follow.
inline const wxString ALERT_SELECTED_UNITS = "[SELECTED]";

/// One chosen organizational unit of an alert.
struct AlertUnit
{
    wxString m_strName;
    wxString m_strDistinguishedName;
};

/// What the alert settings file holds, line by line.
struct AlertSettings
{
    wxString m_strHour;           ///< line 1, "00" to "23"
    wxString m_strMinute;         ///< line 2, "00" to "59"
    wxString m_strInactiveDays;   ///< line 3
    wxString m_strRecipients;     ///< line 4, addresses separated by ";"
    wxString m_strEmailTemplate;  ///< line 5, a file name in "TemplateSetting"
    wxString m_strExcluded;       ///< line 6, account names separated by ","
    wxString m_strActionTemplate; ///< line 7, a file name in "ActionSetting"; may be empty
    wxString m_strSelection;      ///< line 8 as read; the writer writes "All" only when it is exactly that
    std::vector<AlertUnit> m_units; ///< the blocks after "[SELECTED]", in file order
};

/// The alert settings file of a domain folder (a path ResolveDomainFolder gave).
wxString AlertSettingsFilePath(const wxString& strDomainFolder);

/// Reads an alert settings file. A file that is not whole as the writer writes it is Damaged, so
/// that no reader acts on half of it: fewer than eight lines, an hour or minute that is not a
/// number of the day, a day count that is not a positive whole number, a selection line that is
/// neither "All" (ending the file, no line feed) nor "[SELECTED]", or unit blocks that are not four
/// whole lines each ("<", name, distinguished name, ">") up to a line feed at the end. On anything
/// but Ok the reason names the path and why.
SettingsRead<AlertSettings> ReadAlertSettingsFile(const wxString& strPath);

/// The bytes of the file for these settings: lines 1 to 7 each with a line feed, then "All" with
/// none, or "[SELECTED]" and four lines ("<", name, distinguished name, ">") per unit, each with one.
std::string AlertSettingsFileBytes(const AlertSettings& settings);

/// Writes the file whole. Refused, with nothing written, when a value holds a line end or a unit
/// lacks its name or distinguished name, since the file could then not be read back as written.
FileResult WriteAlertSettingsFile(const wxString& strPath, const AlertSettings& settings);
