#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrookSch/JournalLine.h"
#include "TorvikQuellbrookSch/JournalStream.h"
#include "platform/files/FileIo.h"

// The scheduler's record of what it is about to change, so that a change whose day-file line never
// got written (the pass killed, the disk full) is found again. One file per domain folder,
// "TempData/TQBKjournal/<domain folder name>", its lines as JournalLine.h writes them. When no record
// is left open the file is emptied.
//
// Reading: the journal is a member's file like any other in the data folders. It is read only as
// a regular file with one name, of at most 64 MiB, as a stream (one line of at most 64 KiB in
// memory, beside one small entry per record id); one that cannot be read so is damaged, and no
// change is made to its domain until it can be read whole.

/// The journal's path for a domain folder name; empty for a name that cannot be a folder name.
wxString ActionJournalPath(const wxString& strProgramFolder, const wxString& strFolderName);

/// Reads the journal there as a stream and gives each record still open to visit, in file order;
/// visit returns false to end early (the result is then Read). Lines added while it reads are left
/// for the next reader. The stop is asked at least every 64 KiB and before each record, so
/// that a stop ends the reading within moments whatever the file holds.
JournalRead ReadOpenJournalRecords(const wxString& strJournalPath,
                                   const std::function<bool(const JournalEntry&)>& visit, wxString& strWhy,
                                   const StopToken& stop = {});

/// The records a journal's bytes leave open, in file order, as ReadOpenJournalRecords reads a file.
std::vector<JournalEntry> OpenJournalEntries(const std::string& bytes);

/// The journal of one pass, kept open from the first record to the last.
class CActionJournal
{
public:
    explicit CActionJournal(const wxString& strPath) : m_strPath(strPath) {}

    /// Records the change, with a new id into entry, and flushes it to disk: a change whose record
    /// could not be written is not made.
    FileResult Begin(JournalEntry& entry);
    /// Closes a record: its line is written, or its change is known not made.
    FileResult Close(const JournalEntry& entry);
    /// Empties the file when no record of it is open (its own or a killed pass's).
    void EmptyWhenClosed();

private:
    FileResult Write(const std::string& line, bool bFlush);
    wxString m_strPath;
    CFileDescriptor m_file;
    int m_nOpen = 0;
    uint64_t m_nWritten = 0; ///< bytes this journal appended
};
