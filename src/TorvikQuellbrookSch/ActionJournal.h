#pragma once
#include <functional>
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrook/directory/DirectoryWrites.h"
#include "TorvikQuellbrook/reports/ActionLog.h"
#include "platform/files/FileIo.h"

// The scheduler's record of what it is about to change, so that a change whose day-file line never
// got written (the pass killed, the disk full) is found again. One file per domain folder,
// "TempData/TQBKjournal/<domain folder name>", UTF-8, one line per record, fields joined by a tab:
//   "A" id action day-file-name account type DN mail detail time inactivity age before
// written and flushed to disk before the change, and
//   "D" id
// once its day-file line is written or the change is known not made. action is "reset",
// "disable", "move" or "delete"; the fields from account to age are the day-file line the change
// gets; before is the account's pwdLastSet before a reset (empty otherwise). A journal holds no
// password. When no record is left open the file is emptied.

/// One change about to be made.
struct JournalEntry
{
    wxString m_strId; ///< 16 hexadecimal digits, made by Begin
    ActionLogKind m_kind = ActionLogKind::Disable;
    wxString m_strDayFile; ///< the name of the day file its line goes into
    ActionLogRecord m_record;
    wxString m_strBefore;
};

/// What the directory shows now of the entry's change (see ChangeOutcome).
ChangeOutcome ReadChangeOutcome(AdsSession& session, const JournalEntry& entry, wxString& strWhy);

/// The journal's path for a domain folder name; empty for a name that cannot be a folder name.
wxString ActionJournalPath(const wxString& strProgramFolder, const wxString& strDomainFolder);

/// The records a journal's bytes leave open, in file order. A last line without its line feed
/// was never flushed, so its change was never made: it is left out, as is a line that is no record.
std::vector<JournalEntry> OpenJournalEntries(const std::string& bytes);

/// Whether the journal there holds a record still open; false also when it cannot be read, which
/// the next pass names.
bool HasOpenJournalRecords(const wxString& strJournalPath);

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
};

/// What reconciling one journal did.
struct JournalReconciliation
{
    int m_nLogged = 0;   ///< changes found made, their lines written now
    int m_nDropped = 0;  ///< changes found not made, or already logged
    int m_nKept = 0;     ///< records left open: the account could not be read, or the line not written
};

/// Settles every open record of the journal: a change its day file already holds is closed; else
/// the account is read on the session: a change made gets its line in its day file (and a reset
/// its account in the reset list), one not made is closed, and each is said through note. A record
/// whose account cannot be read stays open for the next pass. strDomainFolder is the domain folder's
/// path, strDomainName its name in "info".
JournalReconciliation ReconcileActionJournal(const wxString& strJournalPath, const wxString& strDomainFolder,
                                             const wxString& strDomainName, AdsSession& session,
                                             const std::function<void(const wxString&)>& note);
