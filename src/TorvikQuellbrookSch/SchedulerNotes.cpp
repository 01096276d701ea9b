/*
 * Keeps the scheduler from repeating itself: texts and failing binds are remembered in two sets
 * under one mutex, and a message goes out only when its insert was new. The free functions build
 * the whole note first and use that text as its own key, so a changed path or reason is said
 * again. The sets live only as long as the CSchedulerNotes object.
 */
#include "TorvikQuellbrookSch/SchedulerNotes.h"

#include <iostream>

#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "platform/files/SettingsFile.h"
#include "platform/text/ShownText.h"

bool CSchedulerNotes::IsFirstNote(const wxString& strNote)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Test and record are one step under the lock, so two threads giving the same text cannot both
    // get true.
    return m_notes.insert(strNote).second;
}

bool CSchedulerNotes::IsNewBindFailure(const wxString& strDomain, SchedulerBind bind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // After "Lab" failed for AlertPass, "LAB" gives false there but still true for SchedulePass,
    // which is another key.
    return m_failing.insert({bind, strDomain.Lower()}).second;
}

void CSchedulerNotes::BindWorked(const wxString& strDomain, SchedulerBind bind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Erasing a key that is not there does nothing, so no earlier failure is needed.
    m_failing.erase({bind, strDomain.Lower()});
}

void NoteUnusableFile(CSchedulerNotes& notes, const wxString& strDomainFolder, const wxString& strPath,
                      const wxString& strReason, const wxString& strTurnedOff)
{
    wxString strWhy = strReason;
    if (strWhy.empty())
    {
        // This second read may succeed, as when the file opens but its content was refused; the
        // general sentence then stands in for a reason.
        const SettingsRead<CSettingsFile> read = ReadSettingsFile(strPath);
        strWhy = read ? "\"" + strPath + "\" does not hold valid settings." : read.m_strReason;
    }
    // The administrator must learn which file to mend, whatever words the reader chose.
    if (!strWhy.Contains("\"" + strPath + "\""))
        strWhy = "\"" + strPath + "\" cannot be used: " + strWhy;
    // strTurnedOff is part of the key: one file that turns off two things is noted for each.
    if (notes.IsFirstNote(strWhy + " " + strTurnedOff))
        AppendDomainErrorLine(strDomainFolder, strWhy + " " + strTurnedOff);
}

void NoteMissingTemplate(CSchedulerNotes& notes, const wxString& strDomainFolder, const wxString& strKind,
                         const wxString& strName, const wxString& strPath, const wxString& strTurnedOff)
{
    const wxString strWhat = strPath.empty() ? wxString(" cannot be a file name") : " is not there (\"" + strPath + "\")";
    const wxString strNote = "The " + strKind + " \"" + strName + "\"" + strWhat + ", so " + strTurnedOff;
    if (notes.IsFirstNote(strNote))
        AppendDomainErrorLine(strDomainFolder, strNote);
}

std::vector<DomainFolderRef> DomainFoldersOfPass(CSchedulerNotes& notes)
{
    // One listing for the whole pass: a member's thousands of empty folders cost one look each.
    const CDomainFolderListing listing = CDomainFolderListing::Take();
    // Each twin is named once per start of the scheduler, not once a pass.
    std::vector<ResolvedDomainFolder> twins;
    std::vector<DomainFolderRef> folders;
    for (const wxString& strName : DistinctDomainFolders(listing, twins))
        folders.push_back({strName, listing.Resolve(strName)});
    // Must follow the loop above, whose DistinctDomainFolders call is handed twins to fill.
    for (const ResolvedDomainFolder& twin : twins)
    {
        const wxString strNote = "The folder \"" + twin.m_strListed + "\" is the domain folder \"" +
                                 twin.m_strResolved + "\" once more; it is not run.";
        if (notes.IsFirstNote(strNote))
            AppendDomainErrorLine(GetInfoFolder() + twin.m_strResolved, strNote);
    }
    // No domain's error file can be its: such a name is no path of the system's text.
    for (const wxString& strShown : listing.UnreadableNames())
    {
        const wxString strNote = "The folder \"" + GetInfoFolder() + strShown +
                                 "\" has a name that is not valid UTF-8; it is not run.";
        if (notes.IsFirstNote(strNote))
            std::cerr << ShownLine(strNote).utf8_string() << std::endl;
    }
    return folders;
}
