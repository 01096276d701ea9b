#pragma once
#include <cstdint>

#include <wx/string.h>

#include "core/directory/DirectoryWrites.h"
#include "TorvikQuellbrookSch/ActionJournal.h"

// The settle's decisions on what became of a record's change, each on its own: what the account
// shows of it, the clocks its time is read on, and whose fault a failed read is.

/// What the directory shows now of the entry's change (see ChangeOutcome), read through the
/// account's GUID when the entry has one: a move is made when that account sits under the target, a
/// delete only when the directory shows that object deleted.
ChangeOutcome ReadChangeOutcome(AdsSession& session, const JournalEntry& entry, wxString& strWhy);

/// What the account as read now shows of the entry's change; Unknown for a deleted account whose
/// change was not its delete. bSetInTime: a reset's password was set after its record, as far as
/// that is asked (a record read back from the file, which anyone of the group may have written).
ChangeOutcome ChangeOutcomeIn(const JournalEntry& entry, const DirectoryAccount& found, bool bSetInTime);

/// What a settle allows, beyond the difference between the scheduler's clock and the controller's
/// that it reads as it starts, when a reset settled from the journal is told made by its time:
/// pwdLastSet must be later than the record's own time, on the controller's clock, less this. It
/// covers that difference having drifted since the record was written, and keeps a record with an
/// invented "before" from making a line.
constexpr int kControllerClockSkewMinutes = 5;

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
