#pragma once
#include <wx/string.h>

#include "core/settings/AlertTemplateFile.h"

// The checks of the alert mail template dialog's OK, decided here and shown by the dialog.

inline const wxString MSG_TEMPLATE_NAME_EMPTY = "Please enter template name.";
inline const wxString MSG_TEMPLATE_NAME_CHARACTERS =
    "Template name can not contain any of the following Characters :\n  .\\/:*?<>|\"";
inline const wxString MSG_TEMPLATE_NO_COLUMN = "Please check at least one column name.";
inline const wxString MSG_TEMPLATE_NAME_TAKEN = "Template with this name already exists. Please enter different name.";
inline const wxString MSG_TEMPLATE_NAME_TOO_LONG = "Template name can not exeed 100 characters.";
inline const wxString MSG_TEMPLATE_FILE_NOT_WRITTEN = "Template setting file creating error.";

/// The first failed check's message, empty when all pass: the name (cleaned as CleanTemplateName
/// does) not empty and free of the ten characters, a ticked row, a new name not taken in
/// strTemplateFolder (letter case aside), at most 100 characters.
wxString CheckAlertTemplate(const wxString& strName, bool bNew, const AlertTemplateTicks& ticks,
                            const wxString& strTemplateFolder);
