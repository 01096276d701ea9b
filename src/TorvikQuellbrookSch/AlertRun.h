#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/string.h>

#include "core/directory/AccountQuery.h"
#include "core/directory/ExclusionList.h"
#include "core/reports/AccountReportSearch.h"
#include "core/reports/ActionLog.h"
#include "core/reports/AlertMailTable.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/EmailSettingsFile.h"
#include "core/settings/ResetAccountList.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "TorvikQuellbrookSch/AlertActionRules.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "TorvikQuellbrookSch/SendReportMail.h"
#include "platform/adsi/AdsSession.h"
#include "platform/text/SecretText.h"

// One run of the alert and action engine for one domain (see CAlertActionEngine.h). Its flow is in
// CAlertActionEngine.cpp, its mails in AlertRunMail.cpp, its changes in AlertRunChanges.cpp.

inline const wxString ALERT_QUERY_FAILED_TEXT = "The account query failed, so no action was performed: ";
inline const wxString ALERT_MISSING_UNITS_TEXT = "The alert's units that could not be found were skipped: ";
inline const wxString ALERT_NO_UNIT_FOUND_TEXT = "None of the alert's units could be found, so no action was performed: ";
inline const wxString LOG_NOT_OPENED_STATUS = "Not performed: the action log cannot be written";
inline const wxString JOURNAL_NOT_WRITTEN_STATUS = "Not performed: the journal of changes cannot be written";
inline const wxString JOURNAL_DAMAGED_STATUS = "Not performed: the journal of changes cannot be read";

/// An account as the pass knows it from one query to the next: by its objectGUID, which a move
/// leaves as it was, or by its name when the directory gave none.
inline wxString AccountKey(const wxString& strGuid, const wxString& strDN)
{
    return strGuid.empty() ? "DN:" + strDN.Lower() : strGuid.Upper();
}

inline wxString AccountKey(const CSelDomainUsersInfo& account)
{
    return AccountKey(account.objectGUID, account.distinguishedName);
}

inline wxString Decimal(long n)
{
    return wxString::Format("%ld", n);
}

/// The inactivity cell of the mails and the logs.
inline wxString InactivityText(const AccountAges& ages)
{
    return ages.m_bNeverLoggedOn ? NEVER_LOGON_CELL : Decimal(ages.m_nInactiveDays);
}

/// What differs between the four actions.
struct ActionSpec
{
    ActionLogKind m_kind;
    const char* m_pszName;        ///< in the texts about a skipped action
    const char* m_pszStatusTitle; ///< the last column of its table
    const char* m_pszTitle;
    const char* m_pszSubject;
    const char* m_pszCopyName;
    const char* m_pszSuccess;
    CResultTable AlertRunResult::*m_table;
};

// One object each, so that an action is told by its address.
inline const ActionSpec kSetPassword{ActionLogKind::SetRandomPassword,
                                     "Set Random Password",
                                     "Set Random Password Status",
                                     "Alert : Random password was set by Torvik Quellbrook",
                                     "Random password was set by Torvik Quellbrook",
                                     SET_PASSWORD_MAIL_COPY_NAME,
                                     "",
                                     &AlertRunResult::m_setPassword};
inline const ActionSpec kDisable{ActionLogKind::Disable,
                                 "Disable Account",
                                 "Disable Account Status",
                                 "Alert : Inactive account was disabled by Torvik Quellbrook",
                                 "Inactive account was disabled by Torvik Quellbrook",
                                 DISABLE_MAIL_COPY_NAME,
                                 "Successfully Disable",
                                 &AlertRunResult::m_disable};
inline const ActionSpec kMove{ActionLogKind::Move,
                              "Move To OU",
                              "Move To OU Status",
                              "Alert : Inactive account was moved by Torvik Quellbrook",
                              "Inactive account was moved by Torvik Quellbrook",
                              MOVE_MAIL_COPY_NAME,
                              "Successfully Moved to:-",
                              &AlertRunResult::m_move};
inline const ActionSpec kDelete{ActionLogKind::Delete,
                                "Delete Account",
                                "Delete Account Status",
                                "Alert : Inactive account was deleted by Torvik Quellbrook",
                                "Inactive account was deleted by Torvik Quellbrook",
                                DELETE_MAIL_COPY_NAME,
                                "Delete Successfully",
                                &AlertRunResult::m_delete};

