#pragma once
#include <vector>

#include <wx/string.h>

// Running a program with an argument vector (never a shell string) and waiting for its end.
// Unlike wxExecute this may be called from any thread, as the report pages send their mails
// from worker threads.

/// How argv[0] is found.
enum class ProgramLookup
{
    AsGiven,   ///< a path, used as it is
    SearchPath ///< a bare name is looked up in the absolute folders of the PATH only
};

/// What becomes of the program's standard error.
enum class ProcessOutput
{
    Merged,  ///< into m_strOutput, in the order written
    Separate ///< into m_strError
};

/// The end of a program that was run and waited for.
struct ProcessRun
{
    bool m_bStarted = false; ///< false: it could not be run, m_nErrno says why
    int m_nErrno = 0;
    int m_nExitCode = -1; ///< -1 when a signal ended it
    wxString m_strOutput; ///< its standard output (with Merged, its error as well)
    wxString m_strError;  ///< its standard error, trimmed (Separate only)
};

/// Runs argv[0] with the arguments (in UTF-8), its standard input empty, and waits for its end.
/// At most 64 KiB of each output stream is kept; the rest is read and dropped.
[[nodiscard]] ProcessRun RunProcess(const std::vector<wxString>& argv, ProgramLookup lookup, ProcessOutput output);

/// Starts the program at an absolute path without arguments and does not wait for it: its standard
/// input empty, its output this program's and its error too unless bQuietErrors (then dropped), no
/// other descriptor passed on (a lock file's descriptor would keep this program's lock held after
/// its end). 0 when it started (pPid then gets its id), else the errno value.
[[nodiscard]] int StartProcess(const wxString& strProgram, bool bQuietErrors = false, int* pPid = nullptr);

/// Starts argv[0] with the arguments (in UTF-8) and does not wait for it: its standard input, output
/// and error /dev/null (a viewer's chatter stays off the terminal), no other descriptor passed on.
/// 0 when it started (pPid then gets its id), else the errno value. The caller reaps it with
/// EndChild or ReapIfEnded.
[[nodiscard]] int StartQuietProcess(const std::vector<wxString>& argv, ProgramLookup lookup, int* pPid);

/// Whether a child started here has ended; an ended one is reaped. Until then its id is still this
/// program's, so a signal sent to it reaches no other process.
[[nodiscard]] bool ReapIfEnded(int nPid);

/// Ends a child started here and not yet reaped: asks it to stop, kills it when it has not after a
/// short grace, and reaps it. An id that is no such child is left alone.
void EndChild(int nPid);

/// A child process that ended and how.
struct EndedChild
{
    int m_nPid = 0;
    bool m_bSignalled = false; ///< ended by a signal, not by its own exit
    int m_nExitCode = 0;       ///< when not signalled
};

/// Collects every child process that has ended, so that none stays behind as a zombie. It takes
/// any ended child, so only a program that waits for none of its children itself may call it.
std::vector<EndedChild> ReapEndedChildren();
