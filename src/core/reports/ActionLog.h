#pragma once
#include <map>
#include <vector>

#include <wx/string.h>

#include "platform/datetime/DateTime.h"
#include "platform/files/FolderWalk.h"

// The action logs: one folder per action under a domain folder's "LogData", one file per day, one
// line per account the scheduler changed. The scheduler writes them; the performed-actions report
// and the scheduler's action reports read them with the same line format.

/// The separator between the fields of a line.
inline const wxString ACTION_LOG_SEPARATOR = "<<;Torvik;>>";

/// The four logged actions.
enum class ActionLogKind
{
    SetRandomPassword,
    Disable,
    Move,
    Delete
};

/// One line of an action log, its eight fields in file order.
struct ActionLogRecord
{
    wxString m_strAccountName;    ///< sAMAccountName
    wxString m_strAccountType;    ///< "user" or "computer"
    wxString m_strDN;             ///< the distinguished name before the action
    wxString m_strMail;           ///< may be empty
    wxString m_strDetail;         ///< objectGUID of a reset, "Disable", the target unit of a move, "Delete"
    wxString m_strTimePerformed;  ///< "%m/%d/%Y,%H:%M:%S"
    wxString m_strInactivity;     ///< whole days, or "Never logon"
    wxString m_strAccountAge;     ///< whole days, or "N/A"
};

/// The folder name of an action's logs: "SetRandomPassLog", "DisableAccountLog",
/// "MoveAccountLog", "DeleteAccountLog".
wxString ActionLogFolderName(ActionLogKind kind);

/// The action a line's detail field tells: "Delete" and "Disable" exactly, a text beginning with
/// "{" a password reset, anything else a move.
ActionLogKind ActionFromDetail(const wxString& strDetail);

/// The line of a record, without its line feed. A separator, line feed or carriage return inside a
/// field becomes a blank, so the line reads back as its eight fields.
wxString ComposeActionLogLine(const ActionLogRecord& record);

/// The record of a line (its line feed already taken off). False when the line does not have
/// exactly eight fields: a torn or glued line is no record.
bool ParseActionLogLine(const wxString& strLine, ActionLogRecord& record);

/// A time as field 6 of a line: "%m/%d/%Y,%H:%M:%S".
wxString ActionLogTime(const CDateTime& time);

/// The day file's name for a run that started at runStart: "%m_%d_%Y.txt".
wxString ActionLogDayFileName(const CDateTime& runStart);

/// The date a day file's name tells, at 00:00: the last four characters (the extension) dropped,
/// the month from characters 1-2, the day from 4-5, the year from the last four, each read as
/// leading digits (an optional sign and blanks before them; none gives 0). Invalid when that is
/// no calendar date.
CDateTime ActionLogDayFileDate(const wxString& strFileName);

/// Writes the lines of one engine run into the action logs of a domain folder.
class ActionLogWriter
{
public:
    /// strDomainFolder: the domain folder's path; runStart: the start of the run, whose day names
    /// every file the run writes.
    ActionLogWriter(const wxString& strDomainFolder, const CDateTime& runStart);

    /// The folder of an action's logs (no trailing "/").
    wxString Folder(ActionLogKind kind) const;
    /// The run's day file of an action.
    wxString DayFile(ActionLogKind kind) const;

    /// Makes "LogData" and the action's folder when missing, at the start of an action's pass.
    FileResult PrepareFolder(ActionLogKind kind) const;

    /// Opens the action's day file, created when missing, and keeps it open for the lines of this
    /// run: a change whose line could not be written is not made.
    FileResult Open(ActionLogKind kind);

    /// Appends one line and its line feed to the action's day file (UTF-16LE without byte-order
    /// mark): to the file Open kept open, else opened and closed for this line only. The line is
    /// written whole or not at all, and never onto a torn line.
    FileResult Append(ActionLogKind kind, const ActionLogRecord& record) const;

private:
    wxString m_strLogFolder;
    wxString m_strDayFileName;
    std::map<ActionLogKind, CFileDescriptor> m_open;
};
