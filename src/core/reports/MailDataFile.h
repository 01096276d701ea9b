#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/ProgramLayout.h"
#include "platform/files/SettingsRead.h"

// The data file through which the mail manager hands a mail to the external sender, and the
// sender's arguments. Two forms: the main program's (the body travels as an argument) and the
// scheduler's (the body is in the file).

inline const wxString MAIL_DATA_FOLDER = ProgramFolderPath("", {kTempDataFolder, kMailDataFolder}) + "/";
inline const char* const MAIL_DATA_FILE_MAIN = "emaildatafileforMain";
inline const char* const MAIL_DATA_FILE_SCHEDULER = "emaildatafile";
inline const char* const MAIL_DATA_AUTH_MARKER = "bAuthTRUE";
inline const char* const MAIL_DATA_SSL_MARKER = "bSSSTRUE";
inline const char* const MAIL_DATA_ATTACHMENT_MARKER = "@";

inline const char* const MAIL_SENDER_PROGRAM = "QBK_MailSender";
inline const char* const MAIL_SENDER_ARG_MAIN = "MAIN";
inline const char* const MAIL_SENDER_ARG_SCHEDULER = "SCH";
inline const char* const MAIL_SENDER_ARG_BODY_IN_FILE = "bodypart";

/// Names a PEM file of root certificates the external sender and the scheduler's mails trust besides
/// the system's (tests name their CA here; a private CA in use belongs in the system's store).
inline const char* const MAIL_SENDER_EXTRA_CA_VARIABLE = "TORVIKQB_EXTRA_CA";

/// Exit code of the external sender for a mail it sent; any other code means not sent.
constexpr int MAIL_SENDER_SENT = 1;

enum class MailDataForm
{
    MainProgram, ///< "emaildatafileforMain": at most one attachment, no body
    Scheduler    ///< "emaildatafile": any number of attachments, then the body
};

/// What a data file holds.
struct MailDataFields
{
    wxString m_strServer;
    bool m_bAuthentication = false;
    wxString m_strUserName;
    wxString m_strPassword; ///< the protected form (the password codec's); the sender opens it
    bool m_bSSL = false;
    wxString m_strSender;
    wxString m_strRecipients; ///< the whole list as the caller gave it
    int m_nPort = 0;
    wxString m_strSubject;
    /// The main program's form holds only the first path; the scheduler's every non-empty one.
    std::vector<wxString> m_attachments;
    wxString m_strBody; ///< the scheduler's form only
};

/// The data file's bytes (UTF-16LE, no byte-order mark, line feeds only).
std::string MailDataFileBytes(const MailDataFields& fields, MailDataForm form);

/// Reads a data file's bytes back; damaged, with the reason, when they are not of the form.
SettingsRead<MailDataFields> ParseMailDataFile(const std::string& bytes, MailDataForm form);

/// The data file's path under a program folder (which ends with "/"): in the running account's own
/// folder of MAIL_DATA_FOLDER, named by its user id, which no other account may enter.
wxString MailDataFilePath(const wxString& strProgramFolder, MailDataForm form);

/// Writes the data file: the data folders made when missing, the account's folder private and
/// checked, the file made exclusively for this account only.
FileResult WriteMailDataFile(const wxString& strProgramFolder, MailDataForm form, const std::string& bytes);

/// Reads the data file as the sender does, and removes it: refused unless it lies in this
/// account's private folder and is a file of this account that nobody else may read.
FileResult TakeMailDataFile(const wxString& strProgramFolder, MailDataForm form, std::string& bytes);

/// Removes the account's data file of one form, or of both, when it is there.
void RemoveMailDataFile(const wxString& strProgramFolder, MailDataForm form);
/// Removes what a sender killed before reading its file left behind; called when a program starts.
void RemoveLeftOverMailDataFiles(const wxString& strProgramFolder);
