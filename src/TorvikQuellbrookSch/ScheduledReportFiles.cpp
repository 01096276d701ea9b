#include "TorvikQuellbrookSch/ScheduledReportFiles.h"

#include "core/reports/CReportTable.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/ReportPeriod.h"
#include "core/settings/ScheduleFile.h"
#include "platform/files/FileWrite.h"
#include "platform/files/FolderTree.h"
#include "platform/files/WalkedFile.h"
#include "platform/files/ProgramLayout.h"

namespace
{
const wxString NEVER_LOGGED_ON_NAME = "Never Logged On Accounts Report";
const wxString REAL_LAST_LOGON_NAME = "Real Last Logon Details Report";
const wxString INACTIVE_NAME = "Inactive Accounts Report";

/// The action reports' titles and whether the HTML calls their account type the action type.
struct ActionReportTitle
{
    const char* m_pszName;
    const char* m_pszTitle;
    bool m_bActionTypeLabel;
};
const ActionReportTitle ACTION_REPORT_TITLES[] = {
    {"All Action Report", "All actions performed by Torvik Quellbrook", false},
    {"Set Password Report", "Password was reset by Torvik Quellbrook", false},
    {"Account Disabled Report", "Inactive account was disabled by Torvik Quellbrook", false},
    {"Account Moved Report", "Inactive account was moved by Torvik Quellbrook", true},
    {"Account Deleted Report", "Inactive account was deleted by Torvik Quellbrook", true},
};

// A file of the path is replaced by a new one of this account's, made exclusively, so a link
// planted in its place is removed rather than written through.
// The writer re-opens it by the same walk, which proves it the file made here.
bool WriteScheduledFile(const wxString& strPath, ReportFormat format, const ReportHeader& header,
                        const CReportTable& table)
{
    if (!RemoveFile(strPath))
        return false;
    if (!WriteFileBytes(strPath, std::string(), FileCreation::NewPrivate))
        return false;
    if (!WriteReport(strPath, format, header, table))
    {
        (void)RemoveFile(strPath);
        return false;
    }
    return true;
}

// The report folder tree of a file; false when the report folder could not be a folder name or a
// folder could not be made or opened without following a link.
bool MakeReportFolders(const wxString& strModuleFolder, const wxString& strReportFolder, ReportFormat format)
{
    // A name that is no plain folder name would lead the file out of the report folder.
    if (!IsSafeDomainFolderName(strReportFolder))
        return false;
    const wxString strFormat = ScheduledFormatWord(format);
    const wxString strRoot = ProgramFolderPath(strModuleFolder, {kScheduledReportsFolder});
    return MakeScheduledReportsFolder(strModuleFolder) && MakeDataFolder(strRoot + "/" + strFormat) &&
           MakeDataFolder(strRoot + "/" + strFormat + "/" + strReportFolder);
}
}

FileResult MakeScheduledReportsFolder(const wxString& strProgramFolder)
{
    return MakeDataFolder(ProgramFolderPath(strProgramFolder, {kScheduledReportsFolder}));
}

wxString ScheduledFormatWord(ReportFormat format)
{
    return ReportFormatExtension(format).Upper();
}

wxString ScheduledReportPath(const wxString& strProgramFolder, const wxString& strReportName,
                             const wxString& strReportFolder, ReportFormat format)
{
    const wxString strFormat = ScheduledFormatWord(format);
    return ProgramFolderPath(strProgramFolder, {kScheduledReportsFolder}) + "/" + strFormat + "/" + strReportFolder +
           "/" + strReportName + "." + strFormat;
}

wxString WriteAccountReportFiles(const wxString& strProgramFolder, const CReportTable& table,
                                 const wxString& strReportName, const wxString& strDomain,
                                 const wxString& strReportFolder, const wxString& strSelectedUnits,
                                 const wxString& strAccountType, const wxString& strPeriod, ReportFormat format,
                                 const wxString& strWarning, const CDateTime& now, bool& bWritten)
{
    bWritten = false;
    const wxString strPath = ScheduledReportPath(strProgramFolder, strReportName, strReportFolder, format);
    if (!MakeReportFolders(strProgramFolder, strReportFolder, format))
        return strPath;

    wxString strHeaderPeriod;
    bool bHasPeriod = true;
    if (strReportName == NEVER_LOGGED_ON_NAME)
        bHasPeriod = false;
    else if (strReportName == REAL_LAST_LOGON_NAME)
        strHeaderPeriod = strPeriod == ALL_DAYS_PERIOD_TEXT ? strPeriod : "Last " + strPeriod;
    else if (strReportName == INACTIVE_NAME)
        strHeaderPeriod = "Last " + strPeriod;
    else
        return strPath;

    ReportHeader header =
        FillReportHeader(strReportName, FormatReportTime(now), strDomain, strSelectedUnits,
                         strAccountType, strHeaderPeriod, table.GetRowCount(), strWarning);
    header.m_bHasPeriod = bHasPeriod;
    header.m_strEmptyReportText = NO_ACCOUNT_FOUND_TEXT;
    bWritten = WriteScheduledFile(strPath, format, header, table);
    return strPath;
}

wxString WriteActionReportFiles(const wxString& strProgramFolder, const CReportTable& table,
                                const wxString& strReportName, const wxString& strDomain,
                                const wxString& strReportFolder, const wxString& strAccountType,
                                const wxString& strPeriod, ReportFormat format, const CDateTime& now,
                                bool& bWritten)
{
    bWritten = false;
    const wxString strPath = ScheduledReportPath(strProgramFolder, strReportName, strReportFolder, format);
    if (!MakeReportFolders(strProgramFolder, strReportFolder, format))
        return strPath;
    const ActionReportTitle* pTitle = nullptr;
    for (const ActionReportTitle& title : ACTION_REPORT_TITLES)
        if (strReportName == title.m_pszName)
            pTitle = &title;
    if (!pTitle)
        return strPath;

    const bool bSetPassword = strReportName == SET_PASSWORD_REPORT_TITLE;
    ReportHeader header = FillReportHeader(pTitle->m_pszTitle, FormatReportTime(now), strDomain, wxString(),
                                           strAccountType, strPeriod, table.GetRowCount(), wxString());
    header.m_bHasUnits = false;
    header.m_bHasAccountType = !bSetPassword;
    if (pTitle->m_bActionTypeLabel)
        header.m_strHtmlAccountTypeLabel = "Action Type : ";
    if (bSetPassword)
        header.m_strHtmlPeriodLabel = "Period :";
    header.m_bHasWarning = false;
    header.m_bCsvWarningPlace = false;
    header.m_strEmptyReportText = NO_ACCOUNT_FOUND_TEXT;
    bWritten = WriteScheduledFile(strPath, format, header, table);
    return strPath;
}

void DeleteScheduledReports(const wxString& strProgramFolder, const wxString& strReportFolder)
{
    // Only a plain name stays one folder below each format's; any other removes nothing, so that
    // no name a member writes can reach another folder's reports or the report folder itself.
    if (!IsSafeDomainFolderName(strReportFolder))
        return;
    const wxString strRoot = ProgramFolderPath(strProgramFolder, {kScheduledReportsFolder});
    for (const ReportFormat format : {ReportFormat::Csv, ReportFormat::Html, ReportFormat::Pdf})
    {
        const wxString strFormatFolder = strRoot + "/" + ScheduledFormatWord(format);
        (void)DeleteFolderTree(strFormatFolder + "/" + strReportFolder);
        // Another folder's files keep it.
        (void)RemoveEmptyFolder(strFormatFolder);
    }
}
