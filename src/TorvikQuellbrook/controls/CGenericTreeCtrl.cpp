/*
 * Gives a tree check boxes drawn as state images and keeps an item's descendants in step with it.
 * Create paints the two pictures, hands them to the tree and binds the handlers, so nothing here
 * works before it has succeeded. A click on a state image and the Space key both end in
 * ToggleCheck, while the mouse handlers decide by hit test whether the tree's own click handling
 * runs at all. The check itself is stored nowhere but in the item's state.
 */
#include "TorvikQuellbrook/controls/CGenericTreeCtrl.h"

#include <wx/dcmemory.h>
#include <wx/renderer.h>

namespace
{
constexpr int kCheckBoxSize = 16;

wxBitmap CheckBoxPicture(wxWindow* pWindow, bool bChecked)
{
    wxBitmap bitmap(kCheckBoxSize, kCheckBoxSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxRendererNative::Get().DrawCheckBox(pWindow, dc, wxRect(0, 0, kCheckBoxSize, kCheckBoxSize),
                                         bChecked ? int(wxCONTROL_CHECKED) : 0);
    // The bitmap has to be released from the DC before it is handed on.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
}

CGenericTreeCtrl::CGenericTreeCtrl(wxWindow* pParent, wxWindowID nId, const wxPoint& pos, const wxSize& size,
                                   long nStyle)
{
    Create(pParent, nId, pos, size, nStyle);
}

bool CGenericTreeCtrl::Create(wxWindow* pParent, wxWindowID nId, const wxPoint& pos, const wxSize& size,
                              long nStyle)
{
    if (!wxTreeCtrl::Create(pParent, nId, pos, size, nStyle))
        return false;
    m_imlCheckBoxes.Create(kCheckBoxSize, kCheckBoxSize, true, 2);
    // The order of adding fixes the image numbers: the first is kUnchecked (0), the second
    // kChecked (1).
    m_imlCheckBoxes.Add(CheckBoxPicture(this, false));
    m_imlCheckBoxes.Add(CheckBoxPicture(this, true));
    // The tree does not take ownership of a list set this way, so it is kept as a member.
    SetStateImageList(&m_imlCheckBoxes);
    Bind(wxEVT_LEFT_DOWN, &CGenericTreeCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CGenericTreeCtrl::OnLeftDoubleClick, this);
    Bind(wxEVT_TREE_STATE_IMAGE_CLICK, &CGenericTreeCtrl::OnStateImageClick, this);
    Bind(wxEVT_TREE_KEY_DOWN, &CGenericTreeCtrl::OnTreeKeyDown, this);
    return true;
}

bool CGenericTreeCtrl::CheckAll()
{
    const wxTreeItemId root = GetRootItem();
    if (root.IsOk())
    {
        SetCheck(root, true);
        SetChildrenCheck(true, root);
    }
    return true;
}

void CGenericTreeCtrl::SetChildrenCheck(bool bChecked, const wxTreeItemId& item)
{
    wxTreeItemIdValue cookie;
    // The cookie is local to each call, so the recursion below does not disturb the walk at this
    // level.
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
    {
        SetCheck(child, bChecked);
        if (ItemHasChildren(child))
            SetChildrenCheck(bChecked, child);
    }
}

bool CGenericTreeCtrl::IsPointOnItem(const wxPoint& point) const
{
    int nFlags = 0;
    const wxTreeItemId item = HitTest(point, nFlags);
    if (!item.IsOk())
        return false;
    if (nFlags & (wxTREE_HITTEST_ONITEMSTATEICON | wxTREE_HITTEST_ONITEMBUTTON | wxTREE_HITTEST_ONITEMICON))
        return true;
    wxRect rcText;
    if (!GetBoundingRect(item, rcText, true))
        return false;
    if (HasFlag(wxTR_FULL_ROW_HIGHLIGHT))
    {
        rcText.SetRight(GetClientSize().GetWidth() - 1);
        return rcText.Contains(point);
    }
    const wxString strLabel = GetItemText(item).BeforeFirst('\t');
    wxRect rcLabel = rcText;
    // An item "Pump\tP1" whose "Pump" is 40 pixels wide, starting at x 20, is hit from 20 to 65.
    rcLabel.SetWidth(GetTextExtent(strLabel).GetWidth() + 6);
    return rcLabel.Contains(point);
}

void CGenericTreeCtrl::OnLeftDown(wxMouseEvent& event)
{
    if (!IsPointOnItem(event.GetPosition()))
    {
        // Without Skip the tree never sees this press, so the selection stays; the focus must then
        // be taken here.
        SetFocus();
        return;
    }
    int nFlags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), nFlags);
    SetFocusedItem(item);
    event.Skip(); // the tree's own click: selection, check box, expanding
}

void CGenericTreeCtrl::OnLeftDoubleClick(wxMouseEvent& event)
{
    int nFlags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), nFlags);
    if (!item.IsOk() || !(nFlags & (wxTREE_HITTEST_ONITEM | wxTREE_HITTEST_ONITEMSTATEICON |
                                    wxTREE_HITTEST_ONITEMBUTTON)))
    {
        SetFocus();
        return;
    }
    SelectItem(item);
    // The root's double click is not passed on, which keeps the tree from collapsing it.
    if (item != GetRootItem())
        event.Skip();
}

void CGenericTreeCtrl::OnStateImageClick(wxTreeEvent& event)
{
    ToggleCheck(event.GetItem());
}

void CGenericTreeCtrl::OnTreeKeyDown(wxTreeEvent& event)
{
    // Space ticks the focused item as a click on its check box does.
    if (event.GetKeyCode() != WXK_SPACE || !GetFocusedItem().IsOk())
    {
        event.Skip();
        return;
    }
    ToggleCheck(GetFocusedItem());
}

void CGenericTreeCtrl::ToggleCheck(const wxTreeItemId& item)
{
    if (!item.IsOk())
        return;
    const bool bChecked = !IsChecked(item);
    if (ItemHasChildren(item))
        SetChildrenCheck(bChecked, item);
    // Only the item and those below it change; the checks of its ancestors are left alone.
    SetCheck(item, bChecked);
}
