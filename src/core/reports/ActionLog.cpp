/*
 * Turns action records into text lines and back, and files those lines by action and day. Append
 * composes a line, encodes it and hands it to the descriptor Open left in the map, or else to the
 * day file by path. The day file name is built once from the run's start, so a run that passes
 * midnight stays in one file. PrepareFolder comes before the first write, since the day file lies
 * in the folder it makes.
 */
#include "core/reports/ActionLog.h"

#include "platform/files/SettingsFile.h"
#include "platform/text/LeadingNumber.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// Composing and parsing share this count, so a change to it makes lines written earlier
// unreadable.
constexpr size_t kFieldCount = 8;
}

wxString ActionLogFolderName(ActionLogKind kind)
{
    switch (kind)
    {
    case ActionLogKind::SetRandomPassword:
        return "SetRandomPassLog";
    case ActionLogKind::Disable:
        return "DisableAccountLog";
    case ActionLogKind::Move:
        return "MoveAccountLog";
    case ActionLogKind::Delete:
        return "DeleteAccountLog";
    }
    return wxString();
}

ActionLogKind ActionFromDetail(const wxString& strDetail)
{
    if (strDetail == "Delete")
        return ActionLogKind::Delete;
    if (strDetail == "Disable")
        return ActionLogKind::Disable;
    // The whole words are tested first and with letter case, so a detail such as "Deleted" falls
    // through to a move.
    if (strDetail.StartsWith("{"))
        return ActionLogKind::SetRandomPassword;
    return ActionLogKind::Move;
}

wxString ComposeActionLogLine(const ActionLogRecord& record)
{
    // Parsing assigns fields by position, so this order has to match the member order of
    // ActionLogRecord.
    const wxString* fields[kFieldCount] = {&record.m_strAccountName, &record.m_strAccountType, &record.m_strDN,
                                           &record.m_strMail,        &record.m_strDetail,      &record.m_strTimePerformed,
                                           &record.m_strInactivity,  &record.m_strAccountAge};
    wxString strComposed;
    for (size_t i = 0; i < kFieldCount; ++i)
    {
        wxString strField = *fields[i];
        // The blank put in cannot complete a new separator, as the separator holds none.
        strField.Replace(ACTION_LOG_SEPARATOR, " ");
        strField.Replace("\n", " ");
        strField.Replace("\r", " ");
        if (i > 0)
            strComposed += ACTION_LOG_SEPARATOR;
        strComposed += strField;
    }
    return strComposed;
}

bool ParseActionLogLine(const wxString& strLine, ActionLogRecord& record)
{
    std::vector<wxString> fields;
    size_t nStart = 0;
    for (;;)
    {
        const size_t nAt = strLine.find(ACTION_LOG_SEPARATOR, nStart);
        if (nAt == wxString::npos)
        {
            // The rest of the line is the last field, even when empty: an empty line gives one
            // field, and seven separators alone give eight.
            fields.push_back(strLine.substr(nStart));
            break;
        }
        fields.push_back(strLine.substr(nStart, nAt - nStart));
        nStart = nAt + ACTION_LOG_SEPARATOR.length();
    }
    // A refused line leaves the caller's record untouched.
    if (fields.size() != kFieldCount)
        return false;
    record = ActionLogRecord{fields[0], fields[1], fields[2], fields[3],
                             fields[4], fields[5], fields[6], fields[7]};
    return true;
}

wxString ActionLogTime(const CDateTime& time)
{
    return time.Format("%m/%d/%Y,%H:%M:%S");
}

wxString ActionLogDayFileName(const CDateTime& runStart)
{
    return runStart.Format("%m_%d_%Y") + ".txt";
}

CDateTime ActionLogDayFileDate(const wxString& strFileName)
{
    if (strFileName.length() < 4)
        return CDateTime::Invalid();
    const wxString strStem = strFileName.Left(strFileName.length() - 4);
    // "03_09_2024.txt" has the stem "03_09_2024", read as month 3, day 9 and year 2024; the
    // characters between them are not checked.
    const int nMonth = LeadingNumber(strStem.Mid(0, 2));
    const int nDay = LeadingNumber(strStem.Mid(3, 2));
    const int nYear = LeadingNumber(strStem.length() >= 4 ? strStem.Right(4) : strStem);
    return CDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

ActionLogWriter::ActionLogWriter(const wxString& strDomainFolder, const CDateTime& runStart)
    : m_strLogFolder(DomainFolderPath(strDomainFolder, {kLogDataFolder})),
      m_strDayFileName(ActionLogDayFileName(runStart))
{
}

wxString ActionLogWriter::Folder(ActionLogKind kind) const
{
    return m_strLogFolder + "/" + ActionLogFolderName(kind);
}

wxString ActionLogWriter::DayFile(ActionLogKind kind) const
{
    return Folder(kind) + "/" + m_strDayFileName;
}

FileResult ActionLogWriter::PrepareFolder(ActionLogKind kind) const
{
    const FileResult logData = MakeDataFolder(m_strLogFolder);
    if (!logData)
        return logData;
    return MakeDataFolder(Folder(kind));
}

FileResult ActionLogWriter::Open(ActionLogKind kind)
{
    CFileDescriptor file;
    if (FileResult opened = OpenFileForAppend(DayFile(kind), true, file); !opened)
        return opened;
    // Reached only after a successful opening; opening the same action again replaces its
    // descriptor.
    m_open[kind] = std::move(file);
    return FileResult::Success();
}

FileResult ActionLogWriter::Append(ActionLogKind kind, const ActionLogRecord& record) const
{
    const std::string bytes = SettingsFileBytes({ComposeActionLogLine(record)}, true);
    // A line feed in UTF-16LE: a line after a torn one starts a line of its own.
    static const std::string kLineEnd("\n\0", 2);
    // Looked up with find, as this const method must not insert an entry for an action that was
    // never opened.
    const auto open = m_open.find(kind);
    if (open != m_open.end())
        return AppendToOpenFile(open->second, bytes, DayFile(kind), kLineEnd);
    return AppendFileBytes(DayFile(kind), bytes, true, kLineEnd);
}
