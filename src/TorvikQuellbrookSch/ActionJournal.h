#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/reports/ActionLog.h"
#include "platform/files/FileIo.h"

// The scheduler's record of what it is about to change, so that a change whose day-file line never
// got written (the pass killed, the disk full) is found again. One file per domain folder,
// "TempData/TQBKjournal/<domain folder name>", UTF-8, one line per record, fields joined by a tab:
//   "A" id action day-file-name account type DN mail detail time inactivity age before guid clock
// written and flushed to disk before the change, and
//   "D" id
// once its day-file line is written (and a reset's account is in the reset list) or the change is
// known not made. id is 16 hexadecimal digits; action is "reset", "disable", "move" or "delete";
// the fields from account to age are the day-file line the change gets, its time included, so
// that the line is told apart from an earlier change of the same account that day; before is the
// account's pwdLastSet before a reset (empty otherwise); guid is the account's objectGUID in its
// braced form, by which the outcome is read whatever became of the DN; clock is how many seconds
// the controller's clock ran ahead of the scheduler's when the pass bound (a whole number, "-"
// before it when behind; empty when not known), so that the record's time is read on the
// controller's clock even after the scheduler's was set right. Records of earlier builds end at
// guid (no clock: the settle reads the difference itself) or at before (no guid either: read by
// its DN, a reset's by the GUID in its detail). A journal holds no password. When no record is
// left open the file is emptied.
//
// Reading: the journal is a member's file like any other in the data folders. It is read only as
// a regular file with one name, of at most 64 MiB, as a stream (one line of at most 64 KiB in
// memory, beside one small entry per record id); one that cannot be read so is damaged, and no
// change is made to its domain until it can be read whole. A line that is no record (a torn or
// unknown line, an empty account or DN, a day file that is no day file's name, an id that is not
// 16 hexadecimal digits, a clock that is no whole number of seconds within 10^9 of zero, an id
// seen before) is passed over without a word. A record is open until a "D" line of its id follows.

/// Asked between pieces of work on a journal: true ends the work as soon as it can.
using JournalStopCheck = std::function<bool()>;

/// One change about to be made.
struct JournalEntry
{
    wxString m_strId; ///< 16 hexadecimal digits, made by Begin
    ActionLogKind m_kind = ActionLogKind::Disable;
    wxString m_strDayFile; ///< the name of the day file its line goes into
    ActionLogRecord m_record;
    wxString m_strBefore;
    wxString m_strGuid; ///< the account's objectGUID, braced; empty in a record of an earlier build
    /// How many seconds the controller's clock ran ahead of the scheduler's (negative: behind) when
    /// the pass bound, as a whole number; empty when not known and in a record of an earlier build
    wxString m_strClockOffset;
};

/// The journal's path for a domain folder name; empty for a name that cannot be a folder name.
wxString ActionJournalPath(const wxString& strProgramFolder, const wxString& strFolderName);

/// How reading a journal ended.
enum class JournalRead
{
    Read,    ///< read to its end (a journal that is not there reads as one without records)
    Damaged, ///< it cannot be read whole; the reason names the file
    Stopped  ///< the stop check asked to end first
};

/// Reads the journal there as a stream and gives each record still open to visit, in file order;
/// visit returns false to end early (the result is then Read). Lines added while it reads are left
/// for the next reader. stopRequested is asked at least every 64 KiB and before each record, so
/// that a stop ends the reading within moments whatever the file holds.
JournalRead ReadOpenJournalRecords(const wxString& strJournalPath,
                                   const std::function<bool(const JournalEntry&)>& visit, wxString& strWhy,
                                   const JournalStopCheck& stopRequested = {});

/// The records a journal's bytes leave open, in file order, as ReadOpenJournalRecords reads a file.
std::vector<JournalEntry> OpenJournalEntries(const std::string& bytes);

/// The key a record's action field gives to the change ("reset", "disable", "move", "delete"), and
/// the action's name as the error file names it.
const char* JournalActionKey(ActionLogKind kind);
const char* JournalActionName(ActionLogKind kind);

/// A record's clock field read: whole seconds within 10^9 of zero, a sign before them when below
/// zero; none for any other text, an empty field included.
std::optional<long long> ReadJournalClockOffset(std::string_view field);

/// What a journal's line is.
enum class JournalLineKind
{
    None, ///< no record: passed over
    Record,
    Close
};
/// What the line is, told from its bytes, with its id; a record's fields into pFields when given.
JournalLineKind ReadJournalLine(std::string_view line, uint64_t& nId, std::vector<std::string_view>* pFields = nullptr);

/// The journal of one pass, kept open from the first record to the last.
class CActionJournal
{
public:
    explicit CActionJournal(const wxString& strPath) : m_strPath(strPath) {}

    /// Records the change, with a new id into entry, and flushes it to disk: a change whose record
    /// could not be written is not made.
    FileResult Begin(JournalEntry& entry);
    /// Closes a record: its line is written, or its change is known not made.
    FileResult Close(const JournalEntry& entry);
    /// Empties the file when no record of it is open (its own or a killed pass's).
    void EmptyWhenClosed();

private:
    FileResult Write(const std::string& line, bool bFlush);
    wxString m_strPath;
    CFileDescriptor m_file;
    int m_nOpen = 0;
    uint64_t m_nWritten = 0; ///< bytes this journal appended

};
