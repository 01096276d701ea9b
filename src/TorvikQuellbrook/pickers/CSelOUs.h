#pragma once
#include <wx/dialog.h>

#include "core/directory/CDomainOUsData.h"
#include "TorvikQuellbrook/controls/DialogFit.h"

class CGenericListCtrl;

// Control ids of the single unit picker.
constexpr int IDC_SELOUS_LIST = 1048;
constexpr int IDC_SELOUS_INSTRUCTION = 1398;

inline const wxString SELECT_OU_TEXT = "Please select OU.";

/// "All OUs": the units and containers of the domain (the domain among them) in a list, from
/// which the administrator chooses the one that inactive accounts are moved to. Run with
/// ShowModal: wxID_OK with the chosen row's distinguished name in selectedOUDN, or wxID_CANCEL
/// with selectedOUDN as the caller left it. When the domain's account cannot bind, the picker is
/// never shown: it tells the user, opens the domain's settings and returns wxID_OK with
/// selectedOUDN unchanged, so that the caller keeps its target. The domain is bound and listed
/// behind the busy dialog before the picker shows; its Cancel gives wxID_CANCEL.
class CSelOUs : public FittedDialog<wxDialog>
{
public:
    explicit CSelOUs(wxWindow* pParent = nullptr);

    /// The domain to list: its folder under "info/" and its name (the folder is found by the name
    /// when none is given).
    void SetDomain(const wxString& strFolder, const wxString& strName);

    int ShowModal() override;

    CGenericListCtrl* ouList = nullptr;
    /// In: the caller's current target (not shown); out on OK: the chosen distinguished name.
    wxString selectedOUDN;

private:
    /// The domain's folder: the one given, else the one of its name.
    wxString DomainFolder() const;
    void ShowUnits(const CDomainOUsList& units);
    void WidenColumnsToTheirNames();
    void OnOK(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxString m_strDomainFolder, m_strDomainName;

    wxDECLARE_EVENT_TABLE();
};
