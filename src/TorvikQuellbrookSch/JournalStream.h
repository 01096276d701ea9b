#pragma once
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <wx/string.h>

#include "platform/files/FileIo.h"
#include "platform/process/StopToken.h"

// A journal file read as a stream of lines, for the reader of its records and for their index: the
// file's checks and limits (see ActionJournal.h) are kept here, in one place.

/// How reading a journal ended.
enum class JournalRead
{
    Read,    ///< read to its end (a journal that is not there reads as one without records)
    Damaged, ///< it cannot be read whole; the reason names the file
    Stopped  ///< the stop check asked to end first
};

// A pass over a large domain; a journal beyond it is taken as damaged rather than read whole.
constexpr size_t kJournalLimit = 64 * 1024 * 1024;
// Far beyond any record's line; a longer one is no record, and is never held whole.
constexpr size_t kJournalLineLimit = 64 * 1024;
constexpr size_t kJournalChunk = 64 * 1024;

// Cuts bytes given piece by piece into lines, each with the offset it starts at; a line longer
// than the limit is passed over as it streams by, never held.
class JournalLineCutter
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

/// The journal opened for reading: a regular file of one name, within the limit. A path that is
/// empty or names nothing reads as a journal without records, with the file left closed.
JournalRead OpenJournalForReading(const wxString& strPath, CFileDescriptor& file, wxString& strWhy,
                                  size_t nLimit = kJournalLimit);

// Streams the open file from its start to nEnd bytes (at most the limit), line by line.
template <typename OnLine>
JournalRead StreamJournal(const CFileDescriptor& file, const wxString& strPath, uint64_t nEnd,
                          const StopToken& stop, JournalLineCutter& cutter, OnLine&& onLine,
                          wxString& strWhy, uint64_t* pnRead = nullptr)
{
    std::vector<char> chunk(kJournalChunk);
    uint64_t nRead = 0;
    if (pnRead)
        *pnRead = 0;
    while (nRead < nEnd)
    {
        if (stop.StopRequested())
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