/// One action as the template asks for it.
struct ActionOrder
{
    const ActionSpec* m_pSpec;
    bool m_bOn;
    wxString m_strDays;
    bool m_bNotify;
    int m_nDays = 0;
    bool m_bDaysOk = false;
};

/// An action's day file: whether its folder could be made, then whether it is open.
struct ActionLogState
{
    FileResult m_result;
    bool m_bOpen = false;
    bool m_bNoted = false; ///< the failure is in the error file
    const wxString* m_pRefusal = &LOG_NOT_OPENED_STATUS; ///< the status of an account not acted on
};

/// The whole state of one run.
class AlertRun
{
public:
    AlertRun(const ISchedulerClock& clock, const AlertRunRequest& request, const StopToken& stop,
             CSchedulerNotes& notes, CAlertDays& days)
        : m_clock(clock), m_request(request), m_stop(stop), m_notes(notes), m_days(days)
    {
    }
    ~AlertRun()
    {
        m_mail.WipePassword();
        WipeSecret(m_connection.m_account.m_strPassword);
    }
    AlertRun(const AlertRun&) = delete;
    AlertRun& operator=(const AlertRun&) = delete;

    void Run();
    AlertRunResult& Result() { return m_result; }

private:
    // The run's flow (CAlertActionEngine.cpp).
    /// False when the run ends here: the folder is gone or the bind failed.
    bool Bind();
    /// False when the stop came during the settle: what it did not reach stays open.
    bool SettleJournal();
    void MakeCopyFolder();
    wxString UnitText() const;
    /// False when the stop came during the query: nothing was done.
    bool QueryAccounts();
    /// reasons: beside each unavailable controller, why; missingUnits: the chosen units the
    /// directory does not hold; bNoUnitFound: it holds none of them.
    bool Query(CSelDomainUsersList& accounts, std::vector<wxString>& unavailable, std::vector<wxString>& reasons,
               wxString& strError, std::vector<wxString>& missingUnits, bool& bNoUnitFound);
    /// The alert mail's columns, and the template's name when they cannot be read.
    wxString ReadAlertColumns(std::vector<AlertMailColumn>& columns);
    std::vector<ActionOrder> ReadOrders(std::vector<wxString>& notes);
    void ReadActionSettings();
    void RunActions(const std::vector<ActionOrder>& orders);
    void NoteError(const wxString& strText) const { AppendDomainErrorLine(m_folder.m_strPath, strText); }
    void NoteUnavailable(const std::vector<wxString>& unavailable, const std::vector<wxString>& reasons) const;

    // The day's state (AlertRunDay.cpp).
    /// The run's day: the one its file holds when that day is open, else a new one.
    void OpenDay(const CDateTime& runDay);
    /// Where each action's own lines begin in its day file; an entry for those lines to be mailed.
    void MarkOwnLines();
    /// The lines of earlier passes that no mail listed, for the action's mail.
    std::vector<ActionLogRecord> EarlierLines(ActionLogKind kind) const;
    /// The records of a day file now; one that cannot be read is named once, as holding none.
    std::vector<ActionLogRecord> DayFileRecords(const wxString& strDayFilePath) const;
    /// The action's lines are listed (or no mail is wanted): none is listed again.
    void DropUnmailed(ActionLogKind kind);
    void CloseDay();
    void StoreDay();

    // The mails (AlertRunMail.cpp).
    void ReadMailSettings();
    /// False when its mail was due and did not go.
    bool RunAlert(const std::vector<AlertMailColumn>& columns, std::vector<wxString> notes,
                  const wxString& strDamagedTemplate);
    void FillAlertRow(const std::vector<AlertMailColumn>& columns, const CSelDomainUsersInfo& account,
                      const AccountAges& ages, size_t nRow);
    wxString Header(const wxString& strTitle, const wxString& strPeriod, const ActionSpec* pAction,
                    size_t nRows) const;
    /// bTried: the action tried a change of this run's (else it left every account of its table alone).
    void SendActionMail(const ActionOrder& order, const CResultTable& table, const wxString& strUnlogged,
                        bool bTried);
    bool Send(const wxString& strBody, const wxString& strSubject, const wxString& strCopyName);

