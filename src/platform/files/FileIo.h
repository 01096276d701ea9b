#pragma once
#include <string>

#include <wx/string.h>

/// Outcome of a file operation: success, or failure with the reason in words.
struct [[nodiscard]] FileResult
{
    bool m_bOk = true;
    wxString m_strError;

    static FileResult Success() { return FileResult(); }
    static FileResult Failure(const wxString& strError) { return FileResult{false, strError}; }
    explicit operator bool() const { return m_bOk; }
};

/// Passed as a mode: keep the mode of the file replaced (a new file gets 0666 less the umask).
constexpr int kKeepFileMode = -1;

/// Reads a whole file.
FileResult ReadFileBytes(const wxString& strPath, std::string& bytes);

/// Replaces a file whole: the bytes go to a temporary file in the same folder, which is flushed to
/// disk and renamed over the old one, so a reader sees the old file or the new one, never half of
/// one. On failure the old file is untouched and the temporary file is gone.
FileResult ReplaceFileBytes(const wxString& strPath, const std::string& bytes, int nMode = kKeepFileMode);

/// Appends bytes at the end of a file, in one write. Without bCreate a missing file is a failure.
FileResult AppendFileBytes(const wxString& strPath, const std::string& bytes, bool bCreate);

/// How WriteFileBytes opens its file.
enum class FileCreation
{
    CreateOrTruncate, ///< an existing file is emptied and keeps its mode
    NewPrivate        ///< the file must not exist yet; it is made with mode 0600
};

/// Writes a file in place (no temporary file), as report files are written.
FileResult WriteFileBytes(const wxString& strPath, const std::string& bytes, FileCreation creation);

/// Whether a file name is that of a temporary file ReplaceFileBytes makes; one can be left over by a
/// crash, and folder listings skip such names.
bool IsReplaceTemporaryName(const wxString& strName);
