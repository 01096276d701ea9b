#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/reports/ActionLog.h"
#include "platform/datetime/DateTime.h"
#include "platform/files/FileResult.h"
#include "platform/files/SettingsRead.h"

// What a domain's alert pass has done of its day, so that a pass cut short (a stop, a kill, a full
// disk) leaves the day open and the pass that finishes it knows what went out already. One file per
// domain folder, "TempData/TQBKday/<domain folder name>", UTF-8, one line per item, fields joined by
// a tab:
//   "day" YYYY-MM-DD                   the day whose alert it is about; always the first line
//   "minute" HHMM                      the alert time of day the day's run was for, so that the
//                                      same minute come again is told from an alert time moved
//                                      to it; a file of an earlier build has none
//   "alert"                            that day's alert mail went, or none was due
//   "done"                             that day's work is done
//   "unmailed" action day-file first   the lines of the action's day file (by its name) from line
//                                      first on (counted from 0, as the day file's records) that no
//                                      notification mail listed yet
// action is the journal's key ("reset", "disable", "move", "delete"). The file is replaced whole at
// each change. Missing, it reads as no day begun (a folder of an earlier build). It is a member's
// file: one that is not a regular file of at most 64 KiB, or has a line that is none of the above, is
// damaged; the pass then takes no day as begun and writes the file anew.

/// Lines of one day file that no notification mail listed yet.
struct UnmailedLines
{
    ActionLogKind m_kind = ActionLogKind::Disable;
    wxString m_strDayFile; ///< the day file's name, "%m_%d_%Y.txt"
    long m_nFirst = 0;     ///< the first such record of the file, counted from 0
};

/// One domain's alert day as the file holds it.
struct AlertDayState
{
    CDateTime m_day = CDateTime::Invalid(); ///< the day at 00:00; invalid: no day begun
    wxString m_strRunMinute;                ///< "%H%M"; empty: not known
    bool m_bAlertSent = false;
    bool m_bDone = false;
    std::vector<UnmailedLines> m_unmailed;

    /// A day begun whose work is not done.
    bool IsOpen() const { return m_day.IsValid() && !m_bDone; }
    /// That day's work is done.
    bool IsDone(const CDateTime& day) const { return m_day.IsValid() && m_bDone && m_day == day.DateOnly(); }
};

/// The file's path for a domain folder name; empty for a name that cannot be a folder name.
wxString AlertDayFilePath(const wxString& strProgramFolder, const wxString& strFolderName);

/// The file's bytes for a state, and the state of a file's bytes (damaged: the reason says why, as
/// a clause).
std::string ComposeAlertDay(const AlertDayState& state);
SettingsRead<AlertDayState> ParseAlertDay(const std::string& bytes);

/// Reads the file there; a missing one holds no day begun. A damaged one's reason names the file.
SettingsRead<AlertDayState> ReadAlertDayFile(const wxString& strPath);
/// Replaces the file there whole, its folder made when missing.
FileResult WriteAlertDayFile(const wxString& strPath, const AlertDayState& state);

/// The records an action's day file holds now: a missing one holds none; one that cannot be read (a
/// link, a folder, a file too large) is damaged, with a reason that names it.
SettingsRead<std::vector<ActionLogRecord>> ReadDayFileRecords(const wxString& strDayFilePath);
/// The records from nFirst up to nEnd (-1: to the end).
std::vector<ActionLogRecord> RecordsBetween(std::vector<ActionLogRecord> records, long nFirst, long nEnd = -1);

/// Every domain's day as its file holds it, and in memory while its file cannot be written (a full
/// disk), so that a running scheduler still knows what went out. Safe for every thread.
class CAlertDays
{
public:
    /// The domain's day: as last stored by this object when that could not be written, else as its
    /// file holds it (missing or damaged, no day begun).
    SettingsRead<AlertDayState> Load(const wxString& strPath);
    /// Stores the day; false with the reason when the file could not be written (memory holds it).
    FileResult Store(const wxString& strPath, const AlertDayState& state);

private:
    std::mutex m_lock;
    std::map<wxString, AlertDayState> m_unwritten; ///< by file path
};
