#include "TorvikQuellbrookSch/ActionJournal.h"

#include <map>
#include <set>

#include <sodium.h>
#include <unistd.h>

#include "TorvikQuellbrook/directory/DirectoryWrites.h"
#include "TorvikQuellbrook/reports/ActionLogReader.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "platform/adsi/AdsSession.h"

namespace
{
const char kJournalFolder[] = "TempData/TQBKjournal";
// A pass over a large domain; a journal beyond it is taken as damaged rather than read whole.
constexpr size_t kJournalLimit = 64 * 1024 * 1024;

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

std::vector<wxString> SplitFields(const wxString& strLine)
{
    std::vector<wxString> fields;
    size_t nStart = 0;
    for (size_t nAt; (nAt = strLine.find('\t', nStart)) != wxString::npos; nStart = nAt + 1)
        fields.push_back(strLine.substr(nStart, nAt - nStart));
    fields.push_back(strLine.substr(nStart));
    return fields;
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
                                   &r.m_strInactivity, &r.m_strAccountAge, &entry.m_strBefore})
    {
        line += '\t';
        line += Field(*pField);
        if (pField == &entry.m_strId)
            line += std::string("\t") + ActionOf(entry.m_kind).m_pszKey;
    }
    return line + "\n";
}

// What tells a change's line in its day file: the account, its name and the detail (the time aside),
// as the line holds them: separators and line ends made blanks.
std::string LineKey(const ActionLogRecord& record)
{
    ActionLogRecord shown;
    if (!ParseActionLogLine(ComposeActionLogLine(record), shown))
        return std::string();
    return (shown.m_strAccountName + "\t" + shown.m_strDN + "\t" + shown.m_strDetail).utf8_string();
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

ChangeOutcome ReadChangeOutcome(AdsSession& session, const JournalEntry& entry, wxString& strWhy)
{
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

std::vector<JournalEntry> OpenJournalEntries(const std::string& bytes)
{
    std::vector<JournalEntry> entries;
    std::map<wxString, size_t> byId;
    std::vector<bool> closed;
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = bytes.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
    {
        const std::vector<wxString> f = SplitFields(wxString::FromUTF8(bytes.data() + nStart, nEnd - nStart));
        if (f.size() == 2 && f[0] == "D")
        {
            const auto found = byId.find(f[1]);
            if (found != byId.end())
                closed[found->second] = true;
            continue;
        }
        JournalEntry entry;
        if (f.size() != 13 || f[0] != "A" || f[1].empty() || !KindOf(f[2], entry.m_kind) || byId.count(f[1]))
            continue;
        entry.m_strId = f[1];
        entry.m_strDayFile = f[3];
        entry.m_record = ActionLogRecord{f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
        entry.m_strBefore = f[12];
        byId[entry.m_strId] = entries.size();
        entries.push_back(std::move(entry));
        closed.push_back(false);
    }
    std::vector<JournalEntry> open;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!closed[i])
            open.push_back(std::move(entries[i]));
    return open;
}

bool HasOpenJournalRecords(const wxString& strJournalPath)
{
    std::string bytes;
    return !strJournalPath.empty() && ReadFileBytes(strJournalPath, bytes, kJournalLimit) &&
           !OpenJournalEntries(bytes).empty();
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
    std::string bytes;
    if (m_nOpen != 0 || m_strPath.empty() || !ReadFileBytes(m_strPath, bytes, kJournalLimit) || bytes.empty() ||
        !OpenJournalEntries(bytes).empty())
        return;
    m_file.Reset();
    (void)ReplaceFileBytes(m_strPath, std::string());
}

JournalReconciliation ReconcileActionJournal(const wxString& strJournalPath, const wxString& strDomainFolder,
                                             const wxString& strDomainName, AdsSession& session,
                                             const std::function<void(const wxString&)>& note)
{
    JournalReconciliation done;
    std::string bytes;
    PathInfo info;
    if (strJournalPath.empty() || !StatPath(strJournalPath, info) || info.m_kind == PathKind::Missing)
        return done;
    if (FileResult read = ReadFileBytes(strJournalPath, bytes, kJournalLimit); !read)
    {
        note("The journal of changes cannot be read, so changes a stopped pass left unlogged stay unlogged: " +
             read.m_strError);
        return done;
    }
    CActionJournal journal(strJournalPath);
    LoggedLines logged;
    const std::vector<JournalEntry> entries = OpenJournalEntries(bytes);
    for (size_t nEntry = 0; nEntry < entries.size(); ++nEntry)
    {
        const JournalEntry& entry = entries[nEntry];
        const CDateTime day = ActionLogDayFileDate(entry.m_strDayFile);
        if (!day.IsValid() || ActionLogDayFileName(day) != entry.m_strDayFile)
        {
            note(ChangeName(entry) + " is in the journal with no day file, so nothing is logged for it.");
            (void)journal.Close(entry);
            ++done.m_nDropped;
            continue;
        }
        ActionLogWriter writer(strDomainFolder, day);
        if (logged.Holds(writer, entry))
        {
            (void)journal.Close(entry);
            ++done.m_nDropped;
            continue;
        }
        wxString strWhy;
        const ChangeOutcome outcome = ReadChangeOutcome(session, entry, strWhy);
        if (outcome == ChangeOutcome::Unknown)
        {
            // The server gone: the next pass asks again, about this record and the rest. The account
            // gone: nobody can tell any more.
            if (FAILED(session.Open()))
            {
                done.m_nKept += static_cast<int>(entries.size() - nEntry);
                break;
            }
            note("What became of " + ChangeName(entry, "the") + " cannot be read from the directory (" + strWhy +
                 "), so nothing is logged for it.");
            (void)journal.Close(entry);
            ++done.m_nDropped;
            continue;
        }
        if (outcome == ChangeOutcome::NotMade)
        {
            note(ChangeName(entry) + " was not made before its pass stopped; nothing is logged for it.");
            (void)journal.Close(entry);
            ++done.m_nDropped;
            continue;
        }
        FileResult written = writer.PrepareFolder(entry.m_kind);
        if (written)
            written = writer.Append(entry.m_kind, entry.m_record);
        if (!written)
        {
            note(ChangeName(entry) + " was made but is still not logged (" + written.m_strError + ").");
            ++done.m_nKept;
            continue;
        }
        logged.Add(writer, entry);
        wxString strNote = ChangeName(entry) + " was made but not logged when its pass stopped; it is logged now.";
        if (entry.m_kind == ActionLogKind::SetRandomPassword)
        {
            (void)AppendResetAccount(strDomainName, entry.m_record.m_strDetail);
            strNote += " Its new password is only in the set-password mail of that pass, if it sent one.";
        }
        note(strNote);
        (void)journal.Close(entry);
        ++done.m_nLogged;
    }
    journal.EmptyWhenClosed();
    return done;
}