    // The changes (AlertRunChanges.cpp).
    void RunAction(const ActionOrder& order, const CSelDomainUsersList& accounts, bool bMissingControllers);
    ResetAccountList ReadResets(const ActionSpec& spec, ActionLogState& log);
    bool TakesAccount(const ActionOrder& order, const CSelDomainUsersInfo& account, const AccountAges& ages,
                      const ResetAccountList& resets) const;
    /// Why the account is left alone with no change tried, or none: the change is tried.
    const wxString* Refusal(const ActionSpec& spec, const CSelDomainUsersInfo& account, bool bMissingControllers,
                            bool bContainer, ActionLogState& log);
    bool OpenLogBeforeChange(const ActionSpec& spec, ActionLogState& log);
    wxString Change(const ActionSpec& spec, const CSelDomainUsersInfo& account, const AccountAges& ages,
                    AdsSession& session, ResetAccountList& resets, wxString& strUnlogged);
    JournalEntry EntryFor(const ActionSpec& spec, const CSelDomainUsersInfo& account, const AccountAges& ages) const;
    bool BeginRecord(const ActionSpec& spec, JournalEntry& entry);
    HRESULT SendChange(const ActionSpec& spec, const CSelDomainUsersInfo& account, AdsSession& session,
                       int& nOpened, wxString& strNewPassword) const;
    wxString UnconfirmedStatus(const ActionSpec& spec, const CSelDomainUsersInfo& account, const wxString& strWhy,
                               wxString& strNewPassword);
    wxString RecordMade(const ActionSpec& spec, const CSelDomainUsersInfo& account, const JournalEntry& entry,
                        ResetAccountList& resets, wxString& strUnlogged, wxString& strNewPassword);

    const ISchedulerClock& m_clock;
    const AlertRunRequest& m_request;
    /// Asked between the steps, the changes and the mails, and handed to the settle and the mails.
    StopToken m_stop;
    CSchedulerNotes& m_notes;
    CAlertDays& m_days;
    AlertRunResult m_result;
    /// The request's folder: its name, and its path once the run found it.
    DomainFolderRef m_folder;
    ConnectionSettings m_connection;
    wxString m_strCopyFolder;
    wxString m_strUnitText;
    CSelDomainUsersList m_accounts;
    bool m_bQueryFailed = false;
    wxString m_strQueryError;
    /// None of the chosen units is there: nothing is acted on.
    bool m_bNoUnitFound = false;
    wxString m_strWarning;
    bool m_bMissingControllers = false;
    CDateTime m_start;
    wxString m_strGenerated;
    bool m_bMail = false;
    EmailSettings m_mail;
    std::vector<wxString> m_exclusions;
    CExclusionSet m_excluded{{}};
    wxString m_strExcludedShown;
    AccountTypeChoice m_type = AccountTypeChoice::Both;
    std::unique_ptr<ActionLogWriter> m_pLog;
    /// One connection per controller for the whole pass: the test bind, both queries and every change.
    std::unique_ptr<AdsSessions> m_pSessions;
    /// Set once a change was made that its log does not hold: nothing more is done.
    bool m_bStopped = false;
    /// Set when the settle found changes made that it could not log either.
    bool m_bSettleUnlogged = false;
    /// Every change is in it before it is sent.
    std::unique_ptr<CActionJournal> m_pJournal;
    /// How far the controller's clock ran ahead of the wall clock at the bind, for the journal's
    /// records (see JournalEntry); empty when the controller gave no time.
    wxString m_strClockOffset;
    bool m_bJournalNoted = false;
    /// Why the journal cannot be read whole; while it cannot, no change is made.
    wxString m_strJournalDamage;
    /// Resets a stopped pass left open: not made again before they are settled.
    std::vector<wxString> m_heldResets;
    /// The accounts (AccountKey) with a change whose outcome is not known: no further change is
    /// made to them in this pass, which could not be told apart from it; the next pass settles it.
    std::set<wxString> m_unconfirmed;
    /// The accounts of records the settle left open: left alone by this pass too.
    std::set<wxString> m_held;
    wxString m_strDayPath;
    AlertDayState m_day;
    /// The run finishes a day whose alert an earlier pass sent.
    bool m_bDayCarriedOn = false;
    /// How many records each action's day file held when this run's actions began.
    std::map<ActionLogKind, long> m_ownFirst;
    /// Set when a stop or a change that could not be logged cut the actions short.
    bool m_bCut = false;
    /// The status of an account not acted on while the journal cannot be used.
    const wxString* m_pJournalRefusal = &JOURNAL_DAMAGED_STATUS;
};
