#pragma once
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/settings/DomainFolder.h"

// What the scheduler says once per start in a domain's error file, whichever pass meets it.

/// The binds a failure of is said once: each pass's test bind of a domain before its runs, or the
/// alert run's own bind.
enum class SchedulerBind
{
    AlertPass,
    SchedulePass,
    AlertRun
};

/// The notes this scheduler gave; both the dialog thread and the schedule worker ask.
class CSchedulerNotes
{
public:
    /// True the first time a text is given: what was said once already is not repeated.
    bool IsFirstNote(const wxString& strNote);
    /// For a domain's bind that fails (its folder name, letter case aside, as folder names resolve):
    /// true when the failure is new, so that it is said once, and again only after BindWorked said
    /// the domain bound in between. The passes' test binds and the run's own bind are kept apart: a
    /// run whose bind is refused right after the pass's bind worked is said once too, and each pass
    /// names what it kept from running.
    bool IsNewBindFailure(const wxString& strDomain, SchedulerBind bind);
    void BindWorked(const wxString& strDomain, SchedulerBind bind);

private:
    std::mutex m_lock;
    std::set<wxString> m_notes;
    std::set<std::pair<SchedulerBind, wxString>> m_failing; ///< the names in lower case
};

/// Notes in the domain's error file that a settings, template or schedule file could not be used
/// and what that turns off, once per start of the scheduler for each file and reason. An empty
/// strReason is found by reading the file again; a reason that does not name strPath is put after
/// it, so that every note names its file.
void NoteUnusableFile(CSchedulerNotes& notes, const wxString& strDomainFolder, const wxString& strPath,
                      const wxString& strReason, const wxString& strTurnedOff);

/// Notes in the domain's error file, once per start for each name and path, that a template the
/// alert names is not there (strPath its file) or cannot be a file name (strPath empty), and what
/// that turns off: "The action template "Dis/able" cannot be a file name, so no action runs."
void NoteMissingTemplate(CSchedulerNotes& notes, const wxString& strDomainFolder, const wxString& strKind,
                         const wxString& strName, const wxString& strPath, const wxString& strTurnedOff);

/// The domain folders a pass runs, each once by the name it resolves to, from one listing of
/// "info/"; a twin folder is named in its domain's error file the first time it is seen, and a
/// folder whose name is not valid UTF-8 on standard error.
std::vector<DomainFolderRef> DomainFoldersOfPass(CSchedulerNotes& notes);
