#include "TorvikQuellbrookSch/ScheduledActionReports.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "TorvikQuellbrook/reports/ActionLogReader.h"
#include "TorvikQuellbrook/reports/PerformedActionsSearch.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/NativePath.h"

namespace
{
// Copies an earlier scheduler made beside the logs; nothing reads them.
const wxString LEFTOVER_COPY_MARK = "copyforSch ";

int LeadingDigits(const wxString& strText)
{
    long long nValue = 0;
    for (const wxUniChar c : strText)
    {
        if (c < '0' || c > '9')
            break;
        nValue = std::min<long long>(nValue * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(nValue);
}

void RemoveLeftoverCopies(const wxString& strFolder)
{
    for (const wxString& strName : ListFolderFiles(strFolder))
        if (strName.Contains(LEFTOVER_COPY_MARK))
            (void)RemoveFile(strFolder + "/" + strName);
}

void ReadLogFolder(const wxString& strFolder, const ScheduledActionPeriod& period, const ActionLogReadOptions& options,
                   std::vector<CReportRow>& rows)
{
    RemoveLeftoverCopies(strFolder);
    (void)ReadActionLog(strFolder, period.m_from, period.m_to, options, 0, rows, nullptr, nullptr);
}

void SetActionColumns(CReportTable& table, int nReport)
{
    table.RemoveAll();
    table.DeleteAllColumns();
    for (const ReportColumn& column : ActionReportColumns(nReport))
        table.InsertColumn(table.GetColumnCount(), column.m_szTitle, column.m_nWidth);
}
}

ScheduledActionPeriod ScheduledActionPeriodOf(const wxString& strLine, const CDateTime& now)
{
    ScheduledActionPeriod period;
    if (strLine.empty())
        return period;
    int nDays = 0;
    const wxString fixed[] = {"Last 1 Day", "Last 7 Days", "Last 15 Days", "Last 30 Days"};
    const int fixedDays[] = {1, 7, 15, 30};
    for (size_t i = 0; i < std::size(fixed); ++i)
        if (strLine == fixed[i])
            nDays = fixedDays[i];
    if (strLine.Contains("Custom "))
        nDays = LeadingDigits(strLine.AfterLast(' '));
    period.m_bReads = true;
    period.m_from = now.DateOnly().AddDays(-nDays);
    period.m_to = now;
    period.m_strText = ActionPeriodText(period.m_from, period.m_to);
    return period;
}

ScheduledReportsResult BuildActionReports(CTorvikQuellbrookSchDlg& dlg, const ActionReportsRequest& request)
{
    ScheduledReportsResult result;
    result.m_paths.resize(5);
    const CDateTime now = dlg.Clock().Now();
    const ScheduledActionPeriod period = ScheduledActionPeriodOf(request.m_strPeriod, now);
    const wxString strDomainFolder = ResolveDomainFolder(request.m_strDomain);
    const wxString strLogData = strDomainFolder + "/LogData";
    const bool bSkipBlank = request.m_strDontSendBlank.CmpNoCase("Yes") == 0;

    const struct
    {
        const wxString& m_strName;
        const wxString* m_pType; ///< none for the set-password report
    } reports[] = {
        {request.m_strAllAction, &request.m_strAllActionType}, {request.m_strSetPassword, nullptr},
        {request.m_strDisabled, &request.m_strDisabledType},   {request.m_strMoved, &request.m_strMovedType},
        {request.m_strDeleted, &request.m_strDeletedType},
    };
    CReportResultTable& table = dlg.m_gridActionLog;
    for (int nReport = 0; nReport < 5; ++nReport)
    {
        const auto& report = reports[nReport];
        if (report.m_strName.empty())
            continue;
        SetActionColumns(table, nReport);

        ActionLogReadOptions options;
        options.m_bPadShortLines = true;
        options.m_bAllActions = nReport == kAllActionsReport;
        options.m_bSetPassword = nReport == kSetPasswordReport;
        options.m_nAccountType = report.m_pType ? ScheduledAccountTypeIndex(*report.m_pType) : 0;
        std::vector<CReportRow> rows;
        if (period.m_bReads && !strDomainFolder.empty())
        {
            if (options.m_bAllActions)
                for (const wxString& strFolder : ActionLogFolders(strLogData))
                    ReadLogFolder(strLogData + "/" + strFolder, period, options, rows);
            else
                ReadLogFolder(strLogData + "/" + ActionReportFolder(nReport), period, options, rows);
        }
        table.AddRows(std::move(rows));

        if (bSkipBlank && table.GetRowCount() == 0)
            result.m_strBlankReports << report.m_strName << ",";
        else
        {
            // The resets keep the order they were made in.
            if (!options.m_bSetPassword)
                table.SortByColumn(0, true);
            const wxString strType = report.m_pType ? *report.m_pType : wxString();
            for (const wxString* pFormat : {&request.m_strCSV, &request.m_strHTML, &request.m_strPDF})
            {
                if (*pFormat != "CSV" && *pFormat != "HTML" && *pFormat != "PDF")
                    continue;
                bool bWritten = false;
                const wxString strPath = WriteActionReportFiles(dlg, report.m_strName, request.m_strDomain, strType,
                                                                period.m_strText, *pFormat, now, bWritten);
                if (bWritten)
                    result.m_paths[nReport].push_back(strPath);
                else
                    result.m_notWritten.push_back(report.m_strName + "." + *pFormat);
            }
        }
        table.RemoveAll();
    }
    return result;
}
