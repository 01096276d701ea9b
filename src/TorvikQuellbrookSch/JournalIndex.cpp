/*
 * Reads a journal in one pass and keeps a single number per record id. That number is the offset
 * of the id's first record shifted left by one, with the low bit set once a close line follows.
 * IndexJournal streams the cut lines into Take, and HasOpenJournalRecords then asks the filled
 * index for a value whose low bit is still clear.
 */
#include "TorvikQuellbrookSch/JournalIndex.h"

void JournalRecordIndex::Take(std::string_view line, uint64_t nOffset)
{
    uint64_t nId = 0;
    const JournalLineKind kind = ReadJournalLine(line, nId);
    // emplace keeps an id's first record, so a repeated one neither moves the offset nor reopens
    // it: a record at 300 is stored as 600, and as 601 once closed.
    if (kind == JournalLineKind::Record)
        (void)m_ids.emplace(nId, nOffset << 1);
    else if (kind == JournalLineKind::Close)
    {
        const auto found = m_ids.find(nId);
        if (found != m_ids.end())
            found->second |= 1;
    }
}

JournalRead IndexJournal(const CFileDescriptor& file, const wxString& strPath, const StopToken& stop,
                         JournalRecordIndex& index, uint64_t& nEnd, wxString& strWhy, size_t nLimit)
{
    JournalLineCutter cutter;
    uint64_t nRead = 0;
    // One byte past the limit tells a file that grew beyond it since it was opened.
    const JournalRead read = StreamJournal(
        file, strPath, nLimit + 1, stop, cutter,
        [&](std::string_view line, uint64_t nOffset) { index.Take(line, nOffset); }, strWhy, &nRead);
    if (read != JournalRead::Read)
        return read;
    if (nRead > nLimit)
    {
        strWhy = wxString::Format("\"%s\" is damaged: it is larger than %zu bytes.", strPath, nLimit);
        return JournalRead::Damaged;
    }
    // Written only on success; on any other result the caller's nEnd is left as it was.
    nEnd = cutter.WholeLinesEnd();
    return JournalRead::Read;
}

bool HasOpenJournalRecords(const wxString& strJournalPath, const StopToken& stop)
{
    CFileDescriptor file;
    wxString strWhy;
    if (OpenJournalForReading(strJournalPath, file, strWhy) != JournalRead::Read || !file.IsOpen())
        return false;
    JournalRecordIndex index;
    uint64_t nEnd = 0;
    return IndexJournal(file, strJournalPath, stop, index, nEnd, strWhy) == JournalRead::Read &&
           index.AnyOpen();
}
