#pragma once
#include <wx/string.h>

// The name checks that the alert mail template and the action template dialogs share. A template's
// name is its file name, so the checks keep a name to one file in the template folder.

/// The ten characters no template name may hold, in the order the messages list them.
inline const wxString TEMPLATE_NAME_FORBIDDEN_CHARACTERS = ".\\/:*?<>|\"";
/// The longest name a template may have.
constexpr size_t kTemplateNameLimit = 100;

/// A typed name as it is checked and stored: line breaks removed (a name is one line of its file),
/// then white space trimmed at both ends.
wxString CleanTemplateName(const wxString& strTyped);

/// Whether the name holds one of the ten forbidden characters.
bool HoldsForbiddenTemplateCharacter(const wxString& strName);

/// Whether a file (not a folder) of the folder has the name, letter case aside.
bool TemplateNameTaken(const wxString& strFolder, const wxString& strName);

/// The file of the folder whose name equals strName, letter case aside; empty when there is none.
wxString FindTemplateFile(const wxString& strFolder, const wxString& strName);
