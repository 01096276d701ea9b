#include "TorvikQuellbrookSch/ScheduledReportFiles.h"

#include <cerrno>

#include <unistd.h>

#include "TorvikQuellbrook/reports/ReportFiles.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "TorvikQuellbrook/settings/ScheduleFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "platform/NativePath.h"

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

bool FormatOfWord(const wxString& strFormat, ReportFormat& format)
{
    if (strFormat == "CSV")
        format = ReportFormat::Csv;
    else if (strFormat == "HTML")
        format = ReportFormat::Html;
    else if (strFormat == "PDF")
        format = ReportFormat::Pdf;
    else
        return false;
    return true;
}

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

// The report folder tree of a file; false when the domain or format could not be a folder name or
// a folder could not be made or opened without following a link.
bool MakeReportFolders(const wxString& strModuleFolder, const wxString& strDomain, const wxString& strFormat)
{
    // The domain comes from a settings file; one that is no plain folder name would lead the
    // file out of the report folder.
    if (!IsSafeDomainFolderName(strDomain) || strFormat.find_first_of("/") != wxString::npos ||
        strFormat == "." || strFormat == "..")
        return false;
    const wxString strRoot = strModuleFolder + SCHEDULED_REPORTS_FOLDER;
    return MakeDataFolder(strRoot) && MakeDataFolder(strRoot + "/" + strFormat) &&
           MakeDataFolder(strRoot + "/" + strFormat + "/" + strDomain);
}
}

wxString ScheduledReportPath(const wxString& strProgramFolder, const wxString& strReportName,
                             const wxString& strDomain, const wxString& strFormat)
{
    return strProgramFolder + SCHEDULED_REPORTS_FOLDER + "/" + strFormat + "/" + strDomain + "/" + strReportName +
           "." + strFormat;
}

wxString WriteAccountReportFiles(const CTorvikQuellbrookSchDlg& dlg, const wxString& strReportName,
                                 const wxString& strDomain, const wxString& strSelectedUnits,
                                 const wxString& strAccountType, const wxString& strPeriod,
                                 const wxString& strFormat, const wxString& strWarning, const CDateTime& now,
                                 bool& bWritten)
{
    bWritten = false;
    const wxString strPath = ScheduledReportPath(dlg.m_strModuleFolder, strReportName, strDomain, strFormat);
    if (!MakeReportFolders(dlg.m_strModuleFolder, strDomain, strFormat))
        return strPath;

    const CReportTable* pTable = nullptr;
    ReportHeader header;
    header.m_bHasPeriod = true;
    if (strReportName == NEVER_LOGGED_ON_NAME)
    {
        pTable = &dlg.m_gridNeverLoggedOn;
        header.m_bHasPeriod = false;
    }
    else if (strReportName == REAL_LAST_LOGON_NAME)
    {
        pTable = &dlg.m_gridRealLastLogon;
        header.m_strPeriod = strPeriod.Contains("All") ? strPeriod : "Last " + strPeriod;
    }
    else if (strReportName == INACTIVE_NAME)
    {
        pTable = &dlg.m_gridInactive;
        header.m_strPeriod = "Last " + strPeriod;
    }
    ReportFormat format;
    if (!pTable || !FormatOfWord(strFormat, format))
        return strPath;

    header.m_strReportName = strReportName;
    header.m_strGeneratedOn = now.Format(kScheduledReportTimeFormat);
    header.m_strDomainName = strDomain;
    header.m_strSelectedUnits = strSelectedUnits;
    header.m_strAccountType = strAccountType;
    header.m_strTotal = wxString::Format("%d", pTable->GetRowCount());
    header.m_strWarning = strWarning;
    header.m_strEmptyReportText = NO_ACCOUNT_FOUND_TEXT;
    bWritten = WriteScheduledFile(strPath, format, header, *pTable);
    return strPath;
}

wxString WriteActionReportFiles(const CTorvikQuellbrookSchDlg& dlg, const wxString& strReportName,
                                const wxString& strDomain, const wxString& strAccountType,
                                const wxString& strPeriod, const wxString& strFormat, const CDateTime& now,
                                bool& bWritten)
{
    bWritten = false;
    const wxString strPath = ScheduledReportPath(dlg.m_strModuleFolder, strReportName, strDomain, strFormat);
    if (!MakeReportFolders(dlg.m_strModuleFolder, strDomain, strFormat))
        return strPath;
    const ActionReportTitle* pTitle = nullptr;
    for (const ActionReportTitle& title : ACTION_REPORT_TITLES)
        if (strReportName == title.m_pszName)
            pTitle = &title;
    ReportFormat format;
    if (!pTitle || !FormatOfWord(strFormat, format))
        return strPath;

    const bool bSetPassword = strReportName == SET_PASSWORD_REPORT_TITLE;
    ReportHeader header;
    header.m_strReportName = pTitle->m_pszTitle;
    header.m_strGeneratedOn = FormatReportTime(now);
    header.m_strDomainName = strDomain;
    header.m_bHasUnits = false;
    header.m_bHasAccountType = !bSetPassword;
    header.m_strAccountType = strAccountType;
    if (pTitle->m_bActionTypeLabel)
        header.m_strHtmlAccountTypeLabel = "Action Type : ";
    header.m_strPeriod = strPeriod;
    if (bSetPassword)
        header.m_strHtmlPeriodLabel = "Period :";
    header.m_strTotal = wxString::Format("%d", dlg.m_gridActionLog.GetRowCount());
    header.m_bHasWarning = false;
    header.m_bCsvWarningPlace = false;
    header.m_strEmptyReportText = NO_ACCOUNT_FOUND_TEXT;
    bWritten = WriteScheduledFile(strPath, format, header, dlg.m_gridActionLog);
    return strPath;
}
