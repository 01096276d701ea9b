/*
 * Shows a domain as a tree with check boxes and hands back the ticked units as two parallel
 * arrays. ShowModal binds and lists the domain, builds the tree, restores the earlier ticks and
 * only then runs the modal loop. Each tree item carries its unit's data, and itemMap leads from a
 * distinguished name back to the item. SetDomain and, for an earlier choice, SeedFrom come before
 * ShowModal; ApplyTo follows a wxID_OK.
 */
#include "TorvikQuellbrook/pickers/CEnumOUs.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "core/directory/OUListings.h"
#include "TorvikQuellbrook/pickers/PickerShared.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/controls/CGenericTreeCtrl.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
/// What a tree item stands for, owned by the tree.
class OUTreeItem : public wxTreeItemData
{
public:
    explicit OUTreeItem(OUTreeItemData data) : m_data(std::move(data)) {}
    OUTreeItemData m_data;
};
}

wxBEGIN_EVENT_TABLE(CEnumOUs, wxDialog)
    EVT_BUTTON(wxID_OK, CEnumOUs::OnOK)
    EVT_BUTTON(wxID_CANCEL, CEnumOUs::OnCancel)
    EVT_PAINT(CEnumOUs::OnPaint)
wxEND_EVENT_TABLE()

CEnumOUs::CEnumOUs(wxWindow* pParent)
    : FittedDialog(pParent, wxID_ANY, "All OUs", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetBackgroundColour(*wxWHITE);
    auto* pInstruction = new wxStaticText(this, IDC_ENUMOUS_INSTRUCTION, "Please select OUs to be included in the report.");
    StyleInstruction(*pInstruction);
    ouTree = new CGenericTreeCtrl(this, IDC_ENUMOUS_TREE, wxDefaultPosition, wxDefaultSize,
                                  wxTR_HAS_BUTTONS | wxTR_SINGLE | wxBORDER_SUNKEN);
    auto* pOk = new wxButton(this, wxID_OK, "OK");
    auto* pCancel = new wxButton(this, wxID_CANCEL, "Cancel");
    pOk->SetDefault();
    LayOutListPicker(*this, *pInstruction, *ouTree, wxSize(480, 340), *pOk, *pCancel);
    ouTree->SetFocus();
}

void CEnumOUs::SetDomain(const wxString& strFolder, const wxString& strName)
{
    m_strDomainFolder = strFolder;
    m_strDomainName = strName;
}

void CEnumOUs::SeedFrom(UnitChoice& choice)
{
    // A whole-domain choice empties the caller's own lists as well as the picker's, which is why
    // the parameter is not const. Otherwise the text is copied too, because ShowModal compares it
    // with "All".
    if (choice.IsAll())
    {
        choice.m_names.clear();
        choice.m_DNs.clear();
        previousSelection = ALL_UNITS_SELECTION;
        selectedOUNames.clear();
        selectedOUDNs.clear();
        return;
    }
    previousSelection = choice.m_strText;
    selectedOUNames = choice.m_names;
    selectedOUDNs = choice.m_DNs;
}

int CEnumOUs::ShowModal()
{
    // The tree has to be filled first: CheckAll works on its items, and RecheckSelectedOUs finds
    // them through itemMap.
    if (!FillOUTree())
        return wxID_CANCEL;
    const wxTreeItemId root = ouTree->GetRootItem();
    if (previousSelection == ALL_UNITS_SELECTION)
        ouTree->CheckAll();
    else
        RecheckSelectedOUs();
    if (root.IsOk())
        ouTree->SelectItem(root);
    return FittedDialog::ShowModal();
}

