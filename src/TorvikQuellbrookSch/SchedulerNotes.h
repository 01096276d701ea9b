#pragma once
#include <mutex>
#include <set>
#include <vector>

#include <wx/string.h>

// What the scheduler says once per start in a domain's error file, whichever pass meets it.

/// The notes this scheduler gave; both the dialog thread and the schedule worker ask.
class CSchedulerNotes
{
public:
    /// True the first time a text is given: what was said once already is not repeated.
    bool IsFirstNote(const wxString& strNote);

private:
    std::mutex m_lock;
    std::set<wxString> m_notes;
};

/// Notes in the domain's error file that a settings, template or schedule file could not be used
/// and what that turns off, once per start of the scheduler for each file and reason. An empty
/// strReason is found by reading the file again.
void NoteUnusableFile(CSchedulerNotes& notes, const wxString& strDomainFolder, const wxString& strPath,
                      const wxString& strReason, const wxString& strTurnedOff);

/// The domain folders a pass runs, each once by the name it resolves to; a twin folder is named in
/// its domain's error file the first time it is seen.
std::vector<wxString> DomainFoldersOfPass(CSchedulerNotes& notes);
