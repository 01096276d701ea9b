#include "TorvikQuellbrookSch/AlertRun.h"

#include "core/directory/AdsErrorText.h"
#include "core/directory/DirectoryWrites.h"
#include "core/settings/ActionTemplateFile.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/JournalOutcome.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/text/SecretText.h"

namespace
{
const wxString RESET_LIST_UNREAD_STATUS = "Not performed: the reset list cannot be read";
const wxString EARLIER_UNCONFIRMED_STATUS =
    "Not performed: an earlier change of this account in this pass is not confirmed";
const wxString HELD_UNCONFIRMED_STATUS = "Not performed: an earlier change of this account is not confirmed yet";

/// What the error file and the mail say of a change made whose log line could not be written.
wxString UnloggedText(const wxString& strAccount, const wxString& strReason)
{
    return "The change to the account \"" + strAccount + "\" was made but could not be logged (" + strReason +
           "), so the pass stopped.";
}

/// What the error file and the mail say of a reset made whose account could not be put in the reset
/// list: until it is, the journal keeps it from being reset again.
wxString UnlistedText(const wxString& strAccount, const wxString& strReason)
{
    return "The password of the account \"" + strAccount +
           "\" was reset but the account could not be put in the reset list (" + strReason +
           "), so the pass stopped.";
}

/// What the error file says of a change whose answer was lost and whose outcome could not be read.
wxString UnconfirmedText(const wxString& strAction, const wxString& strAccount, const wxString& strReason)
{
    return "The change \"" + strAction + "\" to the account \"" + strAccount +
           "\" may have been made: its answer was lost and the account could not be read (" + strReason +
           "). The next pass looks again and logs it if it was made.";
}

bool TakesType(AccountTypeChoice type, const ActionSpec& spec, const CSelDomainUsersInfo& account)
{
    const bool bComputer = account.accountType.CmpNoCase("computer") == 0;
    const bool bUser = account.accountType.CmpNoCase("user") == 0;
    if (&spec == &kSetPassword && bComputer)
        return false;
    if (type == AccountTypeChoice::UsersOnly && bComputer)
        return false;
    if (type == AccountTypeChoice::ComputersOnly && bUser)
        return false;
    return true;
}
}

void AlertRun::RunAction(const ActionOrder& order, const CSelDomainUsersList& accounts, bool bMissingControllers)
{
    const ActionSpec& spec = *order.m_pSpec;
    CResultTable& table = m_result.*spec.m_table;
    table.SetColumns({"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail", "Inactivity Time(In days)",
                      spec.m_pszStatusTitle});
    table.RemoveAll();
    ActionLogState log{m_pLog->PrepareFolder(spec.m_kind)};
    wxString strUnlogged;

    AdsSession& session = m_pSessions->For(m_connection.m_account.m_strServer);
    const bool bContainer = &spec == &kMove && OpenContainer(session, m_request.m_strMoveTargetOU);
    ResetAccountList resets;
    if (&spec == &kSetPassword)
        resets = ReadResets(spec, log);

    bool bStopRequested = false;
    bool bTried = false;
    for (const CSelDomainUsersInfo& account : accounts)
    {
        // Looked for between changes: none is made once the run is being stopped.
        if (m_bStopped)
            break;
        if (m_stop.StopRequested())
        {
            bStopRequested = true;
            break;
        }
        const AccountAges ages = AgesOf(account, m_start);
        if (!TakesAccount(order, account, ages, resets))
            continue;
        const wxString* pRefusal = Refusal(spec, account, bMissingControllers, bContainer, log);
        const wxString strStatus =
            pRefusal ? *pRefusal : Change(spec, account, ages, session, resets, strUnlogged);
        bTried = bTried || !pRefusal;
        const size_t nRow = table.AddRow();
        table.SetCell(nRow, 0, account.sAMAccountName);
        table.SetCell(nRow, 1, account.accountType);
        table.SetCell(nRow, 2, account.distinguishedName);
        table.SetCell(nRow, 3, MailCell(account));
        table.SetCell(nRow, 4, InactivityText(ages));
        table.SetCell(nRow, 5, strStatus);
    }

    // A stop would cancel the mail: the pass that finishes the day lists these changes from the
    // day file.
    if (bStopRequested)
        m_bCut = true;
    else
        SendActionMail(order, table, strUnlogged, bTried);
    // Its status column holds the new passwords, which outlive the mail nowhere.
    if (&spec == &kSetPassword)
        table.RemoveAll();
}

// The reset list, with the resets a stopped pass left open.
ResetAccountList AlertRun::ReadResets(const ActionSpec& spec, ActionLogState& log)
{
    // A reset list that is there but cannot be read would reset every account again.
    SettingsRead<ResetAccountList> read = ResetAccountList::Read(m_folder.m_strName);
    if (read.IsDamaged())
    {
        NoteError(wxString(spec.m_pszName) + " was not performed: " + read.m_strReason);
        log.m_result = FileResult::Failure(read.m_strReason);
        log.m_bNoted = true;
        log.m_pRefusal = &RESET_LIST_UNREAD_STATUS;
    }
    ResetAccountList& resets = read.m_value;
    for (const wxString& strGuid : m_heldResets)
        resets.Add(strGuid);
    return resets;
}

