#pragma once
#include <wx/string.h>

#include "platform/files/SettingsFile.h"

// A domain's action template files, "info/<domain>/ActionSetting/<template name>": the one reader
// and the one writer of them. An action's lines follow its flag line only in the flag's "Yes" form.

inline const wxString SET_RAND_PASS_YES = "SetRandPass Yes";
inline const wxString SET_RAND_PASS_NO = "SetRandPass No";
inline const wxString DIS_ACC_YES = "DisAcc Yes";
inline const wxString DIS_ACC_NO = "DisAcc No";
inline const wxString MOVE_OUS_YES = "MoveOUs Yes";
inline const wxString MOVE_OUS_NO = "MoveOUs No";
inline const wxString DEL_ACC_YES = "DelAcc Yes";
inline const wxString DEL_ACC_NO = "DelAcc No";

/// One action template. Flags hold the flag line as read; an action is chosen only when its flag is
/// exactly the "Yes" form, and the values of an action not chosen are empty after a read.
struct ActionTemplate
{
    wxString m_strAccountType; ///< "USER/COMPUTER", "USER ONLY" or "COMPUTER ONLY"
    wxString m_strSetRandPass;
    wxString m_strDisAcc;
    wxString m_strMoveOUs;
    wxString m_strDelAcc;
    wxString m_strSetRandPassDays;
    wxString m_strDisAccDays;
    wxString m_strMoveOUsDays;
    wxString m_strDelAccDays;
    wxString m_strSetRandPassNotify; ///< "1" or "0"
    wxString m_strDisAccNotify;
    wxString m_strMoveOUsNotify;
    wxString m_strDelAccNotify;
    wxString m_strMoveTargetOU; ///< the target unit's distinguished name
};

/// Whether a template name can name a file in "ActionSetting" and nothing outside it: not empty,
/// no "/", not "." or "..".
bool IsUsableActionTemplateName(const wxString& strName);

/// The file of a template in a domain folder (a path ResolveDomainFolder gave); empty when the name
/// is not usable.
wxString ActionTemplateFilePath(const wxString& strDomainFolder, const wxString& strTemplateName);

/// Reads a template file: the account type, then each flag line and, only after its exact "Yes"
/// form, that action's lines. The built-in empty template (no line) reads as all empty. A file
/// that is not whole as the writer writes it is Damaged, so that no action runs on half of it: a
/// last line without its line feed, an account type or flag line the template does not offer, a
/// chosen action's day count that is not a positive whole number, a move without its target, a
/// missing line or one after the delete's part. On anything but Ok the reason names the path and why.
SettingsRead<ActionTemplate> ReadActionTemplateFile(const wxString& strPath);

/// The bytes of the file for a template: the account type, then for each action in the order set
/// random password, disable, move, delete its "Yes" form with its days, (for the move) the target
/// unit and its notify flag when the action is chosen, else its "No" form; every line with a line feed.
std::string ActionTemplateFileBytes(const ActionTemplate& actionTemplate);

/// Writes the file whole. Refused, with nothing written, when a value holds a line end.
FileResult WriteActionTemplateFile(const wxString& strPath, const ActionTemplate& actionTemplate);
