/*
 * Builds the scheduled action reports from the domain's action logs. BuildActionReports turns the
 * schedule's period line into a span of days, then for each chosen report resets the one shared
 * table to that report's columns, reads the matching log folders into rows, sorts them where the
 * report wants it and writes each format. The logs are found through the domain's name, while the
 * files go to the request's report folder. A report's number, counted from the All Action report,
 * selects its columns, read options and log folder alike.
 */
#include "TorvikQuellbrookSch/ScheduledActionReports.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "core/reports/ActionLogReader.h"
#include "core/reports/PerformedActionsSearch.h"
#include "core/settings/ReportPeriod.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/CReportResultTable.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/files/NativePath.h"
#include "platform/files/WalkedFile.h"
#include "platform/text/LeadingNumber.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// Copies an earlier scheduler made beside the logs; nothing reads them.
const wxString LEFTOVER_COPY_MARK = "copyforSch ";

// Runs before each folder is read; a copy that cannot be removed does not stop the report.
void RemoveLeftoverCopies(const wxString& strFolder)
{
    for (const wxString& strName : ListFolderFiles(strFolder))
        if (strName.Contains(LEFTOVER_COPY_MARK))
            (void)RemoveFile(strFolder + "/" + strName);
}

// Rows are appended, so the caller can gather several folders into one list.
void ReadLogFolder(const wxString& strFolder, const ScheduledActionPeriod& period, const ActionLogReadOptions& options,
                   std::vector<CReportRow>& rows)
{
    RemoveLeftoverCopies(strFolder);
    (void)ReadActionLog(strFolder, period.m_from, period.m_to, options, 0, rows, nullptr, {});
}

// The table is reused from report to report and the reports' columns can differ, so the old rows
// and columns go first; inserting at the current count puts each column last.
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
    // The schedule keeps a fixed period by its text.
    const int nFixed = FixedPeriodIndex(strLine);
    // A line that is no fixed period starts at 0 days, which reads today only.
    int nDays = nFixed < 0 ? 0 : FIXED_PERIODS[nFixed].m_nDays;
    // "Custom 10" gives 10; a negative number is raised to 0, so the start can never fall after
    // today.
    if (strLine.Contains("Custom "))
        nDays = std::max(0, LeadingNumber(strLine.AfterLast(' ')));
    period.m_bReads = true;
    // The start is a midnight and the end is the present moment: "Last 7 Days" at 14:30 on the
    // 15th runs from 00:00 on the 8th, touching eight calendar days.
    period.m_from = now.DateOnly().AddDays(-nDays);
    period.m_to = now;
    period.m_strText = ActionPeriodText(period.m_from, period.m_to);
    return period;
}

ScheduledReportsResult BuildActionReports(const ActionReportsRequest& request)
{
    ScheduledReportsResult result;
    const std::vector<const ScheduledReportRow*> reports = ScheduledReportsOf(ScheduleFamily::Action);
    result.m_paths.resize(reports.size());
    const CDateTime& now = request.m_now;
    const ScheduledActionPeriod period = ScheduledActionPeriodOf(request.m_strPeriod, now);
    // An empty folder name means no logs are read below, and the chosen reports then have no rows.
    const wxString strDomainFolder = ResolveDomainFolder(request.m_strDomain);
    const wxString strLogData = DomainFolderPath(strDomainFolder, {kLogDataFolder});

    CReportResultTable table(145567);
    for (size_t i = 0; i < reports.size(); ++i)
    {
        const ScheduledReportRow& report = *reports[i];
        const ScheduledReport& choice = request.*report.m_pChoice;
        if (!choice.m_bChosen)
            continue;
        // The action reports' kinds follow their indexes.
        const int nReport = report.m_nIndex - kAllActionReportIndex;
        SetActionColumns(table, nReport);

        const wxString strType = report.m_bHasAccountType ? choice.m_strAccountType : wxString();
        ActionLogReadOptions options;
        options.m_bAllActions = nReport == kAllActionsReport;
        options.m_bSetPassword = nReport == kSetPasswordReport;
        // A report without an account type passes 0, the index that stands for users and computers
        // together.
        options.m_nAccountType = report.m_bHasAccountType ? ScheduledAccountTypeIndex(strType) : 0;
        std::vector<CReportRow> rows;
        if (period.m_bReads && !strDomainFolder.empty())
        {
            // All Action gathers folder after folder, so its rows come grouped by folder until the
            // sort below mixes them by account name.
            if (options.m_bAllActions)
                for (const wxString& strFolder : ActionLogFolders(strLogData))
                    ReadLogFolder(strLogData + "/" + strFolder, period, options, rows);
            else
                ReadLogFolder(strLogData + "/" + ActionReportFolder(nReport), period, options, rows);
        }
        table.AddRows(std::move(rows));

        // The row count alone decides, so an empty period line or an unresolved domain folder also
        // makes a report blank.
        if (request.m_bDontSendBlank && table.GetRowCount() == 0)
            result.m_strBlankReports << report.m_strTitle << ",";
        else
        {
            // The resets keep the order they were made in.
            if (!options.m_bSetPassword)
                table.SortByColumn(0, true);
            // Sorting is done once before this loop, so the formats show the same order.
            for (const ReportFormat format : request.m_formats)
            {
                bool bWritten = false;
                const wxString strPath =
                    WriteActionReportFiles(request.m_strProgramFolder, table, report.m_strTitle, request.m_strDomain,
                                           request.m_strReportFolder, strType, period.m_strText, format, now,
                                           bWritten);
                // Failed files are named by report and format, and the remaining formats are still
                // tried.
                if (bWritten)
                    result.m_paths[i].push_back(strPath);
                else
                    result.m_notWritten.push_back(report.m_strTitle + "." + ScheduledFormatWord(format));
            }
        }
        table.RemoveAll();
    }
    return result;
}