// Whether the action takes the account: of its type, not excluded, inactive long enough, and not
// already as the action would leave it.
bool AlertRun::TakesAccount(const ActionOrder& order, const CSelDomainUsersInfo& account, const AccountAges& ages,
                            const ResetAccountList& resets) const
{
    const ActionSpec& spec = *order.m_pSpec;
    if (!TakesType(m_type, spec, account) || m_excluded.Contains(account.sAMAccountName))
        return false;
    if (!MeetsThreshold(ages, order.m_nDays))
        return false;
    if (&spec == &kSetPassword && !resets.CanReset(account.objectGUID))
        return false;
    if (&spec == &kDisable && account.accountStatus == "Disable")
        return false;
    return !(&spec == &kMove && IsAccountInOU(account.distinguishedName, m_request.m_strMoveTargetOU));
}

// Why the account is left alone, before any change of it is tried.
const wxString* AlertRun::Refusal(const ActionSpec& spec, const CSelDomainUsersInfo& account,
                                  bool bMissingControllers, bool bContainer, ActionLogState& log)
{
    if (m_unconfirmed.count(AccountKey(account)) != 0)
        return &EARLIER_UNCONFIRMED_STATUS;
    if (m_held.count(AccountKey(account)) != 0)
        return &HELD_UNCONFIRMED_STATUS;
    if (IsProtectedAccount(account))
        return &PROTECTED_ACCOUNT_STATUS;
    if (bMissingControllers)
        return &spec == &kSetPassword ? &RESET_DCS_UNAVAILABLE_STATUS : &ACTION_DCS_UNAVAILABLE_STATUS;
    if (&spec == &kMove && !bContainer)
        return &TARGET_NOT_OPENED_STATUS;
    if (!m_strJournalDamage.empty())
        return m_pJournalRefusal;
    if (!OpenLogBeforeChange(spec, log))
        return log.m_pRefusal;
    return nullptr;
}

bool AlertRun::OpenLogBeforeChange(const ActionSpec& spec, ActionLogState& log)
{
    // The day file is open before the first change, or no change is made; a failure is noted once.
    if (log.m_bOpen || log.m_bNoted)
        return log.m_bOpen;
    if (log.m_result)
        log.m_result = m_pLog->Open(spec.m_kind);
    log.m_bOpen = static_cast<bool>(log.m_result);
    if (!log.m_bOpen)
    {
        NoteError(wxString(spec.m_pszName) + " was not performed: " + log.m_result.m_strError);
        log.m_bNoted = true;
    }
    return log.m_bOpen;
}

wxString AlertRun::Change(const ActionSpec& spec, const CSelDomainUsersInfo& account, const AccountAges& ages,
                          AdsSession& session, ResetAccountList& resets, wxString& strUnlogged)
{
    JournalEntry entry = EntryFor(spec, account, ages);
    if (&spec == &kSetPassword)
    {
        // What tells a reset made from one not made when the answer is lost.
        const HRESULT hrRead = ReadPasswordLastSet(session, account.distinguishedName, entry.m_strBefore);
        // Shown as a reset that could not reach the account is: no session, or no such account.
        if (FAILED(hrRead))
            return AdsFailureText(FAILED(session.Open()) || hrRead == HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT)
                                     ? E_FAIL
                                     : hrRead);
    }
    if (!BeginRecord(spec, entry))
        return JOURNAL_NOT_WRITTEN_STATUS;

    int nOpened = 0;
    wxString strNewPassword;
    const HRESULT hr = SendChange(spec, account, session, nOpened, strNewPassword);
    // Only the server's own answer on the connection the change went out on tells a failure: a
    // time-out, a dropped connection (a change that went out is never sent again), a reopened one
    // or a local error after the request went out may hide a change the server made, and the
    // directory tells what became of it.
    bool bMade = SUCCEEDED(hr);
    if (!bMade && (!IsServerAnswer(hr) || session.OpenCount() != nOpened))
    {
        wxString strWhy;
        const ChangeOutcome outcome = ReadChangeOutcome(session, entry, strWhy);
        if (outcome == ChangeOutcome::Unknown)
            return UnconfirmedStatus(spec, account, strWhy, strNewPassword);
        bMade = outcome == ChangeOutcome::Made;
    }
    if (!bMade)
    {
        (void)m_pJournal->Close(entry);
        WipeSecret(strNewPassword);
        return AdsFailureText(hr);
    }
    return RecordMade(spec, account, entry, resets, strUnlogged, strNewPassword);
}

