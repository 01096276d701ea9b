#pragma once
#include <vector>

#include <wx/string.h>

/// The end of a program that was run and waited for.
struct ExternalProgramRun
{
    bool m_bStarted = false; ///< false: it could not be run; m_strOutput then holds the reason
    int m_nExitCode = -1;    ///< its exit code; -1 when a signal ended it
    wxString m_strOutput;    ///< what it wrote to its standard output and error, trimmed
};

/// Runs the program at an absolute path with an argument vector (no shell, nothing looked up on the
/// PATH; the arguments in UTF-8), its standard input empty, and waits for its end. Unlike wxExecute this may be called from
/// any thread, as the report pages send their mails from worker threads.
ExternalProgramRun RunExternalProgram(const wxString& strProgram, const std::vector<wxString>& args);
