#include "TorvikQuellbrookSch/ActionJournal.h"

#include <cstring>

#include <sodium.h>
#include <unistd.h>

#include "core/reports/ActionLogReader.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/JournalIndex.h"
#include "TorvikQuellbrookSch/JournalStream.h"

namespace
{
const char kJournalFolder[] = "TempData/TQBKjournal";

struct JournalAction
{
    ActionLogKind m_kind;
    const char* m_pszKey;
    const char* m_pszName; ///< as the error file names the action
};
const JournalAction kActions[] = {{ActionLogKind::SetRandomPassword, "reset", "Set Random Password"},
                                  {ActionLogKind::Disable, "disable", "Disable Account"},
                                  {ActionLogKind::Move, "move", "Move To OU"},
                                  {ActionLogKind::Delete, "delete", "Delete Account"}};

const JournalAction& ActionOf(ActionLogKind kind)
{
    for (const JournalAction& action : kActions)
        if (action.m_kind == kind)
            return action;
    return kActions[0];
}

bool KindOf(const wxString& strKey, ActionLogKind& kind)
{
    for (const auto& action : kActions)
        if (strKey == action.m_pszKey)
        {
            kind = action.m_kind;
            return true;
        }
    return false;
}

// A tab or a line end inside a field would split the record.
std::string Field(const wxString& strValue)
{
    wxString strField = strValue;
    for (const char* pszBreak : {"\t", "\n", "\r"})
        strField.Replace(pszBreak, " ");
    return strField.utf8_string();
}

wxString NewId()
{
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    wxString strId;
    for (unsigned char byte : bytes)
        strId += wxString::Format("%02X", byte);
    return strId;
}

std::string EntryLine(const JournalEntry& entry)
{
    const ActionLogRecord& r = entry.m_record;
    std::string line = "A";
    for (const wxString* pField : {&entry.m_strId, &entry.m_strDayFile, &r.m_strAccountName, &r.m_strAccountType,
                                   &r.m_strDN, &r.m_strMail, &r.m_strDetail, &r.m_strTimePerformed,
                                   &r.m_strInactivity, &r.m_strAccountAge, &entry.m_strBefore, &entry.m_strGuid,
                                   &entry.m_strClockOffset})
    {
        line += '\t';
        line += Field(*pField);
        if (pField == &entry.m_strId)
            line += std::string("\t") + ActionOf(entry.m_kind).m_pszKey;
    }
    return line + "\n";
}

// A record's id as a number: the journal's own ids are 16 hexadecimal digits.
bool IdOf(std::string_view field, uint64_t& nId)
{
    if (field.size() != 16)
        return false;
    nId = 0;
    for (char c : field)
    {
        const int nDigit = c >= '0' && c <= '9' ? c - '0'
                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                : -1;
        if (nDigit < 0)
            return false;
        nId = nId << 4 | static_cast<uint64_t>(nDigit);
    }
    return true;
}

wxString Text(std::string_view field)
{
    return wxString::FromUTF8(field.data(), field.size());
}

JournalEntry EntryOf(const std::vector<std::string_view>& f)
{
    JournalEntry entry;
    (void)KindOf(Text(f[2]), entry.m_kind);
    entry.m_strId = Text(f[1]);
    entry.m_strDayFile = Text(f[3]);
    entry.m_record = ActionLogRecord{Text(f[4]), Text(f[5]), Text(f[6]), Text(f[7]),
                                     Text(f[8]), Text(f[9]), Text(f[10]), Text(f[11])};
    entry.m_strBefore = Text(f[12]);
    if (f.size() > 13)
        entry.m_strGuid = Text(f[13]);
    if (f.size() > 14)
        entry.m_strClockOffset = Text(f[14]);
    return entry;
}
}

const char* JournalActionKey(ActionLogKind kind)
{
    return ActionOf(kind).m_pszKey;
}

const char* JournalActionName(ActionLogKind kind)
{
    return ActionOf(kind).m_pszName;
}

wxString ActionJournalPath(const wxString& strProgramFolder, const wxString& strFolderName)
{
    if (!IsSafeDomainFolderName(strFolderName))
        return wxString();
    return strProgramFolder + kJournalFolder + "/" + strFolderName;
}

// A clock field: seconds as a whole number, a sign before it when below zero, within about 30 years.
std::optional<long long> ReadJournalClockOffset(std::string_view field)
{
    const bool bNegative = !field.empty() && field.front() == '-';
    const std::string_view digits = bNegative ? field.substr(1) : field;
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    long long nSeconds = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        nSeconds = nSeconds * 10 + (c - '0');
    }
    if (nSeconds > 1000000000LL)
        return std::nullopt;
    return bNegative ? -nSeconds : nSeconds;
}

// What a line is, told from its bytes; a record's fields into pFields when given.
JournalLineKind ReadJournalLine(std::string_view line, uint64_t& nId, std::vector<std::string_view>* pFields)
{
    std::vector<std::string_view> local;
    std::vector<std::string_view>& f = pFields ? *pFields : local;
    f.clear();
    for (size_t nStart = 0;;)
    {
        const size_t nAt = line.find('\t', nStart);
        f.push_back(line.substr(nStart, nAt == std::string_view::npos ? std::string_view::npos : nAt - nStart));
        if (nAt == std::string_view::npos || f.size() > 15)
            break;
        nStart = nAt + 1;
    }
    if (f.size() == 2 && f[0] == "D")
        return IdOf(f[1], nId) ? JournalLineKind::Close : JournalLineKind::None;
    ActionLogKind kind;
    // Without an account, a DN or a day file there is nothing a record could settle. An earlier
    // build's record has no GUID field, or no clock field.
    if (f.size() < 13 || f.size() > 15 || (f.size() == 15 && !f[14].empty() && !ReadJournalClockOffset(f[14])) ||
        f[0] != "A" || !IdOf(f[1], nId) ||
        !KindOf(wxString::FromUTF8(f[2].data(), f[2].size()), kind) || f[4].empty() || f[6].empty())
        return JournalLineKind::None;
    const wxString strDayFile = wxString::FromUTF8(f[3].data(), f[3].size());
    const CDateTime day = ActionLogDayFileDate(strDayFile);
    return day.IsValid() && ActionLogDayFileName(day) == strDayFile ? JournalLineKind::Record : JournalLineKind::None;
}

