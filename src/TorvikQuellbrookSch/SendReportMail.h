#pragma once
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/settings/EmailSettingsFile.h"
#include "platform/process/StopToken.h"

// Every mail of the scheduler: the alert and action notifications and the schedules' report
// mails. Each is sent through the scheduler's mail manager, and a copy of it is kept as a message
// file under the copy folder's "Success" or "Failed", whatever became of the send.

inline const char* const MAIL_COPY_SENT_FOLDER = "Success";
inline const char* const MAIL_COPY_FAILED_FOLDER = "Failed";

/// Copy names of the alert and action mails.
inline const char* const ALERT_MAIL_COPY_NAME = "Notification";
inline const char* const SET_PASSWORD_MAIL_COPY_NAME = "Set Random Password Inactive Account Notification";
inline const char* const DISABLE_MAIL_COPY_NAME = "Set Disable Inactive Account Notification";
inline const char* const MOVE_MAIL_COPY_NAME = "Inactive Account Move To OUs Notification";
inline const char* const DELETE_MAIL_COPY_NAME = "Deleted Inactive Account Notification";

/// The body of a schedule's report mail.
inline const char* const SCHEDULE_MAIL_SENTENCE =
    "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail.";
inline const char* const SCHEDULE_MAIL_BLANK_LABEL = "<br><b>Found Blank Report(s) Name :- </b>";
inline const char* const SCHEDULE_MAIL_MISSING_LABEL = "<br><b>Missing Report File(s) :- </b>";
/// Around the warning line of a schedule's report mail, as the alert mails show theirs.
inline const char* const SCHEDULE_MAIL_WARNING_START = "<br><b><font color=red>";
inline const char* const SCHEDULE_MAIL_WARNING_END = "</font></b>";

/// The report text of a schedule mail: the fixed sentence, and when bNoBlankReports and the list
/// is not empty, the blank reports, each "," of the list turned into a line break.
wxString ScheduleMailReportText(bool bNoBlankReports, const wxString& strBlankReports);

/// The file name of a saved copy: the copy name, a blank, month_day_year,hour_minute_second_ms
/// of the local time (no leading zeros), ".eml".
wxString MailCopyFileName(const wxString& strCopyName, const wxDateTime& localTime);

/// One mail of the scheduler.
struct SchedulerMail
{
    wxString m_strProgramFolder; ///< with a trailing "/": the report folder removed after a schedule mail
    /// The domain folder's name whose report files a schedule mail removes; no other's ever are.
    wxString m_strReportFolder;
    /// The report files, report after report (the never-logged-on, real-last-logon and inactive
    /// accounts reports of an account schedule; All Action, Set Password, Account Disabled,
    /// Account Moved and Account Deleted of an action schedule); none for the alert and action mails.
    std::vector<std::vector<wxString>> m_attachments;
    /// Empty: a schedule's report mail, with the report text as body.
    wxString m_strBody;
    wxString m_strSubject;
    wxString m_strRecipients;
    EmailSettings m_server;
    wxString m_strCopyName;
    wxString m_strCopyFolder; ///< made by the caller; gets "Success" or "Failed" with the copy
    /// The domain folder whose "error.txt" says why the mail failed; empty: standard error, the
    /// service's log.
    wxString m_strDomainFolder;
    /// A schedule's mail: the report folder is deleted after the send, also after a failed one.
    bool m_bScheduleMail = false;
    /// The schedule names its blank reports instead of sending them.
    bool m_bNoBlankReports = false;
    wxString m_strBlankReports; ///< names each followed by ","
    /// Files such as "Inactive Accounts Report.PDF" that the builders could not write.
    std::vector<wxString> m_notWritten;
    /// What the reader of a schedule's mail must be told about its reports (the units they passed
    /// over); empty: nothing.
    wxString m_strWarning;
    /// The sender's stop: the send ends at its next wait and tries no other transport.
    StopToken m_stop;
};

/// Sends one mail, then keeps its copy; a mail that failed is named once, by its copy's path, with
/// the mail manager's reason in the domain's "error.txt". The port is read as its leading number; the
/// set-password notification, which shows the new passwords, goes only over TLS, never through
/// the external sender, and its copy is sealed with the machine key. A listed file that is not
/// there is not attached, and the mail names it, after the files of m_notWritten. True when it was sent.
bool SendReportMail(const SchedulerMail& mail);

/// The same send for an action-report schedule, whose five lists are attached in their order.
bool SendActionReportMail(const SchedulerMail& mail);
