#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/DomainBinds.h"
#include "TorvikQuellbrookSch/DomainRuns.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"
#include "platform/text/SecretText.h"

// The one shape of both passes of the scheduler, the alert pass and the schedule pass: the domains
// due now are listed; all of them are bound side by side, so that a server that never answers
// costs the others at most the bind wait; each outcome is taken by one deadline; each bound domain
// is run on a thread of its own, known by its folder name; and the runs are waited for a small
// bound, so that one that stalls holds up only its own domain. What differs between the passes
// (what is due, what a run does, what a day that ended is owed) is the pass's IDomainPassSteps.
//
// Threads: RunDomainPass runs on the pass's thread (the dialog thread for the alert pass, the
// schedule worker for the schedule pass); the steps are called on it, but for the work RunOf hands
// back, which runs on the domain's thread.

/// The real test bind of a domain, as both passes make it: the error text with the step that cut it.
bool BindDomainOfPass(const DomainAccount& account, const StopToken& stop, wxString& strError);

/// Reads the domain folder's connection into connection for a pass. False without one: a folder
/// without the file is no domain; a damaged file, never used in part, is named once with what of
/// the pass does not run (strNotRun).
bool ReadConnectionOfPass(CSchedulerNotes& notes, const wxString& strFolder, const wxString& strNotRun,
                          ConnectionSettings& connection);

/// Runs work; what it threw as text (empty when it was no std::exception), or nothing when it
/// threw nothing. The one guard of the scheduler's threads and passes.
std::optional<wxString> RunCaught(const std::function<void()>& work);

/// "<strWhat> failed: <what it threw>", or "<strWhat> failed." when it said nothing.
wxString FailedText(const wxString& strWhat, const wxString& strThrown);

/// Runs work under RunCaught; what it threw is said on standard error, as
/// "TorvikQuellbrookSch: <strWhat> failed: <what>".
void RunSayingFailure(const wxString& strWhat, const std::function<void()>& work);

/// What a pass hands RunDomainPass besides its steps; RunData is what each domain's run carries.
template <class RunData = NoRunData>
struct DomainPassSettings
{
    CSchedulerNotes& m_notes;
    StopToken m_stop;
    /// The binds kept from pass to pass (the order of their outcomes holds and a late answer is
    /// not lost); none: the pass binds with m_bind on binds of its own, waited for at its end.
    CDomainBinds* m_pBinds = nullptr;
    DomainBindFunction m_bind;
    /// None: each domain is run on the pass's thread.
    CDomainRuns<RunData>* m_pRuns = nullptr;
    /// The pass's bind, as the notes keep it: a failed one is said in the domain's error file once,
    /// until the domain binds again.
    SchedulerBind m_passBind = SchedulerBind::AlertPass;
};

/// What one kind of pass does at the steps of RunDomainPass. Due is what a domain that is due
/// brings to its bind and its run, RunData what its run carries until it has ended.
template <class Due, class RunData = NoRunData>
class IDomainPassSteps
{
public:
    virtual ~IDomainPassSteps() = default;
    /// Whether the domain is due now; what its bind and run need is put in due.
    virtual bool FindDue(const DomainFolderRef& folder, Due& due) = 0;
    virtual const DomainFolderRef& FolderOf(const Due& due) const = 0;
    /// The account of the domain's bind; the pass's own copy of the password may be wiped then.
    virtual DomainAccount BindAccount(Due& due) = 0;
    /// What the domain owes a day that ended waits (its bind has no answer yet, or its run still
    /// goes) or does not; it is looked at again only while it waits.
    virtual void KeepOwed(const Due& due, bool bWaits) = 0;
    /// Its bind failed with strWhy: what it owes a day that ended is named as not run.
    virtual void NoteOwedNotRun(const Due& due, const wxString& strWhy) = 0;
    /// What the domain's error file says of its bind that failed with strWhy: what it kept from
    /// running; empty when that is only what a day that ended was owed (NoteOwedNotRun names it).
    virtual wxString BindFailureLine(const Due& due, const wxString& strWhy) const = 0;
    /// The domain's run, which must catch what it throws (RunCaught); it holds the due, and what
    /// it puts in data is handed to its work and, once the run has ended, to RunEnded.
    virtual std::function<void(RunData&)> RunOf(Due&& due, RunData& data) = 0;
    /// Wipes what a due that is not run holds of a secret.
    virtual void Drop(Due& due) = 0;
    /// The pass has waited for its runs until deadline; the pass's runs that ended are taken.
    virtual void RunsWaited(std::chrono::steady_clock::time_point /*deadline*/) {}
    /// A domain's run has ended: what it carried.
    virtual void RunEnded(RunData&& /*data*/) {}
};

