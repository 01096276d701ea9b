#include "TorvikQuellbrookSch/ActionJournal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/directory/AdsErrorText.h"
#include "core/directory/DirectoryWrites.h"
#include "core/directory/DomainConnection.h"
#include "core/reports/ActionLogReader.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/ResetAccountList.h"
#include "TorvikQuellbrookSch/AlertActionRules.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSession.h"

namespace
{
const char kJournalFolder[] = "TempData/TQBKjournal";
// A pass over a large domain; a journal beyond it is taken as damaged rather than read whole.
constexpr size_t kJournalLimit = 64 * 1024 * 1024;
// Far beyond any record's line; a longer one is no record, and is never held whole.
constexpr size_t kJournalLineLimit = 64 * 1024;
constexpr size_t kJournalChunk = 64 * 1024;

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

// What tells a change's line in its day file: the account, its DN, the detail and the time, as the
// line holds them (separators and line ends made blanks). The time tells the line apart from an
// earlier change of the same account that day.
std::string LineKey(const ActionLogRecord& record)
{
    ActionLogRecord shown;
    if (!ParseActionLogLine(ComposeActionLogLine(record), shown))
        return std::string();
    return (shown.m_strAccountName + "\t" + shown.m_strDN + "\t" + shown.m_strDetail + "\t" +
            shown.m_strTimePerformed)
        .utf8_string();
}

// The lines of the day files a journal names, each file read once however many records name it.
class LoggedLines
{
public:
    bool Holds(const ActionLogWriter& writer, const JournalEntry& entry)
    {
        return KeysOf(writer.DayFile(entry.m_kind)).count(LineKey(entry.m_record)) != 0;
    }
    void Add(const ActionLogWriter& writer, const JournalEntry& entry)
    {
        KeysOf(writer.DayFile(entry.m_kind)).insert(LineKey(entry.m_record));
    }

private:
    std::set<std::string>& KeysOf(const wxString& strDayFile)
    {
        const auto found = m_files.find(strDayFile);
        if (found != m_files.end())
            return found->second;
        std::set<std::string>& keys = m_files[strDayFile];
        std::string bytes;
        if (ReadFileBytes(strDayFile, bytes, kJournalLimit))
            for (const ActionLogRecord& record : ParseActionLogDay(bytes))
                keys.insert(LineKey(record));
        return keys;
    }
    std::map<wxString, std::set<std::string>> m_files;
};

wxString ChangeName(const JournalEntry& entry, const char* pszArticle = "The")
{
    return wxString(pszArticle) + " change \"" + ActionOf(entry.m_kind).m_pszName + "\" to the account \"" +
           entry.m_record.m_strAccountName + "\"";
}
}

namespace
{
constexpr HRESULT kNoSuchObject = HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT);

// The record's time ("%m/%d/%Y,%H:%M:%S", local) as a date; invalid for any other text.
CDateTime RecordTime(const wxString& strTime)
{
    int nMonth = 0, nDay = 0, nYear = 0, nHour = 0, nMinute = 0, nSecond = 0;
    char cEnd = 0;
    if (std::sscanf(strTime.utf8_string().c_str(), "%2d/%2d/%4d,%2d:%2d:%2d%c", &nMonth, &nDay, &nYear, &nHour,
                    &nMinute, &nSecond, &cEnd) != 6)
        return CDateTime::Invalid();
    const CDateTime time(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    return time.IsValid() && ActionLogTime(time) == strTime ? time : CDateTime::Invalid();
}

// What the account as read now shows of the entry's change; Unknown for a deleted account whose
// change was not its delete. bSetInTime: a reset's password was set after its record, as far as
// that is asked (a record read back from the file, which anyone of the group may have written).
ChangeOutcome OutcomeIn(const JournalEntry& entry, const DirectoryAccount& found, bool bSetInTime)
{
    if (found.m_bDeleted)
        return entry.m_kind == ActionLogKind::Delete ? ChangeOutcome::Made : ChangeOutcome::Unknown;
    switch (entry.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        return wxString::Format("%lld", static_cast<long long>(found.m_nPwdLastSet)) != entry.m_strBefore &&
                       bSetInTime
                   ? ChangeOutcome::Made
                   : ChangeOutcome::NotMade;
    case ActionLogKind::Disable:
        return (found.m_account.userAccountControl & kAccountDisabledBit) != 0 ? ChangeOutcome::Made
                                                                               : ChangeOutcome::NotMade;
    case ActionLogKind::Move:
        return IsAccountInOU(found.m_account.distinguishedName, entry.m_record.m_strDetail) ? ChangeOutcome::Made
                                                                                            : ChangeOutcome::NotMade;
    case ActionLogKind::Delete:
        return ChangeOutcome::NotMade;
    }
    return ChangeOutcome::Unknown;
}
}

namespace
{
constexpr double kSecondsPerDay = 24.0 * 60 * 60;

// A scheduler's time moved onto the controller's clock.
CDateTime OnControllerClock(const CDateTime& schedulerTime, double dOffsetSeconds)
{
    return CDateTime(schedulerTime.GetAutomationDate() + dOffsetSeconds / kSecondsPerDay);
}
}

