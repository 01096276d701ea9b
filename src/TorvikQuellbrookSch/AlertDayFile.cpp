/*
 * Keeps a domain's alert day as tab-separated text and reads it back strictly, and cuts out the
 * action log records that a notification still has to list. ComposeAlertDay and ParseAlertDay are
 * the two directions of one format, so a change to a line's form has to be made in both. The file
 * functions wrap them with the size limit, the folders and the whole-file replacement. CAlertDays
 * sits on top and holds in memory, under its lock, each state whose write failed, until a later
 * write of that path succeeds.
 */
#include "TorvikQuellbrookSch/AlertDayFile.h"

#include <iterator>

#include "core/reports/ActionLogReader.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/JournalStream.h"
#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/ProgramLayout.h"

namespace
{
/// Far above what four actions' day files of a few days need.
constexpr size_t kDayFileLimit = 64 * 1024;

// Empty fields are kept, so "alert" with a trailing tab gives two fields and is refused by the
// callers' count checks.
std::vector<wxString> Fields(const wxString& strLine)
{
    std::vector<wxString> fields;
    wxString strRest = strLine;
    for (;;)
    {
        const int nTab = strRest.Find('\t');
        if (nTab == wxNOT_FOUND)
            break;
        fields.push_back(strRest.Left(static_cast<size_t>(nTab)));
        strRest = strRest.Mid(static_cast<size_t>(nTab) + 1);
    }
    fields.push_back(strRest);
    return fields;
}

bool KindOfKey(const wxString& strKey, ActionLogKind& kind)
{
    // Compares with the same keys ComposeAlertDay writes, so reading and writing cannot drift
    // apart. On an unknown key, kind is left untouched.
    for (ActionLogKind each : {ActionLogKind::SetRandomPassword, ActionLogKind::Disable, ActionLogKind::Move,
                               ActionLogKind::Delete})
        if (strKey == JournalActionKey(each))
        {
            kind = each;
            return true;
        }
    return false;
}

bool ReadDay(const wxString& strText, CDateTime& day)
{
    long nYear = 0, nMonth = 0, nDay = 0;
    // The length and both dashes are checked before the parts are cut out at their fixed
    // positions.
    if (strText.length() != 10 || strText[4] != '-' || strText[7] != '-' || !strText.Left(4).ToLong(&nYear) ||
        !strText.Mid(5, 2).ToLong(&nMonth) || !strText.Mid(8, 2).ToLong(&nDay))
        return false;
    day = CDateTime(static_cast<int>(nYear), static_cast<int>(nMonth), static_cast<int>(nDay), 0, 0, 0);
    // Formatting the date back must give the same text. That refuses a day such as 2024-02-30, and
    // number forms ToLong accepts but the writer never makes, such as a sign in place of a leading
    // zero.
    return day.IsValid() && day.Format("%Y-%m-%d") == strText;
}

// Decimal digits only, at most nine of them.
bool IsCount(const wxString& strText)
{
    // Nine digits reach 999999999 at most, which fits a 32-bit long, so the later cast to long
    // cannot overflow.
    if (strText.empty() || strText.length() > 9)
        return false;
    for (const wxUniChar c : strText)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A day file's own name, as the writer makes it: nothing that could lead a reading elsewhere.
bool IsDayFileName(const wxString& strName)
{
    // The name is parsed to a date and rebuilt from it; a path or another spelling of the same
    // date does not come back equal.
    const CDateTime date = ActionLogDayFileDate(strName);
    return date.IsValid() && ActionLogDayFileName(date) == strName;
}

// Four decimal digits, as FormatHourMinute writes a time of day.
bool IsHourMinute(const wxString& strText)
{
    return strText.length() == 4 && IsCount(strText);
}

// Takes one line after the first into state. "minute", "alert" and "done" may each come once, in
// any order, as a repeat fails its condition and falls through to the last branch; "unmailed" may
// repeat. After false the caller must drop the state, which may be partly filled.
bool ReadLine(const wxString& strLine, AlertDayState& state, wxString& strWhy)
{
    const std::vector<wxString> f = Fields(strLine);
    if (f.size() == 2 && f[0] == "minute" && state.m_strRunMinute.empty() && IsHourMinute(f[1]))
        state.m_strRunMinute = f[1];
    else if (f.size() == 1 && f[0] == "alert" && !state.m_bAlertSent)
        state.m_bAlertSent = true;
    else if (f.size() == 1 && f[0] == "done" && !state.m_bDone)
        state.m_bDone = true;
    else if (f.size() == 4 && f[0] == "unmailed")
    {
        UnmailedLines lines;
        unsigned long nFirst = 0;
        if (!KindOfKey(f[1], lines.m_kind) || !IsDayFileName(f[2]) || !IsCount(f[3]) || !f[3].ToULong(&nFirst))
        {
            strWhy = "the line \"" + strLine + "\" names no day file's lines";
            return false;
        }
        lines.m_strDayFile = f[2];
        lines.m_nFirst = static_cast<long>(nFirst);
        state.m_unmailed.push_back(lines);
    }
    else
    {
        strWhy = "the line \"" + strLine + "\" is not one the file holds";
        return false;
    }
    return true;
}
}

wxString AlertDayFilePath(const wxString& strProgramFolder, const wxString& strFolderName)
{
    if (!IsSafeDomainFolderName(strFolderName))
        return wxString();
    return ProgramFolderPath(strProgramFolder, {kTempDataFolder, kAlertDaysFolder}) + "/" + strFolderName;
}

std::string ComposeAlertDay(const AlertDayState& state)
{
    std::string bytes = "day\t" + state.m_day.Format("%Y-%m-%d").utf8_string() + "\n";
    // A minute that is not four digits is left out, since ReadLine would refuse it and the whole
    // file would then read as damaged.
    if (IsHourMinute(state.m_strRunMinute))
        bytes += "minute\t" + state.m_strRunMinute.utf8_string() + "\n";
    if (state.m_bAlertSent)
        bytes += "alert\n";
    if (state.m_bDone)
        bytes += "done\n";
    for (const UnmailedLines& lines : state.m_unmailed)
        bytes += std::string("unmailed\t") + JournalActionKey(lines.m_kind) + "\t" + lines.m_strDayFile.utf8_string() +
                 "\t" + std::to_string(lines.m_nFirst) + "\n";
    return bytes;
}

SettingsRead<AlertDayState> ParseAlertDay(const std::string& bytes)
{
    using Parsed = SettingsRead<AlertDayState>;
    // Each line is written with its line end, so a missing last one shows a cut file. This also
    // lets the loop below rely on finding a line end for every line.
    if (bytes.empty() || bytes.back() != '\n')
        return Parsed::Damaged("it is cut short");
    const wxString strText = wxString::FromUTF8(bytes.data(), bytes.size());
    // The conversion gives an empty string for invalid UTF-8; the bytes themselves are known not
    // to be empty here.
    if (strText.empty())
        return Parsed::Damaged("it is not UTF-8");
    AlertDayState state;
    bool bFirst = true;
    size_t nStart = 0;
    while (nStart < strText.length())
    {
        const size_t nEnd = strText.find('\n', nStart);
        const wxString strLine = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (bFirst)
        {
            bFirst = false;
            const std::vector<wxString> f = Fields(strLine);
            if (f.size() != 2 || f[0] != "day" || !ReadDay(f[1], state.m_day))
                return Parsed::Damaged("its first line is no day");
            continue;
        }
        wxString strWhy;
        // One bad line refuses the whole file, so a caller never acts on half a day.
        if (!ReadLine(strLine, state, strWhy))
            return Parsed::Damaged(strWhy);
    }
    return Parsed::Read(state);
}

SettingsRead<AlertDayState> ReadAlertDayFile(const wxString& strPath)
{
    const SettingsRead<std::string> bytes = ReadStoredFileBytes(strPath, kDayFileLimit);
    if (!bytes)
        return bytes.NotRead<AlertDayState>();
    SettingsRead<AlertDayState> parsed = ParseAlertDay(bytes.m_value);
    // ParseAlertDay gives its reason as a bare clause; the path and the full stop are added here.
    if (!parsed)
        parsed.m_strReason = "The file \"" + strPath + "\" is damaged: " + parsed.m_strReason + ".";
    return parsed;
}

FileResult WriteAlertDayFile(const wxString& strPath, const AlertDayState& state)
{
    if (strPath.empty())
        return FileResult::Failure("the domain folder's name cannot name a file");
    const wxString strFolder = strPath.BeforeLast('/');
    // The parent folder is made before the one inside it: for ".../TempData/TQBKday/name", first
    // TempData, then TQBKday.
    if (FileResult made = MakeDataFolder(strFolder.BeforeLast('/')); !made)
        return made;
    if (FileResult made = MakeDataFolder(strFolder); !made)
        return made;
    return ReplaceFileBytes(strPath, ComposeAlertDay(state));
}

SettingsRead<std::vector<ActionLogRecord>> ReadDayFileRecords(const wxString& strDayFilePath)
{
    // These logs get the journal's size limit, not the much smaller one of the alert day file.
    const SettingsRead<std::string> bytes = ReadStoredFileBytes(strDayFilePath, kJournalLimit);
    if (!bytes)
        return bytes.NotRead<std::vector<ActionLogRecord>>();
    return SettingsRead<std::vector<ActionLogRecord>>::Read(ParseActionLogDay(bytes.m_value));
}

std::vector<ActionLogRecord> RecordsBetween(std::vector<ActionLogRecord> records, long nFirst, long nEnd)
{
    const long nCount = static_cast<long>(records.size());
    // A negative or too large end means the end of the list. With 5 records, nFirst 3 and nEnd -1
    // give records 3 and 4; nFirst 5 gives none. nFirst itself must not be negative.
    const long nTo = nEnd < 0 || nEnd > nCount ? nCount : nEnd;
    if (nFirst >= nTo)
        return {};
    // The list was taken by value, so its records can be moved out without touching the caller's.
    return std::vector<ActionLogRecord>(std::make_move_iterator(records.begin() + nFirst),
                                        std::make_move_iterator(records.begin() + nTo));
}

SettingsRead<AlertDayState> CAlertDays::Load(const wxString& strPath)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_unwritten.find(strPath);
        // A state held here is newer than the file, whose last write failed, so it wins over the
        // file.
        if (found != m_unwritten.end())
            return SettingsRead<AlertDayState>::Read(found->second);
    }
    // Read after the lock is released, so a slow disk does not hold up other threads.
    return ReadAlertDayFile(strPath);
}

FileResult CAlertDays::Store(const wxString& strPath, const AlertDayState& state)
{
    FileResult written = WriteAlertDayFile(strPath, state);
    std::lock_guard<std::mutex> lock(m_lock);
    // A successful write drops the held copy, or Load would go on giving the older state in place
    // of the file.
    if (written)
        m_unwritten.erase(strPath);
    else
        m_unwritten[strPath] = state;
    return written;
}