/// A failed bind is said in the domain's error file once (strFailureLine; empty: nothing to say yet),
/// and again only after the domain bound in between: the notes' rule for the pass's bind, by the
/// folder's name without regard to letter case, as folder names resolve.
void SayBindOutcome(CSchedulerNotes& notes, const DomainFolderRef& folder, const BindOutcome& bind,
                    SchedulerBind passBind, const wxString& strFailureLine);

template <class Due, class RunData>
void RunDomainPass(IDomainPassSteps<Due, RunData>& steps, const DomainPassSettings<RunData>& settings)
{
    const auto stopAsked = [&] { return settings.m_stop.StopRequested(); };
    CDomainRuns<RunData>* const pRuns = settings.m_pRuns;
    // The runs that ended by deadline are handed back; none is waited for past it.
    const auto takeEnded = [&](std::chrono::steady_clock::time_point deadline) {
        if (pRuns)
            pRuns->TakeEnded(deadline, [&](const wxString&, RunData&& data) { steps.RunEnded(std::move(data)); });
    };
    if (pRuns)
    {
        takeEnded(std::chrono::steady_clock::now());
        pRuns->SayLongRuns();
        pRuns->GiveBackMemory();
    }
    std::vector<Due> due;
    for (const DomainFolderRef& folder : DomainFoldersOfPass(settings.m_notes))
    {
        Due domain;
        if (!steps.FindDue(folder, domain))
            continue;
        // Its run still goes: it runs again once that has ended, and what it owes a day that ended
        // is looked at again then.
        if (pRuns && pRuns->IsHeld(folder.m_strName))
        {
            steps.KeepOwed(domain, true);
            steps.Drop(domain);
            continue;
        }
        due.push_back(std::move(domain));
    }
    if (due.empty())
        return;

    // Bound only once something is due: a scheduler at rest talks to no controller.
    std::unique_ptr<CDomainBinds> pOwnBinds;
    if (!settings.m_pBinds)
        pOwnBinds = std::make_unique<CDomainBinds>(settings.m_bind, settings.m_stop);
    CDomainBinds& binds = settings.m_pBinds ? *settings.m_pBinds : *pOwnBinds;
    std::vector<std::pair<wxString, DomainAccount>> accounts;
    for (Due& domain : due)
        accounts.emplace_back(steps.FolderOf(domain).m_strName, steps.BindAccount(domain));
    binds.Start(accounts);
    for (auto& account : accounts)
        WipeSecret(account.second.m_strPassword);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBindWaitMilliseconds);

    std::vector<wxString> started;
    for (Due& domain : due)
    {
        const DomainFolderRef& folder = steps.FolderOf(domain);
        // No run starts once the program is being stopped, and a bind the stop ended says nothing
        // of its domain.
        if (stopAsked())
        {
            steps.Drop(domain);
            continue;
        }
        const BindOutcome bind = binds.Take(folder.m_strName, deadline);
        if (stopAsked())
        {
            steps.Drop(domain);
            continue;
        }
        SayBindOutcome(settings.m_notes, folder, bind, settings.m_passBind,
                       bind.m_state == BindState::Failed ? steps.BindFailureLine(domain, bind.m_strError) : wxString());
        // What a day that ended is owed waits for the bind's answer, and is named when it fails.
        const bool bHeld = pRuns && pRuns->IsHeld(folder.m_strName);
        steps.KeepOwed(domain, bind.m_state == BindState::Waiting || bHeld);
        if (bind.m_state == BindState::Failed)
            steps.NoteOwedNotRun(domain, bind.m_strError);
        // Not answered yet, or failed: tried again by a later pass, which the run list still lets run.
        if (bind.m_state != BindState::Bound || bHeld)
        {
            steps.Drop(domain);
            continue;
        }
        const wxString strKey = folder.m_strName;
        const wxString strFolder = folder.m_strPath;
        RunData data;
        const std::function<void(RunData&)> work = steps.RunOf(std::move(domain), data);
        if (pRuns && pRuns->Start(strKey, std::move(data), work, strFolder))
            started.push_back(strKey);
        else
        {
            work(data);
            steps.RunEnded(std::move(data));
        }
    }
    // A run that stalls costs the others this wait at most; a later pass learns that it ended.
    const auto runDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunWaitMilliseconds);
    for (const wxString& strKey : started)
        (void)pRuns->WaitFor(strKey, runDeadline);
    steps.RunsWaited(runDeadline);
    takeEnded(std::chrono::steady_clock::now());
    if (pRuns)
        pRuns->GiveBackMemory();
}