bool SetAfterRecord(const wxString& strRecordTime, std::int64_t nPwdLastSet, double dOffsetSeconds)
{
    const CDateTime recorded = RecordTime(strRecordTime);
    const CDateTime set = nPwdLastSet > 0 ? CDateTime::FromDirectoryTicks(nPwdLastSet) : CDateTime::Invalid();
    if (!recorded.IsValid() || !set.IsValid())
        return false;
    return set > OnControllerClock(recorded, dOffsetSeconds - kControllerClockSkewMinutes * 60.0);
}

bool CreatedAfterRecord(const wxString& strRecordTime, const CDateTime& whenCreated, double dOffsetSeconds)
{
    const CDateTime recorded = RecordTime(strRecordTime);
    // A record whose time cannot be read tells nothing against the object: as before, by its DN.
    if (!recorded.IsValid() || !whenCreated.IsValid())
        return false;
    return whenCreated > OnControllerClock(recorded, dOffsetSeconds);
}

double ClockOffsetSeconds(const CDateTime& before, const CDateTime& controllerTime, const CDateTime& after)
{
    const double dScheduler = (before.GetAutomationDate() + after.GetAutomationDate()) / 2;
    return (controllerTime.GetAutomationDate() - dScheduler) * kSecondsPerDay;
}

wxString ClockOffsetText(const CDateTime& before, const CDateTime& controllerTime, const CDateTime& after)
{
    if (!before.IsValid() || !controllerTime.IsValid() || !after.IsValid())
        return wxString();
    return wxString::Format("%lld", std::llround(ClockOffsetSeconds(before, controllerTime, after)));
}

ReadFault ClassifyReadFailure(HRESULT hr)
{
    if (IsServerDown(hr) || hr == HRESULT_FROM_WIN32(1460) || hr == HRESULT_FROM_WIN32(8206) ||
        hr == HRESULT_FROM_WIN32(8207) || hr == E_ABORT)
        return ReadFault::Directory;
    if (hr == HRESULT_FROM_WIN32(8242) || hr == HRESULT_FROM_WIN32(8254) || hr == E_ADS_BAD_PATHNAME ||
        hr == E_ADS_INVALID_FILTER)
        return ReadFault::Record;
    return ReadFault::Other;
}

ChangeOutcome ReadChangeOutcome(AdsSession& session, const JournalEntry& entry, wxString& strWhy)
{
    if (!entry.m_strGuid.empty())
    {
        DirectoryAccount found;
        const HRESULT hr = ReadAccountByGuid(session, entry.m_strGuid, found);
        if (FAILED(hr))
        {
            strWhy = AdsFailureText(hr);
            return ChangeOutcome::Unknown;
        }
        const ChangeOutcome outcome = OutcomeIn(entry, found, true);
        if (outcome == ChangeOutcome::Unknown)
            strWhy = "the account was deleted";
        return outcome;
    }
    const wxString& strDN = entry.m_record.m_strDN;
    switch (entry.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        return PasswordResetOutcome(session, strDN, entry.m_strBefore, strWhy);
    case ActionLogKind::Disable:
        return DisableOutcome(session, strDN, strWhy);
    case ActionLogKind::Move:
        return MoveOutcome(session, strDN, entry.m_record.m_strDetail, strWhy);
    case ActionLogKind::Delete:
        return DeleteOutcome(session, strDN, strWhy);
    }
    return ChangeOutcome::Unknown;
}

wxString ActionJournalPath(const wxString& strProgramFolder, const wxString& strDomainFolder)
{
    if (!IsSafeDomainFolderName(strDomainFolder))
        return wxString();
    return strProgramFolder + kJournalFolder + "/" + strDomainFolder;
}

