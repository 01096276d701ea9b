#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include <wx/string.h>

#include "TorvikQuellbrookSch/JournalLine.h"
#include "TorvikQuellbrookSch/JournalStream.h"
#include "platform/files/FileIo.h"

// The index of a journal's records: which are still open, found in one reading that holds a line
// at a time. The scheduler asks it at start-up which domains have records to settle; the reader
// and the writer ask it which records to hand on and whether the file may be emptied.

// Every record id seen: where its first record starts, and whether it was closed since.
class JournalRecordIndex
{
public:
    /// Takes in the line that starts at nOffset of the file.
    void Take(std::string_view line, uint64_t nOffset);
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

/// The index of the open file's records, and where its whole lines end.
JournalRead IndexJournal(const CFileDescriptor& file, const wxString& strPath, const StopToken& stop,
                         JournalRecordIndex& index, uint64_t& nEnd, wxString& strWhy, size_t nLimit = kJournalLimit);

/// Whether the journal there holds a record still open; false also when it is damaged (which the
/// domain's pass names) or the stop ended the reading.
bool HasOpenJournalRecords(const wxString& strJournalPath, const StopToken& stop = {});
