#pragma once
#include <initializer_list>

#include <wx/string.h>

// The program folder's layout, the contract on disk between the programs: every folder and file
// that one program writes and another finds by its name is named here once, and every path to one
// is built from these names, so that a change of the layout cannot miss a reader.
//
//   info/<domain folder>/      one folder per domain (DomainFolder.h), holding
//       AdsSetting/ AlertSetting/ EmailSetting/ EnableUserSetting/
//       ScheduleSetting/ TemplateSetting/ ActionSetting/     its settings files
//       LogData/               the action logs
//       error.txt              what went wrong, for the administrator alone
//   TempData/                  the locks, and
//       TQBK Backup/           the scheduler's run logs
//       TQBKjournal/           its journals
//       TQBKday/               what each domain's alert pass has done of its day
//       TQBKmaildata/          the mail data files and the reset lists
//       serviceErrorLog.txt    why the service could not be installed or started
//   AlertLogData/  ScheduleLogData/    copies of the mails the scheduler sent
//   ZMRKReports/               the scheduled reports' files

// In the program folder.
constexpr char kInfoFolder[] = "info";
constexpr char kTempDataFolder[] = "TempData";
constexpr char kAlertCopyFolder[] = "AlertLogData";
constexpr char kScheduleCopyFolder[] = "ScheduleLogData";
constexpr char kScheduledReportsFolder[] = "ZMRKReports";
// In TempData.
constexpr char kRunLogsFolder[] = "TQBK Backup";
constexpr char kJournalsFolder[] = "TQBKjournal";
constexpr char kAlertDaysFolder[] = "TQBKday";
constexpr char kMailDataFolder[] = "TQBKmaildata";
constexpr char kServiceErrorLogName[] = "serviceErrorLog.txt";
// In a domain folder.
constexpr char kAdsSettingFolder[] = "AdsSetting";
constexpr char kAlertSettingFolder[] = "AlertSetting";
constexpr char kEmailSettingFolder[] = "EmailSetting";
constexpr char kEnableUserSettingFolder[] = "EnableUserSetting";
constexpr char kScheduleSettingFolder[] = "ScheduleSetting";
constexpr char kTemplateSettingFolder[] = "TemplateSetting";
constexpr char kActionSettingFolder[] = "ActionSetting";
constexpr char kLogDataFolder[] = "LogData";
constexpr char kDomainErrorFileName[] = "error.txt";

/// A path in a folder: the pieces after the folder, one "/" before each, whether or not the folder
/// ends in one; an empty folder gives the path relative to it.
inline wxString FolderPiecesPath(const wxString& strFolder, std::initializer_list<wxString> pieces)
{
    wxString strPath = strFolder;
    for (const wxString& strPiece : pieces)
        strPath += (strPath.empty() || strPath.EndsWith("/") ? wxString() : wxString("/")) + strPiece;
    return strPath;
}

/// A path in a program folder, given with or without its trailing "/".
inline wxString ProgramFolderPath(const wxString& strProgramFolder, std::initializer_list<wxString> pieces)
{
    return FolderPiecesPath(strProgramFolder, pieces);
}

/// A path in a domain folder, given with or without its trailing "/".
inline wxString DomainFolderPath(const wxString& strDomainFolder, std::initializer_list<wxString> pieces)
{
    return FolderPiecesPath(strDomainFolder, pieces);
}
