#pragma once
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

class CTorvikQuellbrookSchDlg;

// Every mail of the scheduler: the alert and action notifications and the schedules' report
// mails. Each is sent through the scheduler's mail manager, and a copy of it is kept as a message
// file under the copy folder's "Success" or "Failed", whatever became of the send.

inline const char* const SCHEDULER_REPORT_FOLDER = "ZMRKReports";
inline const char* const ALERT_COPY_FOLDER = "AlertLogData";
inline const char* const SCHEDULE_COPY_FOLDER = "ScheduleLogData";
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

/// The report text of a schedule mail: the fixed sentence, and when strNoBlankReports is "Yes"
/// (letter case ignored) and the list is not empty, the blank reports, each "," of the list
/// turned into a line break.
wxString ScheduleMailReportText(const wxString& strNoBlankReports, const wxString& strBlankReports);

/// The file name of a saved copy: the copy name, a blank, month_day_year,hour_minute_second_ms
/// of the local time (no leading zeros), ".eml".
wxString MailCopyFileName(const wxString& strCopyName, const wxDateTime& localTime);

/// Sends one mail with the three lists of attachments (the never-logged-on, real-last-logon and
/// inactive-accounts report files of a schedule; empty for the alert and action mails), then keeps
/// its copy. strBody empty: a schedule's report mail with the report text as body. strPort is
/// read as its leading number; strSSL and strAuthentication "Yes" (letter case ignored) turn SSL
/// and the logon on. strCopyFolder, made by the caller, gets "Success" or "Failed" with the copy;
/// the set-password notification, which shows the new passwords, goes only over TLS, never through
/// the external sender, and its copy is sealed with the machine key. bScheduleMail: the report
/// folder is deleted after the send, also after a failed one. A listed file that is not there is
/// not attached, and the mail names it, after the files of notWritten (names such as "Inactive
/// Accounts Report.PDF" that the builders could not write).
void SendReportMail(CTorvikQuellbrookSchDlg& dlg, const std::vector<wxString>& neverLoggedOnFiles,
                    const std::vector<wxString>& realLastLogonFiles, const std::vector<wxString>& inactiveFiles,
                    wxString strBody, wxString strSubject, wxString strRecipients, wxString strServer,
                    wxString strPort, wxString strUser, wxString strPassword, wxString strSender, wxString strSSL,
                    wxString strAuthentication, wxString strCopyName, wxString strCopyFolder, bool bScheduleMail,
                    wxString strNoBlankReports, wxString strBlankReports,
                    const std::vector<wxString>& notWritten = {});

/// SendReportMail with the five lists of an action-report schedule: All Action, Set Password,
/// Account Disabled, Account Moved and Account Deleted report files, attached in that order.
void SendActionReportMail(CTorvikQuellbrookSchDlg& dlg, const std::vector<wxString>& allActionFiles,
                          const std::vector<wxString>& setPasswordFiles, const std::vector<wxString>& disabledFiles,
                          const std::vector<wxString>& movedFiles, const std::vector<wxString>& deletedFiles,
                          wxString strBody, wxString strSubject, wxString strRecipients, wxString strServer,
                          wxString strPort, wxString strUser, wxString strPassword, wxString strSender,
                          wxString strSSL, wxString strAuthentication, wxString strCopyName,
                          wxString strCopyFolder, bool bScheduleMail, wxString strNoBlankReports,
                          wxString strBlankReports, const std::vector<wxString>& notWritten = {});