namespace
{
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

// A clock field: seconds as a whole number, a sign before it when below zero, within about 30 years.
std::optional<long long> OffsetOf(std::string_view field)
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

enum class LineKind
{
    None,
    Record,
    Close
};

// What a line is, told from its bytes; a record's fields into pFields when given.
LineKind KindOfLine(std::string_view line, uint64_t& nId, std::vector<std::string_view>* pFields = nullptr)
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
        return IdOf(f[1], nId) ? LineKind::Close : LineKind::None;
    ActionLogKind kind;
    // Without an account, a DN or a day file there is nothing a record could settle. An earlier
    // build's record has no GUID field, or no clock field.
    if (f.size() < 13 || f.size() > 15 || (f.size() == 15 && !f[14].empty() && !OffsetOf(f[14])) || f[0] != "A" ||
        !IdOf(f[1], nId) ||
        !KindOf(wxString::FromUTF8(f[2].data(), f[2].size()), kind) || f[4].empty() || f[6].empty())
        return LineKind::None;
    const wxString strDayFile = wxString::FromUTF8(f[3].data(), f[3].size());
    const CDateTime day = ActionLogDayFileDate(strDayFile);
    return day.IsValid() && ActionLogDayFileName(day) == strDayFile ? LineKind::Record : LineKind::None;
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

// Cuts bytes given piece by piece into lines, each with the offset it starts at; a line longer
// than the limit is passed over as it streams by, never held.
class LineCutter
{
public:
    template <typename OnLine>
    void Feed(const char* pBytes, size_t nSize, OnLine&& onLine)
    {
        for (size_t nAt = 0; nAt < nSize;)
        {
            const char* pEnd = static_cast<const char*>(std::memchr(pBytes + nAt, '\n', nSize - nAt));
            const size_t nTake = (pEnd ? static_cast<size_t>(pEnd - pBytes) : nSize) - nAt;
            if (!m_bOverlong && m_line.size() + nTake <= kJournalLineLimit)
                m_line.append(pBytes + nAt, nTake);
            else
            {
                m_bOverlong = true;
                m_line.clear();
            }
            nAt += nTake;
            m_nOffset += nTake;
            if (!pEnd)
                break;
            ++nAt;
            ++m_nOffset;
            if (!m_bOverlong)
                onLine(std::string_view(m_line), m_nLineStart);
            m_line.clear();
            m_bOverlong = false;
            m_nLineStart = m_nOffset;
        }
    }
    /// Where the last whole line ends: what follows was never flushed whole.
    uint64_t WholeLinesEnd() const { return m_nLineStart; }

private:
    std::string m_line;
    bool m_bOverlong = false;
    uint64_t m_nOffset = 0;
    uint64_t m_nLineStart = 0;
};

// Every record id seen: where its first record starts, and whether it was closed since.
class RecordIndex
{
public:
    void Take(std::string_view line, uint64_t nOffset)
    {
        uint64_t nId = 0;
        const LineKind kind = KindOfLine(line, nId);
        if (kind == LineKind::Record)
            (void)m_ids.emplace(nId, nOffset << 1);
        else if (kind == LineKind::Close)
        {
            const auto found = m_ids.find(nId);
            if (found != m_ids.end())
                found->second |= 1;
        }
    }
    /// Whether the record line at that offset is the first of its id and still open.
    bool IsOpenAt(uint64_t nId, uint64_t nOffset) const
    {
        const auto found = m_ids.find(nId);
        return found != m_ids.end() && found->second == nOffset << 1;
    }
    bool AnyOpen() const
    {
        for (const auto& [nId, nValue] : m_ids)
            if ((nValue & 1) == 0)
                return true;
        return false;
    }

private:
    std::unordered_map<uint64_t, uint64_t> m_ids;
};

// The journal opened for reading: a regular file of one name, within the limit.
JournalRead OpenJournal(const wxString& strPath, CFileDescriptor& file, wxString& strWhy,
                        size_t nLimit = kJournalLimit)
{
    PathInfo info;
    if (strPath.empty())
        return JournalRead::Read;
    if (FileResult looked = StatPath(strPath, info); !looked)
    {
        strWhy = looked.m_strError;
        return JournalRead::Damaged;
    }
    if (info.m_kind == PathKind::Missing)
        return JournalRead::Read;
    if (FileResult opened = OpenFileForRead(strPath, file); !opened)
    {
        strWhy = opened.m_strError;
        return JournalRead::Damaged;
    }
    struct stat st{};
    if (::fstat(file.Get(), &st) != 0)
        strWhy = SystemErrorText("Cannot read", strPath, errno);
    else if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        strWhy = "\"" + strPath + "\" is refused: it is not a regular file of one name.";
    else if (static_cast<unsigned long long>(st.st_size) > nLimit)
        strWhy = wxString::Format("\"%s\" is damaged: it is larger than %zu bytes.", strPath, nLimit);
    return strWhy.empty() ? JournalRead::Read : JournalRead::Damaged;
}

// Streams the open file from its start to nEnd bytes (at most the limit), line by line.
template <typename OnLine>
JournalRead StreamJournal(const CFileDescriptor& file, const wxString& strPath, uint64_t nEnd,
                          const JournalStopCheck& stopRequested, LineCutter& cutter, OnLine&& onLine,
                          wxString& strWhy, uint64_t* pnRead = nullptr)
{
    std::vector<char> chunk(kJournalChunk);
    uint64_t nRead = 0;
    if (pnRead)
        *pnRead = 0;
    while (nRead < nEnd)
    {
        if (stopRequested && stopRequested())
            return JournalRead::Stopped;
        const size_t nWant = static_cast<size_t>(std::min<uint64_t>(chunk.size(), nEnd - nRead));
        const ssize_t n = ::pread(file.Get(), chunk.data(), nWant, static_cast<off_t>(nRead));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            strWhy = SystemErrorText("Cannot read", strPath, errno);
            return JournalRead::Damaged;
        }
        if (n == 0)
            break;
        nRead += static_cast<uint64_t>(n);
        if (pnRead)
            *pnRead = nRead;
        cutter.Feed(chunk.data(), static_cast<size_t>(n), onLine);
    }
    return JournalRead::Read;
}

