#pragma once
#include <vector>

#include <wx/string.h>

#include "core/settings/ActionTemplateFile.h"

// The checks of the action template dialog's OK, decided here and shown by the dialog.

inline const wxString ACTION_TEMPLATE_NEW_ENTRY = "<New>";
/// What a new template's days edits show, in the order set random password, disable, move, delete.
inline const wxString ACTION_NEW_TEMPLATE_DAYS[] = {"50", "60", "75", "365"};
/// What the dialog's days edits hold when it is made, in the same order.
inline const wxString ACTION_CONSTRUCTION_DAYS[] = {"50", "60", "75", "120"};

inline const wxString MSG_ACTION_NAME_EMPTY = "Please enter new action template name.";
inline const wxString MSG_ACTION_NAME_CHARACTERS =
    "Action template name can not contain any of the following Characters :\n  .\\/:*?<>|\"";
inline const wxString MSG_ACTION_NO_ACTION = "Please select any action.";
inline const wxString MSG_ACTION_NAME_TAKEN =
    "Action template with this name already exists. Please enter different name.";
inline const wxString MSG_ACTION_NAME_TOO_LONG = "Action template name can not exeed 100 characters.";
inline const wxString MSG_ACTION_FILE_NOT_WRITTEN = "Action setting file creating error.";
inline const wxString MSG_ACTION_NO_TARGET_OU = "Please select target OU to move inactive account.";
inline const wxString MSG_ACTION_DELETE_NOT_LAST =
    "The no. of days to Delete account should be higher then no. of days for all action settings.";

/// Where the focus goes after a failed check.
enum class ActionTemplateFocus
{
    Unchanged,
    SetRandPassDays,
    DisAccDays,
    MoveOUsDays,
    SelectOU,
    DelAccDays
};

struct [[nodiscard]] ActionTemplateCheck
{
    wxString m_strMessage; ///< empty when every check passed
    ActionTemplateFocus m_focus = ActionTemplateFocus::Unchanged;
    explicit operator bool() const { return m_strMessage.empty(); }
};

/// Checks a template in the dialog's order: the name (cleaned as CleanTemplateName does), each
/// chosen action's days (ReadDayCount) and, for the move, its target, the delete days above every
/// other chosen action's, at least one action, a new name not taken in strTemplateFolder (letter
/// case aside), the name's length. An action is chosen when its flag is the "Yes" form.
ActionTemplateCheck CheckActionTemplate(const wxString& strName, bool bNew, const ActionTemplate& actionTemplate,
                                        const wxString& strTemplateFolder);

/// The action template folder of a domain folder.
wxString ActionTemplateFolder(const wxString& strDomainFolder);

/// One template as the dialog lists it.
struct ListedActionTemplate
{
    wxString m_strName;
    ActionTemplate m_template;
};

/// The templates of a domain folder in the order of ListFolderFiles: the built-in one (letter case
/// aside) and files that cannot be read left out.
std::vector<ListedActionTemplate> LoadActionTemplateFiles(const wxString& strDomainFolder);

/// The names of the readable files of a domain's action template folder, the built-in one included.
std::vector<wxString> ListActionTemplateNames(const wxString& strDomainFolder);
