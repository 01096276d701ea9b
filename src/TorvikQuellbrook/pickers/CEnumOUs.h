#pragma once
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/treebase.h>

#include "core/directory/CDomainOUsData.h"
#include "core/directory/UnitChoice.h"
#include "TorvikQuellbrook/controls/DialogFit.h"

class CGenericTreeCtrl;

// Control ids of the unit tree picker.
constexpr int IDC_ENUMOUS_TREE = 1351;
constexpr int IDC_ENUMOUS_INSTRUCTION = 1395;

/// The stored selection that stands for every unit of the domain.
inline const wxString ALL_UNITS_SELECTION = "All";
inline const wxString SELECT_ONE_OU_TEXT = "Please select at least one OU.";

/// "All OUs": the domain as a check-box tree of its units and containers, from which a report,
/// an alert or a schedule takes the ticked ones. The caller gives the domain and its earlier
/// selection and runs it with ShowModal: wxID_OK with the ticked items in the two arrays, or
/// wxID_CANCEL with the arrays as the caller left them. When the domain's account cannot bind, the
/// picker is never shown: it tells the user, opens the domain's settings and returns wxID_CANCEL.
/// The domain is bound and listed behind the busy dialog before the picker shows; its Cancel
/// gives wxID_CANCEL.
class CEnumOUs : public FittedDialog<wxDialog>
{
public:
    explicit CEnumOUs(wxWindow* pParent = nullptr);

    /// The domain to list: its folder under "info/" and its name (the folder is found by the name
    /// when none is given).
    void SetDomain(const wxString& strFolder, const wxString& strName);

    int ShowModal() override;

    /// Seeds the picker with a page's choice; a choice of the whole domain forgets its old lists.
    void SeedFrom(UnitChoice& choice);
    /// The ticked items applied to a page's choice, after OK.
    void ApplyTo(UnitChoice& choice) const { ApplyPickedUnits(choice, selectedOUNames, selectedOUDNs, ItemCount()); }

    /// Out: the name of every ticked item, in tree order (an item before its branch).
    std::vector<wxString> selectedOUNames;
    /// In: the earlier selection's distinguished names; out: those of the ticked items.
    std::vector<wxString> selectedOUDNs;
    /// In: the earlier selection as the caller stores it; exactly "All" ticks everything.
    wxString previousSelection;

    /// How many items the filled tree shows (0 when the fill failed part-way); the callers store
    /// "All" when that many were ticked.
    size_t ItemCount() const { return itemMap.size(); }

    /// What a tree item stands for.
    const OUTreeItemData* ItemData(const wxTreeItemId& item) const;

    CGenericTreeCtrl* ouTree = nullptr;

private:
    /// Binds and lists the domain, then fills the tree and the item map; false when the bind
    /// failed or Cancel was pressed.
    bool FillOUTree();
    void RecheckSelectedOUs();
    void MapTreeItems(const wxTreeItemId& item);
    void CollectCheckedOUs(const wxTreeItemId& item, std::vector<wxString>& names, std::vector<wxString>& dns) const;
    void InsertItems(const OUTreeNode& node, const wxTreeItemId& parent);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxString m_strDomainFolder, m_strDomainName;
    /// Every item of the filled tree by its distinguished name.
    std::map<wxString, wxTreeItemId> itemMap;

    wxDECLARE_EVENT_TABLE();
};
