#include "TorvikQuellbrookSch/SchedulerNotes.h"

#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "platform/files/SettingsFile.h"

bool CSchedulerNotes::IsFirstNote(const wxString& strNote)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_notes.insert(strNote).second;
}

void NoteUnusableFile(CSchedulerNotes& notes, const wxString& strDomainFolder, const wxString& strPath,
                      const wxString& strReason, const wxString& strTurnedOff)
{
    wxString strWhy = strReason;
    if (strWhy.empty())
    {
        CSettingsFile file;
        const FileResult read = file.Read(strPath);
        strWhy = read ? "\"" + strPath + "\" does not hold valid settings." : read.m_strError;
    }
    if (notes.IsFirstNote(strWhy + " " + strTurnedOff))
        AppendDomainErrorLine(strDomainFolder, strWhy + " " + strTurnedOff);
}

std::vector<wxString> DomainFoldersOfPass(CSchedulerNotes& notes)
{
    // Each twin is named once per start of the scheduler, not once a pass.
    std::vector<ResolvedDomainFolder> twins;
    std::vector<wxString> names = ListDistinctDomainFolders(twins);
    for (const ResolvedDomainFolder& twin : twins)
    {
        const wxString strNote = "The folder \"" + twin.m_strListed + "\" is the domain folder \"" +
                                 twin.m_strResolved + "\" once more; it is not run.";
        if (notes.IsFirstNote(strNote))
            AppendDomainErrorLine(GetInfoFolder() + twin.m_strResolved, strNote);
    }
    return names;
}
