#include "TorvikQuellbrookSch/ScheduledReportFiles.h"

#include <cerrno>

#include <unistd.h>

#include "TorvikQuellbrook/reports/ReportFiles.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "platform/NativePath.h"

namespace
{
const wxString NEVER_LOGGED_ON_NAME = "Never Logged On Accounts Report";
const wxString REAL_LAST_LOGON_NAME = "Real Last Logon Details Report";
const wxString INACTIVE_NAME = "Inactive Accounts Report";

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
bool WriteScheduledFile(const wxString& strPath, ReportFormat format, const ReportHeader& header,
                        const CReportTable& table)
{
    const std::string path = NativePath(strPath);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    if (!WriteFileBytes(strPath, std::string(), FileCreation::NewPrivate))
        return false;
    if (!WriteReport(strPath, format, header, table))
    {
        ::unlink(path.c_str());
        return false;
    }
    return true;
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
    const wxString strRoot = dlg.m_strModuleFolder + SCHEDULED_REPORTS_FOLDER;
    const wxString strPath = ScheduledReportPath(dlg.m_strModuleFolder, strReportName, strDomain, strFormat);
    // The domain comes from a settings file; one that is no plain folder name would lead the
    // file out of the report folder.
    if (!IsSafeDomainFolderName(strDomain) || strFormat.find_first_of("/") != wxString::npos ||
        strFormat == "." || strFormat == "..")
        return strPath;
    // Failures show when the file cannot be made below.
    (void)MakeDataFolder(strRoot);
    (void)MakeDataFolder(strRoot + "/" + strFormat);
    (void)MakeDataFolder(strRoot + "/" + strFormat + "/" + strDomain);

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
