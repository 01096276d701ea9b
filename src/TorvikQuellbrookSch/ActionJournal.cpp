#include "TorvikQuellbrookSch/ActionJournal.h"

#include <sodium.h>
#include <unistd.h>

#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/JournalIndex.h"
#include "platform/files/ProgramLayout.h"

namespace
{
wxString NewId()
{
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    wxString strId;
    for (unsigned char byte : bytes)
        strId += wxString::Format("%02X", byte);
    return strId;
}
}

wxString ActionJournalPath(const wxString& strProgramFolder, const wxString& strFolderName)
{
    if (!IsSafeDomainFolderName(strFolderName))
        return wxString();
    return ProgramFolderPath(strProgramFolder, {kTempDataFolder, kJournalsFolder}) + "/" + strFolderName;
}

JournalRead ReadOpenJournalRecords(const wxString& strJournalPath,
                                   const std::function<bool(const JournalEntry&)>& visit, wxString& strWhy,
                                   const StopToken& stop)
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
    if (const JournalRead indexed = IndexJournal(file, strJournalPath, stop, index, nEnd, strWhy);
        indexed != JournalRead::Read)
        return indexed;
    JournalLineCutter cutter;
    std::vector<std::string_view> fields;
    bool bEnded = false;
    bool bStopped = false;
    const JournalRead read = StreamJournal(
        file, strJournalPath, nEnd, stop, cutter,
        [&](std::string_view line, uint64_t nOffset) {
            uint64_t nId = 0;
            if (bEnded || ReadJournalLine(line, nId, &fields) != JournalLineKind::Record ||
                !index.IsOpenAt(nId, nOffset))
                return;
            if (stop.StopRequested())
                bStopped = bEnded = true;
            else if (!visit(JournalEntryOf(fields)))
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
            open.push_back(JournalEntryOf(fields));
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
    const FileResult written = Write(JournalRecordLine(entry), true);
    if (written)
        ++m_nOpen;
    return written;
}

FileResult CActionJournal::Close(const JournalEntry& entry)
{
    const FileResult written = Write(JournalCloseLine(entry.m_strId), false);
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