bool CEnumOUs::FillOUTree()
{
    const wxString strFolder = m_strDomainFolder.empty() ? ResolveDomainFolder(m_strDomainName) : m_strDomainFolder;
    const PickerListing<std::vector<OUTreeNode>> found = BindAndListPickerDomain<std::vector<OUTreeNode>>(
        this, strFolder, PickerBindFailure::EditSettings, &FillOUTreeCtrl);
    if (found.m_bCancelled || !found.m_bind.m_bBound)
        return false;
    // The map is emptied along with the tree, since its ids would otherwise refer to deleted
    // items.
    itemMap.clear();
    const std::vector<OUTreeNode>& items = found.m_items;
    const bool bFilled = found.m_bListed;
    ouTree->DeleteAllItems();
    // An empty listing still counts as success: the dialog opens without a root, and OK then finds
    // nothing ticked and asks for a unit.
    if (items.empty())
        return true;
    // The tree has one root: the domain.
    const OUTreeNode& domain = items.front();
    const wxTreeItemId root = ouTree->AddRoot(domain.data.name, -1, -1, new OUTreeItem(domain.data));
    ouTree->SetCheck(root, false);
    for (const OUTreeNode& child : domain.children)
        InsertItems(child, root);
    ouTree->Expand(root);
    // A listing that broke off part-way is shown but not mapped, so ItemCount stays 0. Ticking all
    // 5 items of such a tree compares 5 with 0 and does not pass for the whole domain. Earlier
    // distinguished names are not ticked again either, as the map has none.
    if (bFilled)
        MapTreeItems(root);
    return true;
}

void CEnumOUs::InsertItems(const OUTreeNode& node, const wxTreeItemId& parent)
{
    const wxTreeItemId item = ouTree->AppendItem(parent, node.data.name, -1, -1, new OUTreeItem(node.data));
    ouTree->SetCheck(item, false);
    for (const OUTreeNode& child : node.children)
        InsertItems(child, item);
}

const OUTreeItemData* CEnumOUs::ItemData(const wxTreeItemId& item) const
{
    const auto* pData = dynamic_cast<const OUTreeItem*>(ouTree->GetItemData(item));
    return pData ? &pData->m_data : nullptr;
}

void CEnumOUs::MapTreeItems(const wxTreeItemId& item)
{
    // A distinguished name met twice keeps the later item and counts once in ItemCount.
    if (const OUTreeItemData* pData = ItemData(item))
        itemMap[pData->distinguishedName] = item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = ouTree->GetFirstChild(item, cookie); child.IsOk();
         child = ouTree->GetNextChild(item, cookie))
        MapTreeItems(child);
}

void CEnumOUs::RecheckSelectedOUs()
{
    for (const wxString& strDN : selectedOUDNs)
    {
        const auto found = itemMap.find(strDN);
        if (found == itemMap.end())
            continue; // no longer in the directory
        const wxTreeItemId item = found->second;
        ouTree->SetCheck(item, true);
        if (ouTree->ItemHasChildren(item))
            ouTree->Expand(item);
        // Opening every ancestor brings the ticked item into view; the root has no valid parent,
        // so for it the loop does not run.
        for (wxTreeItemId parent = ouTree->GetItemParent(item); parent.IsOk(); parent = ouTree->GetItemParent(parent))
            ouTree->Expand(parent);
    }
}

void CEnumOUs::CollectCheckedOUs(const wxTreeItemId& item, std::vector<wxString>& names,
                                 std::vector<wxString>& dns) const
{
    const OUTreeItemData* pData = ItemData(item);
    // A tick counts for its own item alone, and the walk goes on below it either way: an unticked
    // Sales with a ticked East beneath yields just East. Pushing to both arrays together keeps a
    // name and its distinguished name at the same index.
    if (pData && ouTree->IsChecked(item))
    {
        names.push_back(pData->name);
        dns.push_back(pData->distinguishedName);
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = ouTree->GetFirstChild(item, cookie); child.IsOk();
         child = ouTree->GetNextChild(item, cookie))
        CollectCheckedOUs(child, names, dns);
}

void CEnumOUs::OnOK(wxCommandEvent&)
{
    // The ticks go into local arrays first, so that OK with nothing ticked leaves the earlier
    // selection whole and the dialog open.
    std::vector<wxString> names, dns;
    const wxTreeItemId root = ouTree->GetRootItem();
    if (root.IsOk())
        CollectCheckedOUs(root, names, dns);
    if (names.empty())
    {
        TqbMessageBox(SELECT_ONE_OU_TEXT, wxOK, this);
        return;
    }
    selectedOUNames = std::move(names);
    selectedOUDNs = std::move(dns);
    EndModal(wxID_OK);
}

void CEnumOUs::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void CEnumOUs::OnPaint(wxPaintEvent&)
{
    PaintPickerBand(*this, PICKER_BAND_ROWS);
}