// The journal's record of the change, its day-file line included.
JournalEntry AlertRun::EntryFor(const ActionSpec& spec, const CSelDomainUsersInfo& account,
                                const AccountAges& ages) const
{
    JournalEntry entry;
    entry.m_kind = spec.m_kind;
    entry.m_strDayFile = ActionLogDayFileName(m_start);
    // What the outcome is read by, whatever becomes of the DN.
    entry.m_strGuid = account.objectGUID;
    entry.m_strClockOffset = m_strClockOffset;
    // The line's time is taken before the change, so that the journal holds the very line the change
    // gets and a later pass tells it apart from an earlier change of the account that day.
    entry.m_record = {account.sAMAccountName,
                      account.accountType,
                      account.distinguishedName,
                      account.mail,
                      wxString(),
                      ActionLogTime(m_clock.Now()),
                      InactivityText(ages),
                      ages.m_nAgeDays < 0 ? NOT_AVAILABLE_CELL : Decimal(ages.m_nAgeDays)};
    wxString& strDetail = entry.m_record.m_strDetail;
    switch (spec.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        strDetail = account.objectGUID;
        break;
    case ActionLogKind::Disable:
        strDetail = "Disable";
        break;
    case ActionLogKind::Move:
        strDetail = m_request.m_strMoveTargetOU;
        break;
    case ActionLogKind::Delete:
        strDetail = "Delete";
        break;
    }
    return entry;
}

// A change whose record could not be written is not made; the failure is noted once.
bool AlertRun::BeginRecord(const ActionSpec& spec, JournalEntry& entry)
{
    const FileResult begun = m_pJournal->Begin(entry);
    if (begun)
        return true;
    if (!m_bJournalNoted)
        NoteError(wxString(spec.m_pszName) + " was not performed: " + begun.m_strError);
    m_bJournalNoted = true;
    return false;
}

// Sends the change; nOpened is how often the session had opened when it went out.
HRESULT AlertRun::SendChange(const ActionSpec& spec, const CSelDomainUsersInfo& account, AdsSession& session,
                             int& nOpened, wxString& strNewPassword) const
{
    const wxString& strDN = account.distinguishedName;
    IChangeObserver* pObserver = m_request.m_pObserver;
    if (pObserver)
        pObserver->BeforeChange(account.sAMAccountName);
    nOpened = session.OpenCount();
    HRESULT hr = E_FAIL;
    switch (spec.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        strNewPassword = NewGuidString();
        hr = SetAccountPassword(session, strDN, strNewPassword);
        break;
    case ActionLogKind::Disable:
        hr = DisableAccount(session, strDN);
        break;
    case ActionLogKind::Move:
        hr = MoveAccount(session, strDN, m_request.m_strMoveTargetOU);
        break;
    case ActionLogKind::Delete:
        hr = DeleteAccount(session, strDN, DeleteClassOf(account));
        break;
    }
    if (pObserver)
        pObserver->AfterAnswer(account.sAMAccountName);
    return hr;
}

// A change whose answer was lost and whose outcome the directory did not tell: its record stays open
// for the next pass to settle, and no other change is made to the account in this one.
wxString AlertRun::UnconfirmedStatus(const ActionSpec& spec, const CSelDomainUsersInfo& account,
                                     const wxString& strWhy, wxString& strNewPassword)
{
    m_unconfirmed.insert(AccountKey(account));
    NoteError(UnconfirmedText(spec.m_pszName, account.sAMAccountName, strWhy));
    wxString strStatus = "Not confirmed (" + strWhy + ")";
    // Should the reset have reached the directory, its password is known nowhere else.
    if (&spec == &kSetPassword)
        strStatus += ": if the password was reset, it is " + strNewPassword;
    WipeSecret(strNewPassword);
    return strStatus;
}

// A change made: its line logged whatever became of the mail settings (the log is the lasting
// record), a reset's account listed, then its record closed.
wxString AlertRun::RecordMade(const ActionSpec& spec, const CSelDomainUsersInfo& account, const JournalEntry& entry,
                              ResetAccountList& resets, wxString& strUnlogged, wxString& strNewPassword)
{
    const FileResult logged = m_pLog->Append(spec.m_kind, entry.m_record);
    // A reset's record is closed only once the reset list holds the account too: until then the
    // journal keeps it from another reset, and the next pass lists it.
    FileResult listed = FileResult::Success();
    if (&spec == &kSetPassword)
    {
        listed = AppendResetAccount(m_folder.m_strName, account.objectGUID);
        if (listed)
            resets.Add(account.objectGUID);
    }
    if (logged && listed)
        (void)m_pJournal->Close(entry);
    else
    {
        // The journal keeps it: the next pass logs it.
        strUnlogged = !logged ? UnloggedText(account.sAMAccountName, logged.m_strError)
                              : UnlistedText(account.sAMAccountName, listed.m_strError);
        NoteError(strUnlogged);
        m_bStopped = true;
    }
    wxString strStatus;
    if (&spec == &kSetPassword)
        strStatus = strNewPassword;
    else
        strStatus = spec.m_pszSuccess + (&spec == &kMove ? m_request.m_strMoveTargetOU : wxString());
    if (!logged && &spec != &kSetPassword)
        strStatus += " (not logged)";
    WipeSecret(strNewPassword);
    return strStatus;
}
