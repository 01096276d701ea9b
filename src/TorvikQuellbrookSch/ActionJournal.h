#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/directory/DirectoryWrites.h"
#include "core/reports/ActionLog.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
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

/// What the directory shows now of the entry's change (see ChangeOutcome), read through the
/// account's GUID when the entry has one: a move is made when that account sits under the target, a
/// delete only when the directory shows that object deleted.
ChangeOutcome ReadChangeOutcome(AdsSession& session, const JournalEntry& entry, wxString& strWhy);

/// What a settle allows, beyond the difference between the scheduler's clock and the controller's
/// that it reads as it starts, when a reset settled from the journal is told made by its time:
/// pwdLastSet must be later than the record's own time, on the controller's clock, less this. It
/// covers that difference having drifted since the record was written, and keeps a record with an
/// invented "before" from making a line.
constexpr int kControllerClockSkewMinutes = 5;

// The settle's decisions, each on its own.

/// Whether a password set at pwdLastSet (the controller's clock) was set after a record of that
/// time ("%m/%d/%Y,%H:%M:%S", the scheduler's clock) less kControllerClockSkewMinutes, the
/// controller's clock running dOffsetSeconds ahead of the scheduler's; false when either time is
/// none.
bool SetAfterRecord(const wxString& strRecordTime, std::int64_t nPwdLastSet, double dOffsetSeconds);

/// Whether an object created at whenCreated (the controller's clock) came after a record of that
/// time, as SetAfterRecord reads the clocks: such an object took the record's DN since and is not
/// its account. False when either time is none.
bool CreatedAfterRecord(const wxString& strRecordTime, const CDateTime& whenCreated, double dOffsetSeconds);

/// How many seconds the controller's clock, read as controllerTime between the scheduler's times
/// before and after the read, runs ahead of the scheduler's (negative: behind); the middle of the
/// read stands for the moment it answered.
double ClockOffsetSeconds(const CDateTime& before, const CDateTime& controllerTime, const CDateTime& after);
/// The same as a record's clock field, in whole seconds; empty when any of the times is none.
wxString ClockOffsetText(const CDateTime& before, const CDateTime& controllerTime, const CDateTime& after);

/// Whose fault a failed read of a record's account is.
enum class ReadFault
{
    Record,    ///< what the record holds: the server refuses the read (a DN of invalid syntax, a
               ///< filter made of it) or no path can be made of it here; the record is closed
    Directory, ///< the directory's silence (a time-out, a dropped or refused connection, a busy or
               ///< unavailable server) or the scheduler stopping: the rest waits for the next pass
    Other      ///< anything else (an access refused, an error on this side): the record stays open
};
ReadFault ClassifyReadFailure(HRESULT hr);

/// The most notes of one kind a settle writes for a domain; the rest are counted in one line.
constexpr int kSettleNotesOfAKind = 5;

/// The journal's path for a domain folder name; empty for a name that cannot be a folder name.
wxString ActionJournalPath(const wxString& strProgramFolder, const wxString& strDomainFolder);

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

/// Whether the journal there holds a record still open; false also when it is damaged (which the
/// domain's pass names) or the stop check ended the reading.
bool HasOpenJournalRecords(const wxString& strJournalPath, const JournalStopCheck& stopRequested = {});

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

/// What reconciling one journal did.
struct JournalReconciliation
{
    int m_nLogged = 0;   ///< changes found made, their lines written now
    int m_nDropped = 0;  ///< changes found not made, already logged, of an account no pass chooses, or
                         ///< closed with a note as the settle says (a record the directory cannot read)
    int m_nKept = 0;     ///< records left open: the account could not be read, or the line not written
    /// Set when the journal cannot be read whole (m_strDamage says why, naming the file): nothing
    /// of it was settled, and no change may be made to the domain until it can be read.
    bool m_bDamaged = false;
    wxString m_strDamage;
    bool m_bStopped = false; ///< the stop check ended it; what is not settled stays open
    /// Set with m_bDamaged when the journal is there but cannot be written: its records could not be
    /// closed, so it is not read at all (m_strDamage says why).
    bool m_bUnwritable = false;
    /// The GUIDs of the resets left open: such an account may have its new password already, so a
    /// pass must not reset it again before its record is settled.
    std::vector<wxString> m_heldResets;
    /// Every record left open, as the GUID and DN of its account: whatever it was, the change may
    /// have been made, so a pass makes no other change to the account before it is settled. A set,
    /// so that a journal flooded with records of one account holds one entry.
    std::set<std::pair<wxString, wxString>> m_heldAccounts;
};

/// Settles every open record of the journal: a change its day file already holds (the same line,
/// its time included) is closed, once a reset's account is in the reset list; else the account is
/// read on the session, by its GUID alone when the record has one (what sits at its DN now plays no
/// part), else by its DN, where an object created after the record is not its account: a change
/// made gets its line in its day file (and a reset the GUID the directory gives for the account in
/// the reset list), one not made is closed, and each is said through note. A reset is told made by
/// its time on the controller's clock: clock is the scheduler's, read against the controller's
/// currentTime once, when the first record needs it. A record naming an account no pass changes (a
/// protected one), whose GUID is not the account's, whose DN another object took since, whose
/// account the directory says it holds no more, or whose read fails for what the record holds
/// (ReadFault::Record), is closed with a note and nothing logged. A read the directory does not
/// answer (ReadFault::Directory) keeps the record open, and every record after it, for the next
/// pass; one that fails any other way keeps that record open. At most kSettleNotesOfAKind notes of
/// a kind are written, then one line counts the rest. A damaged or unwritable journal is not noted
/// here but given back in the result, for the caller to name once.
/// strDomainFolder is the domain folder's path, strDomainName its name in "info".
JournalReconciliation ReconcileActionJournal(const wxString& strJournalPath, const wxString& strDomainFolder,
                                             const wxString& strDomainName, AdsSession& session,
                                             const ISchedulerClock& clock,
                                             const std::function<void(const wxString&)>& note,
                                             const JournalStopCheck& stopRequested = {});
