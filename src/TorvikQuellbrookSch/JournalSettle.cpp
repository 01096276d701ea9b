#include "TorvikQuellbrookSch/JournalSettle.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/directory/AdsErrorText.h"
#include "core/reports/ActionLogReader.h"
#include "core/settings/ResetAccountList.h"
#include "TorvikQuellbrookSch/AlertActionRules.h"
#include "TorvikQuellbrookSch/JournalAccounts.h"
#include "TorvikQuellbrookSch/JournalOutcome.h"
#include "TorvikQuellbrookSch/JournalStream.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsSession.h"

namespace
{
// What tells a change's line in its day file: the account, its DN, the detail and the time, as the
// line holds them (separators and line ends made blanks). The time tells the line apart from an
// earlier change of the same account that day.
std::string LineKey(const ActionLogRecord& record)
{
    ActionLogRecord shown;
    if (!ParseActionLogLine(ComposeActionLogLine(record), shown))
        return std::string();
    return (shown.m_strAccountName + "\t" + shown.m_strDN + "\t" + shown.m_strDetail + "\t" +
            shown.m_strTimePerformed)
        .utf8_string();
}

// The lines of the day files a journal names, each file read once however many records name it.
class LoggedLines
{
public:
    bool Holds(const ActionLogWriter& writer, const JournalEntry& entry)
    {
        return KeysOf(writer.DayFile(entry.m_kind)).count(LineKey(entry.m_record)) != 0;
    }
    void Add(const ActionLogWriter& writer, const JournalEntry& entry)
    {
        KeysOf(writer.DayFile(entry.m_kind)).insert(LineKey(entry.m_record));
    }

private:
    std::set<std::string>& KeysOf(const wxString& strDayFile)
    {
        const auto found = m_files.find(strDayFile);
        if (found != m_files.end())
            return found->second;
        std::set<std::string>& keys = m_files[strDayFile];
        std::string bytes;
        if (ReadFileBytes(strDayFile, bytes, kJournalLimit))
            for (const ActionLogRecord& record : ParseActionLogDay(bytes))
                keys.insert(LineKey(record));
        return keys;
    }
    std::map<wxString, std::set<std::string>> m_files;
};

wxString ChangeName(const JournalEntry& entry, const char* pszArticle = "The")
{
    return wxString(pszArticle) + " change \"" + JournalActionName(entry.m_kind) + "\" to the account \"" +
           entry.m_record.m_strAccountName + "\"";
}

// What kind of failure kept a record open, for the note.
wxString FailureKind(HRESULT hr)
{
    if (hr == HRESULT_FROM_WIN32(1460))
        return "the read timed out";
    if (IsServerDown(hr))
        return "the connection dropped or the server could not be reached";
    if (hr == HRESULT_FROM_WIN32(8206))
        return "the server was busy";
    if (hr == E_ABORT)
        return "the scheduler was stopping";
    if (IsServerAnswer(hr))
        return "the server refused the read";
    return "the read failed on this side";
}

// The kinds of note a settle writes, each bounded on its own.
enum class NoteKind
{
    NotMade,
    LoggedNow,
    NotLogged,
    KeptOpen,
    Gone,
    Deleted,
    NotTheAccount,
    Protected,
    Unreadable,
    CreatedSince,
    Count
};

const char* const kNoteSummaries[] = {
    "were not made",
    "were logged now",
    "were made but could not be logged or listed",
    "were left open because the directory could not be read",
    "were of accounts the directory no longer holds",
    "were of accounts deleted since",
    "named an account whose GUID is not the one in the record",
    "were of accounts no pass changes",
    "could not be read for what the record itself holds",
    "named a DN that another object took since",
};

// At most kSettleNotesOfAKind notes of each kind, then one line with the count of the rest: a journal
// filled with records writes a few lines, not one per record.
class BoundedNotes
{
public:
    explicit BoundedNotes(const std::function<void(const wxString&)>& note) : m_note(note) {}
    void Say(NoteKind kind, const wxString& strText)
    {
        if (++m_counts[static_cast<int>(kind)] <= kSettleNotesOfAKind)
            m_note(strText);
    }
    /// One more of a kind, left unsaid however few there are.
    void Count(NoteKind kind) { ++m_unsaid[static_cast<int>(kind)]; }
    void Finish()
    {
        for (int nKind = 0; nKind < static_cast<int>(NoteKind::Count); ++nKind)
        {
            const long nRest = std::max(0L, m_counts[nKind] - kSettleNotesOfAKind) + m_unsaid[nKind];
            if (nRest > 0)
                m_note(wxString::Format("%ld more changes of the journal %s; they are not named one by one.", nRest,
                                        kNoteSummaries[nKind]));
        }
    }

private:
    const std::function<void(const wxString&)>& m_note;
    long m_counts[static_cast<int>(NoteKind::Count)] = {};
    long m_unsaid[static_cast<int>(NoteKind::Count)] = {};
};


// Whether the journal there, when it is a file, can be written: a record that cannot be closed
// would be settled again at every pass.
FileResult JournalWritable(const wxString& strJournalPath)
{
    PathInfo info;
    if (strJournalPath.empty() || !StatPath(strJournalPath, info) || info.m_kind != PathKind::RegularFile)
        return FileResult::Success();
    CFileDescriptor file;
    return OpenFileForAppend(strJournalPath, false, file);
}

// The settle of one journal, record by record in file order.
class JournalSettle
{
public:
    JournalSettle(const wxString& strJournalPath, const DomainFolderRef& folder, AdsSession& session,
                  const ISchedulerClock& clock, const std::function<void(const wxString&)>& note)
        : m_journal(strJournalPath), m_folder(folder), m_session(session), m_controller(session, clock), m_notes(note)
    {
    }