JournalRead ReadOpenJournalRecords(const wxString& strJournalPath,
                                   const std::function<bool(const JournalEntry&)>& visit, wxString& strWhy,
                                   const JournalStopCheck& stopRequested)
{
    strWhy.clear();
    CFileDescriptor file;
    if (const JournalRead opened = OpenJournalForReading(strJournalPath, file, strWhy);
        opened != JournalRead::Read || !file.IsOpen())
        return opened;
    // Two readings of the one open file: the first finds which records are closed, the second
    // hands on the open ones, so that only one line is held at a time.
    JournalRecordIndex index;
    uint64_t nEnd = 0;
    if (const JournalRead indexed = IndexJournal(file, strJournalPath, stopRequested, index, nEnd, strWhy);
        indexed != JournalRead::Read)
        return indexed;
    JournalLineCutter cutter;
    std::vector<std::string_view> fields;
    bool bEnded = false;
    bool bStopped = false;
    const JournalRead read = StreamJournal(
        file, strJournalPath, nEnd, stopRequested, cutter,
        [&](std::string_view line, uint64_t nOffset) {
            uint64_t nId = 0;
            if (bEnded || ReadJournalLine(line, nId, &fields) != JournalLineKind::Record ||
                !index.IsOpenAt(nId, nOffset))
                return;
            if (stopRequested && stopRequested())
                bStopped = bEnded = true;
            else if (!visit(EntryOf(fields)))
                bEnded = true;
        },
        strWhy);
    return bStopped ? JournalRead::Stopped : read;
}

std::vector<JournalEntry> OpenJournalEntries(const std::string& bytes)
{
    JournalRecordIndex index;
    JournalLineCutter indexCutter;
    indexCutter.Feed(bytes.data(), bytes.size(),
                     [&](std::string_view line, uint64_t nOffset) { index.Take(line, nOffset); });
    std::vector<JournalEntry> open;
    std::vector<std::string_view> fields;
    JournalLineCutter cutter;
    cutter.Feed(bytes.data(), bytes.size(), [&](std::string_view line, uint64_t nOffset) {
        uint64_t nId = 0;
        if (ReadJournalLine(line, nId, &fields) == JournalLineKind::Record && index.IsOpenAt(nId, nOffset))
            open.push_back(EntryOf(fields));
    });
    return open;
}

FileResult CActionJournal::Write(const std::string& line, bool bFlush)
{
    if (m_strPath.empty())
        return FileResult::Failure("The domain folder's name cannot name a journal.");
    if (!m_file.IsOpen())
    {
        const wxString strFolder = m_strPath.BeforeLast('/');
        if (FileResult made = MakeDataFolder(strFolder.BeforeLast('/')); !made)
            return made;
        if (FileResult made = MakeDataFolder(strFolder); !made)
            return made;
        if (FileResult opened = OpenFileForAppend(m_strPath, true, m_file); !opened)
            return opened;
    }
    if (FileResult written = AppendToOpenFile(m_file, line, m_strPath, "\n"); !written)
        return written;
    // With the line end a torn last line may have been given first.
    m_nWritten += line.size() + 1;
    if (bFlush && ::fdatasync(m_file.Get()) != 0)
        return FileResult::Failure(SystemErrorText("Cannot write", m_strPath, errno));
    return FileResult::Success();
}

FileResult CActionJournal::Begin(JournalEntry& entry)
{
    entry.m_strId = NewId();
    const FileResult written = Write(EntryLine(entry), true);
    if (written)
        ++m_nOpen;
    return written;
}

FileResult CActionJournal::Close(const JournalEntry& entry)
{
    const FileResult written = Write("D\t" + Field(entry.m_strId) + "\n", false);
    if (written && m_nOpen > 0)
        --m_nOpen;
    return written;
}

void CActionJournal::EmptyWhenClosed()
{
    PathInfo info;
    if (m_nOpen != 0 || m_strPath.empty() || !StatPath(m_strPath, info) || info.m_kind != PathKind::RegularFile ||
        info.m_nSize == 0)
        return;
    // Read as any reader reads it: a damaged journal is left for the administrator to see.
    CFileDescriptor file;
    wxString strWhy;
    JournalRecordIndex index;
    uint64_t nEnd = 0;
    // A journal at the limit whose records were closed here has grown by their close lines: it is
    // still read to tell whether it can be emptied, or it would stay too large to read for good.
    const size_t nLimit = kJournalLimit + static_cast<size_t>(m_nWritten);
    if (OpenJournalForReading(m_strPath, file, strWhy, nLimit) != JournalRead::Read || !file.IsOpen() ||
        IndexJournal(file, m_strPath, {}, index, nEnd, strWhy, nLimit) != JournalRead::Read || index.AnyOpen())
        return;
    m_file.Reset();
    (void)ReplaceFileBytes(m_strPath, std::string());
}
