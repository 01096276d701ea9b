/*
 * Opens a journal and checks it before its lines are streamed; a step that fails puts its reason
 * in strWhy and gives Damaged.
 */
#include "TorvikQuellbrookSch/JournalStream.h"

#include <sys/stat.h>

JournalRead OpenJournalForReading(const wxString& strPath, CFileDescriptor& file, wxString& strWhy, size_t nLimit)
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
    // Asked of the open descriptor, not the path, so the checks hold for the file actually read
    // even if its name is replaced meanwhile.
    struct stat st{};
    if (::fstat(file.Get(), &st) != 0)
        strWhy = SystemErrorText("Cannot read", strPath, errno);
    else if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        strWhy = "\"" + strPath + "\" is refused: it is not a regular file of one name.";
    else if (static_cast<unsigned long long>(st.st_size) > nLimit)
        strWhy = wxString::Format("\"%s\" is damaged: it is larger than %zu bytes.", strPath, nLimit);
    // Only strWhy decides here, so it must come in empty: leftover text would turn a readable
    // journal into Damaged.
    return strWhy.empty() ? JournalRead::Read : JournalRead::Damaged;
}
