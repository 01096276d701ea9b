/*
 * Keeps what a pass has done of its alert day in a file, so that a later pass can finish a day
 * that was cut short. OpenDay loads the state or begins a new day, MarkOwnLines counts the lines
 * the day files hold before this run adds its own, and EarlierLines uses those counts to find
 * changes no mail has listed. DropUnmailed and CloseDay store the progress made. MarkOwnLines
 * edits the state OpenDay loaded and must run before the first change is logged.
 */
#include "TorvikQuellbrookSch/AlertRun.h"

#include <algorithm>
#include <utility>

namespace
{
const ActionLogKind kKinds[] = {ActionLogKind::SetRandomPassword, ActionLogKind::Disable, ActionLogKind::Move,
                                ActionLogKind::Delete};
}

void AlertRun::OpenDay(const CDateTime& runDay)
{
    m_strDayPath = AlertDayFilePath(m_request.m_strProgramFolder, m_folder.m_strName);
    const SettingsRead<AlertDayState> read = m_days.Load(m_strDayPath);
    m_day = read.m_value;
    if (read.IsDamaged())
    {
        const wxString strNote = read.m_strReason + " The alert mail goes, and changes of earlier passes that no mail "
                                             "listed are not listed.";
        if (m_notes.IsFirstNote(strNote))
            NoteError(strNote);
    }
    // Only an open day of this very date is carried on; the lines no mail listed are carried on
    // whatever day they are of.
    // A day done is begun anew only when the pass runs it again: its alert time was moved after it.
    if (!m_day.IsOpen() || m_day.m_day != runDay)
    {
        m_day.m_day = runDay;
        m_day.m_bAlertSent = false;
        m_day.m_bDone = false;
    }
    // Read after the flags are reset above, so it holds only for an open day of this date whose
    // alert went. SendActionMail then sends no mail for accounts that were merely refused.
    m_bDayCarriedOn = m_day.m_bAlertSent;
    m_day.m_strRunMinute = m_request.m_strRunMinute;
    StoreDay();
}

void AlertRun::MarkOwnLines()
{
    const wxString strDayFile = ActionLogDayFileName(m_start);
    // Entries of other days whose files hold no line after them are dropped, so that days of
    // passes that made no change (a query that failed) do not pile up.
    auto& unmailed = m_day.m_unmailed;
    // m_nFirst is the number of records that need no listing: with m_nFirst 2, a file of 2 records
    // has nothing left and one of 3 has one. Entries for this run's own day file stay in either
    // case, because the run may still add lines to it.
    unmailed.erase(std::remove_if(unmailed.begin(), unmailed.end(),
                                  [&](const UnmailedLines& lines) {
                                      const ActionLogWriter writer(m_folder.m_strPath,
                                                                   ActionLogDayFileDate(lines.m_strDayFile));
                                      return lines.m_strDayFile != strDayFile &&
                                             static_cast<long>(DayFileRecords(writer.DayFile(lines.m_kind)).size()) <=
                                                 lines.m_nFirst;
                                  }),
                   unmailed.end());
    for (const ActionLogKind kind : kKinds)
    {
        const long nCount = static_cast<long>(DayFileRecords(m_pLog->DayFile(kind)).size());
        m_ownFirst[kind] = nCount;
        // An entry left by an earlier pass keeps its lower start. With m_nFirst 1 and 3 records
        // now, m_ownFirst becomes 3 and the two records between are still owed to a mail; moving
        // the start to 3 would lose them.
        const bool bListed = std::any_of(m_day.m_unmailed.begin(), m_day.m_unmailed.end(),
                                         [&](const UnmailedLines& lines) {
                                             return lines.m_kind == kind && lines.m_strDayFile == strDayFile;
                                         });
        if (!bListed)
            m_day.m_unmailed.push_back({kind, strDayFile, nCount});
    }
    StoreDay();
}

std::vector<ActionLogRecord> AlertRun::EarlierLines(ActionLogKind kind) const
{
    const wxString strOwnDayFile = ActionLogDayFileName(m_start);
    std::vector<ActionLogRecord> earlier;
    for (const UnmailedLines& lines : m_day.m_unmailed)
    {
        if (lines.m_kind != kind)
            continue;
        const ActionLogWriter writer(m_folder.m_strPath, ActionLogDayFileDate(lines.m_strDayFile));
        // This run's own lines are in its table.
        const auto own = m_ownFirst.find(kind);
        const long nEnd = lines.m_strDayFile == strOwnDayFile && own != m_ownFirst.end() ? own->second : -1;
        for (ActionLogRecord& record : RecordsBetween(DayFileRecords(writer.DayFile(kind)), lines.m_nFirst, nEnd))
            earlier.push_back(std::move(record));
    }
    return earlier;
}

std::vector<ActionLogRecord> AlertRun::DayFileRecords(const wxString& strDayFilePath) const
{
    // The same file is read more than once in a run, so IsFirstNote keeps one damaged file from
    // filling the error file.
    SettingsRead<std::vector<ActionLogRecord>> read = ReadDayFileRecords(strDayFilePath);
    if (read.IsDamaged())
    {
        const wxString strNote = read.m_strReason + " Its changes that no notification mail listed yet are not listed.";
        if (m_notes.IsFirstNote(strNote))
            NoteError(strNote);
    }
    return std::move(read.m_value);
}

void AlertRun::DropUnmailed(ActionLogKind kind)
{
    // Entries of the kind go whatever their day, as EarlierLines gathers them across days for one
    // mail.
    auto& unmailed = m_day.m_unmailed;
    const auto end =
        std::remove_if(unmailed.begin(), unmailed.end(), [&](const UnmailedLines& lines) { return lines.m_kind == kind; });
    if (end == unmailed.end())
        return;
    unmailed.erase(end, unmailed.end());
    StoreDay();
}

void AlertRun::CloseDay()
{
    m_day.m_bDone = true;
    StoreDay();
}

void AlertRun::StoreDay()
{
    // A failed store does not end the run: it is noted, and the pass goes on with the state in
    // memory.
    if (FileResult stored = m_days.Store(m_strDayPath, m_day); !stored)
    {
        const wxString strNote = "What the alert pass did of its day cannot be written (" + stored.m_strError +
                                 "): after a stop, the next start may not know which of the day's mails went.";
        if (m_notes.IsFirstNote(strNote))
            NoteError(strNote);
    }
}
