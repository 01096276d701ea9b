#pragma once
#include <map>
#include <string>

#include <wx/string.h>

#include "core/directory/DirectoryWrites.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"

// Which object of the directory a record's account is, as a settle reads it: only the account the
// record names is its account.

class AdsSession;

// The GUID a record knows its account by: its own field, or in a record of an earlier build a
// reset's detail; empty for an earlier build's other records, which are read by their DN.
wxString RecordGuid(const JournalEntry& entry);

// What the directory gave for a record's account.
enum class AccountFound
{
    Account,       ///< the account, live or its tombstone
    Gone,          ///< the server says it holds no such object
    NotTheAccount, ///< the record's GUID is not the account's it names
    CreatedSince,  ///< a record read by its DN: the object there now was made after the record
    Failed         ///< no answer of the server's that tells
};

struct AccountResolution
{
    AccountFound m_state = AccountFound::Failed;
    DirectoryAccount m_account;
    HRESULT m_hr = S_OK;
};

// The controller's clock against the scheduler's, read once per settle when a record first needs
// it, so that a journal settled without a look-up opens no connection.
class ControllerClock
{
public:
    ControllerClock(AdsSession& session, const ISchedulerClock& clock) : m_session(session), m_clock(clock) {}
    /// The controller's time less the scheduler's, in seconds, or why it could not be read.
    HRESULT Offset(double& dSeconds);

private:
    AdsSession& m_session;
    const ISchedulerClock& m_clock;
    bool m_bRead = false;
    double m_dSeconds = 0;
};

/// How far the controller's clock ran ahead of the scheduler's when the record was written: as its
/// pass read it at its bind, or for a record without it, as this settle reads it.
HRESULT RecordClockOffset(const JournalEntry& entry, ControllerClock& clock, double& dSeconds);

/// Reads the account of a record: by its GUID alone when it has one, else by its DN, where an
/// object created after the record is not its account.
AccountResolution ResolveAccount(AdsSession& session, const JournalEntry& entry, ControllerClock& clock);

// The records a member planted by the thousand name few accounts: each is read once per settle.
class ResolvedAccounts
{
public:
    const AccountResolution& Of(AdsSession& session, const JournalEntry& entry, ControllerClock& clock);

private:
    std::map<std::string, AccountResolution> m_resolved;
};
