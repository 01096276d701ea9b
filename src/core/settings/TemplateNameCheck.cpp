/*
 * Cleans a typed template name and compares it with the file names in a folder, ignoring letter
 * case.
 */
#include "core/settings/TemplateNameCheck.h"

#include "core/settings/DomainFolder.h"

wxString CleanTemplateName(const wxString& strTyped)
{
    wxString strName = strTyped;
    strName.Replace("\r", "");
    strName.Replace("\n", "");
    strName.Trim(true).Trim(false);
    return strName;
}

bool HoldsForbiddenTemplateCharacter(const wxString& strName)
{
    return strName.find_first_of(TEMPLATE_NAME_FORBIDDEN_CHARACTERS) != wxString::npos;
}

wxString FindTemplateFile(const wxString& strFolder, const wxString& strName)
{
    // Returns the name as the folder spells it, which may differ in case from strName; the first
    // match wins.
    for (const wxString& strFile : ListFolderFiles(strFolder))
        if (strFile.CmpNoCase(strName) == 0)
            return strFile;
    return wxString();
}

bool TemplateNameTaken(const wxString& strFolder, const wxString& strName)
{
    return !FindTemplateFile(strFolder, strName).empty();
}
