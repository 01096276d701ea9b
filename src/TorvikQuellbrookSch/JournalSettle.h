#pragma once
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"

class AdsSession;

/// The most notes of one kind a settle writes for a domain; the rest are counted in one line.
constexpr int kSettleNotesOfAKind = 5;

/// What reconciling one journal did.
struct JournalReconciliation
{
    int m_nLogged = 0;   ///< changes found made, their lines written now
    int m_nDropped = 0;  ///< changes found not made, already logged, of an account no pass chooses, or
                         ///< closed with a note as the settle says (a record the directory cannot read)
    int m_nKept = 0;     ///< records left open: the account could not be read, or the line not written
    int m_nUnlogged = 0; ///< of those, changes found made whose line or reset-list entry could not be written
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
JournalReconciliation ReconcileActionJournal(const wxString& strJournalPath, const DomainFolderRef& folder,
                                             AdsSession& session,
                                             const ISchedulerClock& clock,
                                             const std::function<void(const wxString&)>& note,
                                             const StopToken& stop = {});
