#pragma once
#include <vector>

#include <wx/dialog.h>

#include "TorvikQuellbrook/controls/DialogFit.h"

class CGenericListCtrl;

// Control ids of the exclusion account picker.
constexpr int IDC_EXCLUDE_ALL_ACCOUNTS = 1317;
constexpr int IDC_EXCLUDE_ADD = 1318;
constexpr int IDC_EXCLUDE_REMOVE = 1319;
constexpr int IDC_EXCLUDE_EXCLUDED = 1320;
constexpr int IDC_EXCLUDE_INSTRUCTION = 1399;

inline const wxString SELECT_ACCOUNT_TEXT = "Please select Account.";
inline const wxString CANNOT_MOVE_ADMINISTRATOR_TEXT = "You can not move \"Administrator\".";
inline const wxString NO_ACCOUNT_TO_SAVE_TEXT = "No Account to Save.";

/// "Exclude Accounts": the accounts on which the scheduled actions are never performed. On the
/// left every user and computer account of the domain that is not excluded, on the right the
/// excluded names, both sorted; two arrow buttons move the selected rows across. Run with
/// ShowModal: wxID_OK with the right list's names joined by "," in excludedAccountsText, or
/// wxID_CANCEL with the text as the caller left it (also when the domain cannot be bound, after
/// telling the user, without showing the picker). The domain is bound and listed behind the busy
/// dialog before the picker shows; its Cancel gives wxID_CANCEL.
class CSelUserforExclude : public FittedDialog<wxDialog>
{
public:
    explicit CSelUserforExclude(wxWindow* pParent = nullptr);

    /// The domain to list: its folder under "info/" and its name (the folder is found by the name
    /// when none is given).
    void SetDomain(const wxString& strFolder, const wxString& strName);

    int ShowModal() override;

    CGenericListCtrl* allAccountsList = nullptr;
    CGenericListCtrl* excludedAccountsList = nullptr;
    /// The excluded names as given on opening; on OK the right list's rows.
    std::vector<wxString> excludedAccounts;
    /// In and out: the excluded names joined with ",".
    wxString excludedAccountsText;

private:
    /// Binds and lists the domain, then shows the accounts not excluded; false when the bind failed
    /// or Cancel was pressed.
    bool FillAccountList();
    void OnAddAccounts(wxCommandEvent& event);
    void OnRemoveAccounts(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxString m_strDomainFolder, m_strDomainName;

    wxDECLARE_EVENT_TABLE();
};
