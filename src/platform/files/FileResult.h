#pragma once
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