    /// Settles one open record, or keeps it open; always true, so that the reading goes on.
    bool Record(const JournalEntry& entry);
    /// Ends the settle: the counted notes said, the journal emptied when nothing is left open (a
    /// stopped settle leaves open what it did not reach).
    JournalReconciliation Finish(bool bStopped)
    {
        m_notes.Finish();
        if (!bStopped)
            m_journal.EmptyWhenClosed();
        return m_done;
    }

private:
    void Keep(const JournalEntry& entry);
    void Close(const JournalEntry& entry);
    ResetAccountList& Resets();
    bool Listed(const JournalEntry& entry, const wxString& strGuid);
    void SettleUnfound(const JournalEntry& entry, const AccountResolution& resolved);
    void SettleUnread(const JournalEntry& entry, HRESULT hr);
    HRESULT Outcome(const JournalEntry& entry, const DirectoryAccount& account, bool bLogged, ChangeOutcome& outcome);
    void SettleNotMade(const JournalEntry& entry, ChangeOutcome outcome);
    void SettleMade(const JournalEntry& entry, const ActionLogWriter& writer, bool bLogged, const wxString& strGuid);

    JournalReconciliation m_done;
    CActionJournal m_journal;
    DomainFolderRef m_folder;
    AdsSession& m_session;
    ControllerClock m_controller;
    LoggedLines m_logged;
    ResolvedAccounts m_accounts;
    BoundedNotes m_notes;
    std::unique_ptr<ResetAccountList> m_pResets;
    std::set<wxString> m_heldResets;
    /// Set when the directory did not answer: the rest waits for the next pass.
    bool m_bNoMoreReads = false;
};

// A record left open: its account is kept from another change, and a reset's from another reset,
// until it is settled.
void JournalSettle::Keep(const JournalEntry& entry)
{
    ++m_done.m_nKept;
    m_done.m_heldAccounts.emplace(RecordGuid(entry), entry.m_record.m_strDN);
    if (entry.m_kind == ActionLogKind::SetRandomPassword && !RecordGuid(entry).empty() &&
        m_heldResets.insert(RecordGuid(entry)).second)
        m_done.m_heldResets.push_back(RecordGuid(entry));
}

void JournalSettle::Close(const JournalEntry& entry)
{
    (void)m_journal.Close(entry);
    ++m_done.m_nDropped;
}

ResetAccountList& JournalSettle::Resets()
{
    if (!m_pResets)
        m_pResets = std::make_unique<ResetAccountList>(ResetAccountList::Read(m_folder.m_strName).m_value);
    return *m_pResets;
}

// A reset's record closes only once the reset list holds its account, or it would be reset again;
// the GUID listed is the directory's, never the record's text.
bool JournalSettle::Listed(const JournalEntry& entry, const wxString& strGuid)
{
    if (entry.m_kind != ActionLogKind::SetRandomPassword || !Resets().CanReset(strGuid))
        return true;
    if (const FileResult appended = AppendResetAccount(m_folder.m_strName, strGuid); !appended)
    {
        m_notes.Say(NoteKind::NotLogged, ChangeName(entry) + " was made but its account is still not in the reset "
                                                             "list (" + appended.m_strError + ").");
        return false;
    }
    Resets().Add(strGuid);
    return true;
}

bool JournalSettle::Record(const JournalEntry& entry)
{
    if (m_bNoMoreReads)
    {
        // The directory did not answer: the next pass asks again, about this record and the rest.
        Keep(entry);
        m_notes.Count(NoteKind::KeptOpen);
        return true;
    }
    // The reader passes on only records whose day file is a day file's name.
    ActionLogWriter writer(m_folder.m_strPath, ActionLogDayFileDate(entry.m_strDayFile));
    const bool bLogged = m_logged.Holds(writer, entry);
    if (bLogged && (entry.m_kind != ActionLogKind::SetRandomPassword || !Resets().CanReset(RecordGuid(entry))))
    {
        Close(entry);
        return true;
    }
    const AccountResolution& resolved = m_accounts.Of(m_session, entry, m_controller);
    if (resolved.m_state != AccountFound::Account)
    {
        SettleUnfound(entry, resolved);
        return true;
    }
    // Only a planted record names an account no pass acts on.
    if (!resolved.m_account.m_bDeleted && IsProtectedAccount(resolved.m_account.m_account))
    {
        m_notes.Say(NoteKind::Protected, ChangeName(entry) + " is in the journal, but no pass changes that account, "
                                                             "so nothing is logged for it.");
        Close(entry);
        return true;
    }
    ChangeOutcome outcome = ChangeOutcome::Unknown;
    if (const HRESULT hr = Outcome(entry, resolved.m_account, bLogged, outcome); FAILED(hr))
        SettleUnread(entry, hr);
    else if (outcome != ChangeOutcome::Made)
        SettleNotMade(entry, outcome);
    else
        SettleMade(entry, writer, bLogged, resolved.m_account.m_account.objectGUID);
    return true;
}

// A record whose account was not found as it names it.
void JournalSettle::SettleUnfound(const JournalEntry& entry, const AccountResolution& resolved)
{
    switch (resolved.m_state)
    {
    case AccountFound::Failed:
        SettleUnread(entry, resolved.m_hr);
        return;
    case AccountFound::Gone:
        m_notes.Say(NoteKind::Gone, "What became of " + ChangeName(entry, "the") +
                                        " cannot be read: the directory holds no such account any more, so nothing "
                                        "is logged for it.");
        break;
    case AccountFound::NotTheAccount:
        m_notes.Say(NoteKind::NotTheAccount, ChangeName(entry) + " is in the journal with a GUID that is not that "
                                                                 "account's, so nothing is logged for it.");
        break;
    case AccountFound::CreatedSince:
        m_notes.Say(NoteKind::CreatedSince, ChangeName(entry) + " is in the journal by its DN \"" +
                                                entry.m_record.m_strDN +
                                                "\" alone, and the object there now was created after the change "
                                                "was recorded, so nothing is logged for it.");
        break;
    case AccountFound::Account:
        return;
    }
    Close(entry);
}

// A read that failed. The record's own fault closes it and the settle goes on; the directory's
// silence keeps it and every record after it for the next pass; anything else keeps it alone.
void JournalSettle::SettleUnread(const JournalEntry& entry, HRESULT hr)
{
    const ReadFault fault = ClassifyReadFailure(hr);
    if (fault == ReadFault::Record)
    {
        const wxString strGuid = RecordGuid(entry);
        m_notes.Say(NoteKind::Unreadable,
                    ChangeName(entry) + " is in the journal with " +
                        (strGuid.empty() ? "the DN \"" + entry.m_record.m_strDN : "the GUID \"" + strGuid) +
                        "\", which cannot be read (" + AdsFailureText(hr) +
                        "), so it is closed and nothing is logged for it.");
        Close(entry);
        return;
    }
    m_notes.Say(NoteKind::KeptOpen, "What became of " + ChangeName(entry, "the") +
                                        " cannot be read from the directory now (" + FailureKind(hr) + ": " +
                                        AdsFailureText(hr) + "), so it stays open and the next pass looks again.");
    Keep(entry);
    m_bNoMoreReads = fault == ReadFault::Directory;
}

// What the account shows of the change. A line already in its day file makes none: only the
// account is listed. Any other reset must be later than its record, by the controller's clock.
HRESULT JournalSettle::Outcome(const JournalEntry& entry, const DirectoryAccount& account, bool bLogged,
                               ChangeOutcome& outcome)
{
    bool bSetInTime = true;
    if (!bLogged && entry.m_kind == ActionLogKind::SetRandomPassword && !account.m_bDeleted)
    {
        double dOffset = 0;
        if (const HRESULT hr = RecordClockOffset(entry, m_controller, dOffset); FAILED(hr))
            return hr;
        bSetInTime = SetAfterRecord(entry.m_record.m_strTimePerformed, account.m_nPwdLastSet, dOffset);
    }
    outcome = ChangeOutcomeIn(entry, account, bSetInTime);
    return S_OK;
}

void JournalSettle::SettleNotMade(const JournalEntry& entry, ChangeOutcome outcome)
{
    if (outcome == ChangeOutcome::Unknown)
        m_notes.Say(NoteKind::Deleted, "What became of " + ChangeName(entry, "the") +
                                           " cannot be told: the account was deleted since, so nothing is logged "
                                           "for it.");
    else
        m_notes.Say(NoteKind::NotMade,
                    ChangeName(entry) + " was not made before its pass stopped; nothing is logged for it.");
    Close(entry);
}

// A change made: its line written unless its day file holds it, then its account listed by the
// GUID the directory gives.
void JournalSettle::SettleMade(const JournalEntry& entry, const ActionLogWriter& writer, bool bLogged,
                               const wxString& strGuid)
{
    if (!bLogged)
    {
        FileResult written = writer.PrepareFolder(entry.m_kind);
        if (written)
            written = writer.Append(entry.m_kind, entry.m_record);
        if (!written)
        {
            m_notes.Say(NoteKind::NotLogged,
                        ChangeName(entry) + " was made but is still not logged (" + written.m_strError + ").");
            Keep(entry);
            ++m_done.m_nUnlogged;
            return;
        }
        m_logged.Add(writer, entry);
        wxString strNote = ChangeName(entry) + " was made but not logged when its pass stopped; it is logged now.";
        if (entry.m_kind == ActionLogKind::SetRandomPassword)
            strNote += " Its new password is only in the set-password mail of that pass, if it sent one.";
        m_notes.Say(NoteKind::LoggedNow, strNote);
    }
    if (!Listed(entry, strGuid))
    {
        Keep(entry);
        ++m_done.m_nUnlogged;
        return;
    }
    (void)m_journal.Close(entry);
    if (bLogged)
        ++m_done.m_nDropped;
    else
        ++m_done.m_nLogged;
}
}

JournalReconciliation ReconcileActionJournal(const wxString& strJournalPath, const DomainFolderRef& folder,
                                             AdsSession& session,
                                             const ISchedulerClock& clock,
                                             const std::function<void(const wxString&)>& note,
                                             const StopToken& stop)
{
    if (FileResult writable = JournalWritable(strJournalPath); !writable)
    {
        JournalReconciliation done;
        done.m_bDamaged = done.m_bUnwritable = true;
        done.m_strDamage = writable.m_strError;
        return done;
    }
    JournalSettle settle(strJournalPath, folder, session, clock, note);
    wxString strWhy;
    const JournalRead read = ReadOpenJournalRecords(
        strJournalPath, [&](const JournalEntry& entry) { return settle.Record(entry); }, strWhy, stop);
    JournalReconciliation done = settle.Finish(read == JournalRead::Stopped);
    done.m_bDamaged = read == JournalRead::Damaged;
    done.m_bStopped = read == JournalRead::Stopped;
    if (done.m_bDamaged)
        done.m_strDamage = strWhy;
    return done;
}