// The index of the open file's records, and where its whole lines end.
JournalRead IndexJournal(const CFileDescriptor& file, const wxString& strPath, const JournalStopCheck& stopRequested,
                         RecordIndex& index, uint64_t& nEnd, wxString& strWhy, size_t nLimit = kJournalLimit)
{
    LineCutter cutter;
    uint64_t nRead = 0;
    // One byte past the limit tells a file that grew beyond it since it was opened.
    const JournalRead read = StreamJournal(
        file, strPath, nLimit + 1, stopRequested, cutter,
        [&](std::string_view line, uint64_t nOffset) { index.Take(line, nOffset); }, strWhy, &nRead);
    if (read != JournalRead::Read)
        return read;
    if (nRead > nLimit)
    {
        strWhy = wxString::Format("\"%s\" is damaged: it is larger than %zu bytes.", strPath, nLimit);
        return JournalRead::Damaged;
    }
    nEnd = cutter.WholeLinesEnd();
    return JournalRead::Read;
}
}

JournalRead ReadOpenJournalRecords(const wxString& strJournalPath,
                                   const std::function<bool(const JournalEntry&)>& visit, wxString& strWhy,
                                   const JournalStopCheck& stopRequested)
{
    strWhy.clear();
    CFileDescriptor file;
    if (const JournalRead opened = OpenJournal(strJournalPath, file, strWhy);
        opened != JournalRead::Read || !file.IsOpen())
        return opened;
    // Two readings of the one open file: the first finds which records are closed, the second
    // hands on the open ones, so that only one line is held at a time.
    RecordIndex index;
    uint64_t nEnd = 0;
    if (const JournalRead indexed = IndexJournal(file, strJournalPath, stopRequested, index, nEnd, strWhy);
        indexed != JournalRead::Read)
        return indexed;
    LineCutter cutter;
    std::vector<std::string_view> fields;
    bool bEnded = false;
    bool bStopped = false;
    const JournalRead read = StreamJournal(
        file, strJournalPath, nEnd, stopRequested, cutter,
        [&](std::string_view line, uint64_t nOffset) {
            uint64_t nId = 0;
            if (bEnded || KindOfLine(line, nId, &fields) != LineKind::Record || !index.IsOpenAt(nId, nOffset))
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
    RecordIndex index;
    LineCutter indexCutter;
    indexCutter.Feed(bytes.data(), bytes.size(),
                     [&](std::string_view line, uint64_t nOffset) { index.Take(line, nOffset); });
    std::vector<JournalEntry> open;
    std::vector<std::string_view> fields;
    LineCutter cutter;
    cutter.Feed(bytes.data(), bytes.size(), [&](std::string_view line, uint64_t nOffset) {
        uint64_t nId = 0;
        if (KindOfLine(line, nId, &fields) == LineKind::Record && index.IsOpenAt(nId, nOffset))
            open.push_back(EntryOf(fields));
    });
    return open;
}

bool HasOpenJournalRecords(const wxString& strJournalPath, const JournalStopCheck& stopRequested)
{
    CFileDescriptor file;
    wxString strWhy;
    if (OpenJournal(strJournalPath, file, strWhy) != JournalRead::Read || !file.IsOpen())
        return false;
    RecordIndex index;
    uint64_t nEnd = 0;
    return IndexJournal(file, strJournalPath, stopRequested, index, nEnd, strWhy) == JournalRead::Read &&
           index.AnyOpen();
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
    RecordIndex index;
    uint64_t nEnd = 0;
    // A journal at the limit whose records were closed here has grown by their close lines: it is
    // still read to tell whether it can be emptied, or it would stay too large to read for good.
    const size_t nLimit = kJournalLimit + static_cast<size_t>(m_nWritten);
    if (OpenJournal(m_strPath, file, strWhy, nLimit) != JournalRead::Read || !file.IsOpen() ||
        IndexJournal(file, m_strPath, {}, index, nEnd, strWhy, nLimit) != JournalRead::Read || index.AnyOpen())
        return;
    m_file.Reset();
    (void)ReplaceFileBytes(m_strPath, std::string());
}

namespace
{
// The GUID a record knows its account by: its own field, or in a record of an earlier build a
// reset's detail; empty for an earlier build's other records, which are read by their DN.
wxString RecordGuid(const JournalEntry& entry)
{
    if (!entry.m_strGuid.empty() || entry.m_kind != ActionLogKind::SetRandomPassword)
        return entry.m_strGuid;
    return entry.m_record.m_strDetail;
}

// What the directory gave for a record's account.
enum class Found
{
    Account,       ///< the account, live or its tombstone
    Gone,          ///< the server says it holds no such object
    NotTheAccount, ///< the record's GUID is not the account's it names
    CreatedSince,  ///< a record read by its DN: the object there now was made after the record
    Failed         ///< no answer of the server's that tells
};

struct Resolution
{
    Found m_state = Found::Failed;
    DirectoryAccount m_account;
    HRESULT m_hr = S_OK;
};

Resolution Failure(HRESULT hr)
{
    Resolution failed;
    failed.m_state = hr == kNoSuchObject ? Found::Gone : Found::Failed;
    failed.m_hr = hr;
    return failed;
}

Resolution Resolved(Found state, const DirectoryAccount& account = DirectoryAccount())
{
    Resolution resolved;
    resolved.m_state = state;
    resolved.m_account = account;
    return resolved;
}

// The controller's clock against the scheduler's, read once per settle when a record first needs
// it, so that a journal settled without a look-up opens no connection.
class ControllerClock
{
public:
    ControllerClock(AdsSession& session, const ISchedulerClock& clock) : m_session(session), m_clock(clock) {}
    /// The controller's time less the scheduler's, in seconds, or why it could not be read.
    HRESULT Offset(double& dSeconds)
    {
        if (!m_bRead)
        {
            const CDateTime before = m_clock.Now();
            CDateTime controller;
            const HRESULT hr = ReadControllerTime(m_session, controller);
            if (FAILED(hr))
                return hr;
            m_dSeconds = ClockOffsetSeconds(before, controller, m_clock.Now());
            m_bRead = true;
        }
        dSeconds = m_dSeconds;
        return S_OK;
    }

private:
    AdsSession& m_session;
    const ISchedulerClock& m_clock;
    bool m_bRead = false;
    double m_dSeconds = 0;
};

// How far the controller's clock ran ahead of the scheduler's when the record was written: as its
// pass read it at its bind, or for a record without it, as this settle reads it.
HRESULT RecordClockOffset(const JournalEntry& entry, ControllerClock& clock, double& dSeconds)
{
    const std::string field = entry.m_strClockOffset.utf8_string();
    if (const std::optional<long long> nCarried = OffsetOf(field))
    {
        dSeconds = static_cast<double>(*nCarried);
        return S_OK;
    }
    return clock.Offset(dSeconds);
}

// Whether the object read is the account the record names: its name (a tombstone may keep none;
// its GUID is what tells it), and its GUID when the record has one.
bool IsNamedAccount(const JournalEntry& entry, const DirectoryAccount& found, const wxString& strGuid)
{
    const CSelDomainUsersInfo& account = found.m_account;
    const bool bNamed = account.sAMAccountName.CmpNoCase(entry.m_record.m_strAccountName) == 0 ||
                        (found.m_bDeleted && account.sAMAccountName.empty());
    return bNamed && (strGuid.empty() || account.objectGUID.CmpNoCase(strGuid) == 0);
}

// Whether the record's GUID can stand for its account. A reset's line and the reset list carry
// its detail: one that is not the record's GUID is planted.
bool HasUsableGuid(const JournalEntry& entry, const wxString& strGuid)
{
    if (!strGuid.empty() && GuidBase(strGuid).empty())
        return false;
    return entry.m_kind != ActionLogKind::SetRandomPassword ||
           (!strGuid.empty() && entry.m_record.m_strDetail.CmpNoCase(strGuid) == 0);
}

// A record with a GUID is read by it alone: what sits at its DN now plays no part.
Resolution ResolveByGuid(AdsSession& session, const JournalEntry& entry, const wxString& strGuid)
{
    DirectoryAccount found;
    const HRESULT hr = ReadAccountByGuid(session, strGuid, found);
    if (FAILED(hr))
        return Failure(hr);
    return Resolved(IsNamedAccount(entry, found, strGuid) ? Found::Account : Found::NotTheAccount, found);
}

// The object at a DN, for a record without a GUID: one made after the record is another object
// that took the name, not the account.
Resolution ResolveAtDN(AdsSession& session, const JournalEntry& entry, const wxString& strDN, ControllerClock& clock)
{
    DirectoryAccount found;
    HRESULT hr = ReadAccountByDN(session, strDN, found);
    if (FAILED(hr))
        return Failure(hr);
    if (!IsNamedAccount(entry, found, wxString()))
        return Resolved(Found::NotTheAccount, found);
    double dOffset = 0;
    if (hr = RecordClockOffset(entry, clock, dOffset); FAILED(hr))
        return Failure(hr);
    const bool bLater = CreatedAfterRecord(entry.m_record.m_strTimePerformed, found.m_account.whenCreatedTime, dOffset);
    return Resolved(bLater ? Found::CreatedSince : Found::Account, found);
}

// A record of an earlier build, by the DN it names; a move's under its target first.
Resolution ResolveByDN(AdsSession& session, const JournalEntry& entry, ControllerClock& clock)
{
    const wxString& strDN = entry.m_record.m_strDN;
    if (entry.m_kind == ActionLogKind::Move)
    {
        wxString strRDN, strParentDN;
        SplitDN(strDN, strRDN, strParentDN);
        Resolution moved = ResolveAtDN(session, entry, strRDN + "," + entry.m_record.m_strDetail, clock);
        if (moved.m_state != Found::Gone)
            return moved;
    }
    return ResolveAtDN(session, entry, strDN, clock);
}

// Reads the account of a record: only the account the record names is its account.
Resolution ResolveAccount(AdsSession& session, const JournalEntry& entry, ControllerClock& clock)
{
    const wxString strGuid = RecordGuid(entry);
    if (!HasUsableGuid(entry, strGuid))
        return Resolved(Found::NotTheAccount);
    return strGuid.empty() ? ResolveByDN(session, entry, clock) : ResolveByGuid(session, entry, strGuid);
}

// What kind of failure kept a record open, for the note.
wxString FailureKind(HRESULT hr)
{
    if (hr == HRESULT_FROM_WIN32(1460))
        return "the read timed out";
    if (IsServerDown(hr))
        return "the connection dropped or the server could not be reached";
    if (hr == HRESULT_FROM_WIN32(8206))
        return "the server was busy";
    if (hr == E_ABORT)
        return "the scheduler was stopping";
    if (IsServerAnswer(hr))
        return "the server refused the read";
    return "the read failed on this side";
}

// The kinds of note a settle writes, each bounded on its own.
enum class NoteKind
{
    NotMade,
    LoggedNow,
    NotLogged,
    KeptOpen,
    Gone,
    Deleted,
    NotTheAccount,
    Protected,
    Unreadable,
    CreatedSince,
    Count
};

const char* const kNoteSummaries[] = {
    "were not made",
    "were logged now",
    "were made but could not be logged or listed",
    "were left open because the directory could not be read",
    "were of accounts the directory no longer holds",
    "were of accounts deleted since",
    "named an account whose GUID is not the one in the record",
    "were of accounts no pass changes",
    "could not be read for what the record itself holds",
    "named a DN that another object took since",
};

// At most kSettleNotesOfAKind notes of each kind, then one line with the count of the rest: a journal
// filled with records writes a few lines, not one per record.
class BoundedNotes
{
public:
    explicit BoundedNotes(const std::function<void(const wxString&)>& note) : m_note(note) {}
    void Say(NoteKind kind, const wxString& strText)
    {
        if (++m_counts[static_cast<int>(kind)] <= kSettleNotesOfAKind)
            m_note(strText);
    }
    /// One more of a kind, left unsaid however few there are.
    void Count(NoteKind kind) { ++m_unsaid[static_cast<int>(kind)]; }
    void Finish()
    {
        for (int nKind = 0; nKind < static_cast<int>(NoteKind::Count); ++nKind)
        {
            const long nRest = std::max(0L, m_counts[nKind] - kSettleNotesOfAKind) + m_unsaid[nKind];
            if (nRest > 0)
                m_note(wxString::Format("%ld more changes of the journal %s; they are not named one by one.", nRest,
                                        kNoteSummaries[nKind]));
        }
    }

private:
    const std::function<void(const wxString&)>& m_note;
    long m_counts[static_cast<int>(NoteKind::Count)] = {};
    long m_unsaid[static_cast<int>(NoteKind::Count)] = {};
};

// The records a member planted by the thousand name few accounts: each is read once per settle.
class ResolvedAccounts
{
public:
    const Resolution& Of(AdsSession& session, const JournalEntry& entry, ControllerClock& clock)
    {
        // Everything the reading and its checks depend on.
        const std::string key = (RecordGuid(entry) + "\t" + entry.m_record.m_strAccountName + "\t" +
                                 entry.m_record.m_strDN + "\t" + ActionOf(entry.m_kind).m_pszKey + "\t" +
                                 entry.m_record.m_strDetail + "\t" + entry.m_record.m_strTimePerformed)
                                    .utf8_string();
        const auto found = m_resolved.find(key);
        if (found != m_resolved.end())
            return found->second;
        // Bounded whatever the journal holds.
        if (m_resolved.size() >= 4096)
            m_resolved.clear();
        return m_resolved[key] = ResolveAccount(session, entry, clock);
    }

private:
    std::map<std::string, Resolution> m_resolved;
};

// Whether the journal there, when it is a file, can be written: a record that cannot be closed
// would be settled again at every pass.
FileResult JournalWritable(const wxString& strJournalPath)
{
    PathInfo info;
    if (strJournalPath.empty() || !StatPath(strJournalPath, info) || info.m_kind != PathKind::RegularFile)
        return FileResult::Success();
    CFileDescriptor file;
    return OpenFileForAppend(strJournalPath, false, file);
}

// The settle of one journal, record by record in file order.
class JournalSettle
{
public:
    JournalSettle(const wxString& strJournalPath, const wxString& strDomainFolder, const wxString& strDomainName,
                  AdsSession& session, const ISchedulerClock& clock, const std::function<void(const wxString&)>& note)
        : m_journal(strJournalPath), m_strDomainFolder(strDomainFolder), m_strDomainName(strDomainName),
          m_session(session), m_controller(session, clock), m_notes(note)
    {
    }

    /// Settles one open record, or keeps it open; always true, so that the reading goes on.
    bool Record(const JournalEntry& entry);
    /// Ends the settle: the counted notes said, the journal emptied when nothing is left open (a
    /// stopped settle leaves open what it did not reach).
    JournalReconciliation Finish(bool bStopped)
    {
        m_notes.Finish();
        if (!bStopped)
            m_journal.EmptyWhenClosed();
        return m_done;
    }

private:
    void Keep(const JournalEntry& entry);
    void Close(const JournalEntry& entry);
    ResetAccountList& Resets();
    bool Listed(const JournalEntry& entry, const wxString& strGuid);
    void SettleUnfound(const JournalEntry& entry, const Resolution& resolved);
    void SettleUnread(const JournalEntry& entry, HRESULT hr);
    HRESULT Outcome(const JournalEntry& entry, const DirectoryAccount& account, bool bLogged, ChangeOutcome& outcome);
    void SettleNotMade(const JournalEntry& entry, ChangeOutcome outcome);
    void SettleMade(const JournalEntry& entry, const ActionLogWriter& writer, bool bLogged, const wxString& strGuid);

    JournalReconciliation m_done;
    CActionJournal m_journal;
    wxString m_strDomainFolder;
    wxString m_strDomainName;
    AdsSession& m_session;
    ControllerClock m_controller;
    LoggedLines m_logged;
    ResolvedAccounts m_accounts;
    BoundedNotes m_notes;
    std::unique_ptr<ResetAccountList> m_pResets;
    std::set<wxString> m_heldResets;
    /// Set when the directory did not answer: the rest waits for the next pass.
    bool m_bNoMoreReads = false;
};

// A record left open: its account is kept from another change, and a reset's from another reset,
// until it is settled.
void JournalSettle::Keep(const JournalEntry& entry)
{
    ++m_done.m_nKept;
    m_done.m_heldAccounts.emplace(RecordGuid(entry), entry.m_record.m_strDN);
    if (entry.m_kind == ActionLogKind::SetRandomPassword && !RecordGuid(entry).empty() &&
        m_heldResets.insert(RecordGuid(entry)).second)
        m_done.m_heldResets.push_back(RecordGuid(entry));
}

void JournalSettle::Close(const JournalEntry& entry)
{
    (void)m_journal.Close(entry);
    ++m_done.m_nDropped;
}

ResetAccountList& JournalSettle::Resets()
{
    if (!m_pResets)
        m_pResets = std::make_unique<ResetAccountList>(ResetAccountList::Read(m_strDomainName));
    return *m_pResets;
}

// A reset's record closes only once the reset list holds its account, or it would be reset again;
// the GUID listed is the directory's, never the record's text.
bool JournalSettle::Listed(const JournalEntry& entry, const wxString& strGuid)
{
    if (entry.m_kind != ActionLogKind::SetRandomPassword || !Resets().CanReset(strGuid))
        return true;
    if (const FileResult appended = AppendResetAccount(m_strDomainName, strGuid); !appended)
    {
        m_notes.Say(NoteKind::NotLogged, ChangeName(entry) + " was made but its account is still not in the reset "
                                                             "list (" + appended.m_strError + ").");
        return false;
    }
    Resets().Add(strGuid);
    return true;
}

bool JournalSettle::Record(const JournalEntry& entry)
{
    if (m_bNoMoreReads)
    {
        // The directory did not answer: the next pass asks again, about this record and the rest.
        Keep(entry);
        m_notes.Count(NoteKind::KeptOpen);
        return true;
    }
    // The reader passes on only records whose day file is a day file's name.
    ActionLogWriter writer(m_strDomainFolder, ActionLogDayFileDate(entry.m_strDayFile));
    const bool bLogged = m_logged.Holds(writer, entry);
    if (bLogged && (entry.m_kind != ActionLogKind::SetRandomPassword || !Resets().CanReset(RecordGuid(entry))))
    {
        Close(entry);
        return true;
    }
    const Resolution& resolved = m_accounts.Of(m_session, entry, m_controller);
    if (resolved.m_state != Found::Account)
    {
        SettleUnfound(entry, resolved);
        return true;
    }
    // Only a planted record names an account no pass acts on.
    if (!resolved.m_account.m_bDeleted && IsProtectedAccount(resolved.m_account.m_account))
    {
        m_notes.Say(NoteKind::Protected, ChangeName(entry) + " is in the journal, but no pass changes that account, "
                                                             "so nothing is logged for it.");
        Close(entry);
        return true;
    }
    ChangeOutcome outcome = ChangeOutcome::Unknown;
    if (const HRESULT hr = Outcome(entry, resolved.m_account, bLogged, outcome); FAILED(hr))
        SettleUnread(entry, hr);
    else if (outcome != ChangeOutcome::Made)
        SettleNotMade(entry, outcome);
    else
        SettleMade(entry, writer, bLogged, resolved.m_account.m_account.objectGUID);
    return true;
}

// A record whose account was not found as it names it.
void JournalSettle::SettleUnfound(const JournalEntry& entry, const Resolution& resolved)
{
    switch (resolved.m_state)
    {
    case Found::Failed:
        SettleUnread(entry, resolved.m_hr);
        return;
    case Found::Gone:
        m_notes.Say(NoteKind::Gone, "What became of " + ChangeName(entry, "the") +
                                        " cannot be read: the directory holds no such account any more, so nothing "
                                        "is logged for it.");
        break;
    case Found::NotTheAccount:
        m_notes.Say(NoteKind::NotTheAccount, ChangeName(entry) + " is in the journal with a GUID that is not that "
                                                                 "account's, so nothing is logged for it.");
        break;
    case Found::CreatedSince:
        m_notes.Say(NoteKind::CreatedSince, ChangeName(entry) + " is in the journal by its DN \"" +
                                                entry.m_record.m_strDN +
                                                "\" alone, and the object there now was created after the change "
                                                "was recorded, so nothing is logged for it.");
        break;
    case Found::Account:
        return;
    }
    Close(entry);
}

// A read that failed. The record's own fault closes it and the settle goes on; the directory's
// silence keeps it and every record after it for the next pass; anything else keeps it alone.
void JournalSettle::SettleUnread(const JournalEntry& entry, HRESULT hr)
{
    const ReadFault fault = ClassifyReadFailure(hr);
    if (fault == ReadFault::Record)
    {
        const wxString strGuid = RecordGuid(entry);
        m_notes.Say(NoteKind::Unreadable,
                    ChangeName(entry) + " is in the journal with " +
                        (strGuid.empty() ? "the DN \"" + entry.m_record.m_strDN : "the GUID \"" + strGuid) +
                        "\", which cannot be read (" + AdsFailureText(hr) +
                        "), so it is closed and nothing is logged for it.");
        Close(entry);
        return;
    }
    m_notes.Say(NoteKind::KeptOpen, "What became of " + ChangeName(entry, "the") +
                                        " cannot be read from the directory now (" + FailureKind(hr) + ": " +
                                        AdsFailureText(hr) + "), so it stays open and the next pass looks again.");
    Keep(entry);
    m_bNoMoreReads = fault == ReadFault::Directory;
}

// What the account shows of the change. A line already in its day file makes none: only the
// account is listed. Any other reset must be later than its record, by the controller's clock.
HRESULT JournalSettle::Outcome(const JournalEntry& entry, const DirectoryAccount& account, bool bLogged,
                               ChangeOutcome& outcome)
{
    bool bSetInTime = true;
    if (!bLogged && entry.m_kind == ActionLogKind::SetRandomPassword && !account.m_bDeleted)
    {
        double dOffset = 0;
        if (const HRESULT hr = RecordClockOffset(entry, m_controller, dOffset); FAILED(hr))
            return hr;
        bSetInTime = SetAfterRecord(entry.m_record.m_strTimePerformed, account.m_nPwdLastSet, dOffset);
    }
    outcome = OutcomeIn(entry, account, bSetInTime);
    return S_OK;
}

void JournalSettle::SettleNotMade(const JournalEntry& entry, ChangeOutcome outcome)
{
    if (outcome == ChangeOutcome::Unknown)
        m_notes.Say(NoteKind::Deleted, "What became of " + ChangeName(entry, "the") +
                                           " cannot be told: the account was deleted since, so nothing is logged "
                                           "for it.");
    else
        m_notes.Say(NoteKind::NotMade,
                    ChangeName(entry) + " was not made before its pass stopped; nothing is logged for it.");
    Close(entry);
}

// A change made: its line written unless its day file holds it, then its account listed by the
// GUID the directory gives.
void JournalSettle::SettleMade(const JournalEntry& entry, const ActionLogWriter& writer, bool bLogged,
                               const wxString& strGuid)
{
    if (!bLogged)
    {
        FileResult written = writer.PrepareFolder(entry.m_kind);
        if (written)
            written = writer.Append(entry.m_kind, entry.m_record);
        if (!written)
        {
            m_notes.Say(NoteKind::NotLogged,
                        ChangeName(entry) + " was made but is still not logged (" + written.m_strError + ").");
            Keep(entry);
            return;
        }
        m_logged.Add(writer, entry);
        wxString strNote = ChangeName(entry) + " was made but not logged when its pass stopped; it is logged now.";
        if (entry.m_kind == ActionLogKind::SetRandomPassword)
            strNote += " Its new password is only in the set-password mail of that pass, if it sent one.";
        m_notes.Say(NoteKind::LoggedNow, strNote);
    }
    if (!Listed(entry, strGuid))
    {
        Keep(entry);
        return;
    }
    (void)m_journal.Close(entry);
    if (bLogged)
        ++m_done.m_nDropped;
    else
        ++m_done.m_nLogged;
}
}

JournalReconciliation ReconcileActionJournal(const wxString& strJournalPath, const wxString& strDomainFolder,
                                             const wxString& strDomainName, AdsSession& session,
                                             const ISchedulerClock& clock,
                                             const std::function<void(const wxString&)>& note,
                                             const JournalStopCheck& stopRequested)
{
    if (FileResult writable = JournalWritable(strJournalPath); !writable)
    {
        JournalReconciliation done;
        done.m_bDamaged = done.m_bUnwritable = true;
        done.m_strDamage = writable.m_strError;
        return done;
    }
    JournalSettle settle(strJournalPath, strDomainFolder, strDomainName, session, clock, note);
    wxString strWhy;
    const JournalRead read = ReadOpenJournalRecords(
        strJournalPath, [&](const JournalEntry& entry) { return settle.Record(entry); }, strWhy, stopRequested);
    JournalReconciliation done = settle.Finish(read == JournalRead::Stopped);
    done.m_bDamaged = read == JournalRead::Damaged;
    done.m_bStopped = read == JournalRead::Stopped;
    if (done.m_bDamaged)
        done.m_strDamage = strWhy;
    return done;
}
