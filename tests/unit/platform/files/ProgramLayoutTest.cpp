/*
 * Pins the stored folder layout as literal text, so that a changed folder constant or path builder
 * shows up as a failed comparison. The builders start either from the program folder or from one
 * domain's folder, and the tables set their results against the full expected path. One test goes
 * to the disk instead, to show where a domain's error line really lands. A last table covers how
 * the two joining functions treat a trailing slash.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "core/reports/MailDataFile.h"
#include "core/settings/ActionTemplateCheck.h"
#include "core/settings/ActionTemplateFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/AlertTemplateFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/EmailSettingsFile.h"
#include "core/settings/ScheduleFile.h"
#include "platform/service/SchedulerService.h"
#include "support/TempFolder.h"

// The folders and files the programs find each other's data by, as each of their readers and
// writers builds the path: the layout stored program folders have, which no build may move.
TEST(ProgramLayout, EveryPathIsWhereTheStoredProgramFoldersHaveIt)
{
    const wxString strProgram = "/opt/tqb/";
    const wxString strDomain = "/opt/tqb/info/QUELL";
    // Builders differ in what they start from: ConnectionFilePath gets the domain's folder, while
    // ActionJournalPath gets "/opt/tqb/" and the bare name "QUELL" and puts TempData/TQBKjournal
    // between them. The report format shows up twice in its path, as the folder CSV and as the
    // ending .CSV.
    const struct
    {
        wxString built;
        const char* expected;
    } cases[] = {
        {ConnectionFilePath(strDomain), "/opt/tqb/info/QUELL/AdsSetting/AdsSettingFile"},
        {AlertSettingsFilePath(strDomain), "/opt/tqb/info/QUELL/AlertSetting/NotificationFile"},
        {EmailSettingsFilePath(strDomain), "/opt/tqb/info/QUELL/EmailSetting/selectEmailsettingfile"},
        {ScheduleFilePath(strDomain, "Weekly"), "/opt/tqb/info/QUELL/ScheduleSetting/Weekly"},
        {AlertTemplateFolder(strDomain), "/opt/tqb/info/QUELL/TemplateSetting"},
        {ActionTemplateFolder(strDomain), "/opt/tqb/info/QUELL/ActionSetting"},
        {ActionTemplateFilePath(strDomain, "Disable"), "/opt/tqb/info/QUELL/ActionSetting/Disable"},
        {ActionJournalPath(strProgram, "QUELL"), "/opt/tqb/TempData/TQBKjournal/QUELL"},
        {AlertDayFilePath(strProgram, "QUELL"), "/opt/tqb/TempData/TQBKday/QUELL"},
        {ScheduledReportPath(strProgram, "Inactive Users", "Weekly", ReportFormat::Csv),
         "/opt/tqb/ZMRKReports/CSV/Weekly/Inactive Users.CSV"},
        {RunLogPath(strProgram, kAlertRunLogName), "/opt/tqb/TempData/TQBK Backup/ZMRKAlertlogfile"},
        {strProgram + MAIL_DATA_FOLDER, "/opt/tqb/TempData/TQBKmaildata/"},
        {strProgram + SERVICE_ERROR_LOG, "/opt/tqb/TempData/serviceErrorLog.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected);

    // The names are joined with a blank after each, so a single comparison covers their spelling,
    // order and number; the expected text ends in a blank for the same reason.
    wxString strSubfolders;
    for (const wxString& strSub : DOMAIN_SUBFOLDERS)
        strSubfolders += strSub + " ";
    EXPECT_EQ(strSubfolders,
              "AdsSetting AlertSetting EmailSetting EnableUserSetting ScheduleSetting TemplateSetting ActionSetting ");
}

TEST(ProgramLayout, TheDomainErrorFileIsTheDomainFoldersErrorTxt)
{
    TempFolder folder;
    // The domain's folder is made beforehand but error.txt is not: the append has to create the
    // file, and it ends the line in CR LF itself.
    ASSERT_TRUE(std::filesystem::create_directory(folder.Path("QUELL")));
    AppendDomainErrorLine(wxString::FromUTF8(folder.Path("QUELL")), "the server did not answer");
    EXPECT_EQ(ReadAllBytes(folder.Path("QUELL/error.txt")), "the server did not answer\r\n");
}

// Callers hold their folders with and without the trailing "/": the path is the same either way,
// and an empty folder leaves the path relative.
TEST(ProgramLayout, AFolderWithOrWithoutItsTrailingSlashGivesOnePath)
{
    // Joining may neither double nor drop the slash, so "/opt/tqb/" and "/opt/tqb" give the same
    // text. An empty folder gets no slash, because "/TempData/serviceErrorLog.txt" would name a
    // place at the root of the file system.
    const struct
    {
        wxString built;
        const char* expected;
    } cases[] = {
        {ProgramFolderPath("/opt/tqb/", {kTempDataFolder, kJournalsFolder}), "/opt/tqb/TempData/TQBKjournal"},
        {ProgramFolderPath("/opt/tqb", {kTempDataFolder, kJournalsFolder}), "/opt/tqb/TempData/TQBKjournal"},
        {ProgramFolderPath("", {kTempDataFolder, kServiceErrorLogName}), "TempData/serviceErrorLog.txt"},
        {DomainFolderPath("/opt/tqb/info/QUELL", {kLogDataFolder, "Disable"}), "/opt/tqb/info/QUELL/LogData/Disable"},
        {DomainFolderPath("/opt/tqb/info/QUELL/", {kLogDataFolder, "Disable"}), "/opt/tqb/info/QUELL/LogData/Disable"},
        {DomainFolderPath("QUELL", {kAdsSettingFolder}), "QUELL/AdsSetting"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected);
}
