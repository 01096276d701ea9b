#pragma once
#include <wx/imaglist.h>
#include <wx/treectrl.h>

/// The tree with check boxes of the unit picker. Checking or unchecking an item gives all its
/// descendants the same state; a click selects only when it hits the item itself (check box,
/// button, icon or the painted text), not the space right of it; a double click never collapses
/// the root.
class CGenericTreeCtrl : public wxTreeCtrl
{
public:
    /// State images of the items' check boxes.
    static constexpr int kUnchecked = 0;
    static constexpr int kChecked = 1;

    CGenericTreeCtrl() = default;
    CGenericTreeCtrl(wxWindow* pParent, wxWindowID nId, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long nStyle = wxTR_DEFAULT_STYLE);
    CGenericTreeCtrl(const CGenericTreeCtrl&) = delete;
    CGenericTreeCtrl& operator=(const CGenericTreeCtrl&) = delete;

    bool Create(wxWindow* pParent, wxWindowID nId, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long nStyle = wxTR_DEFAULT_STYLE);

    bool IsChecked(const wxTreeItemId& item) const { return GetItemState(item) == kChecked; }
    void SetCheck(const wxTreeItemId& item, bool bChecked) { SetItemState(item, bChecked ? kChecked : kUnchecked); }

    /// Checks the root item and every item below it; true. An empty tree is left as it is.
    bool CheckAll();
    /// Gives every descendant of the item (not the item itself) the state.
    void SetChildrenCheck(bool bChecked, const wxTreeItemId& item);
    /// Whether a client point hits an item: its check box, button or icon, or its label (the
    /// text up to its first tab, as wide as painted plus 6 pixels); with full-row highlight
    /// anywhere right of the text's start.
    bool IsPointOnItem(const wxPoint& point) const;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnStateImageClick(wxTreeEvent& event);
    void OnTreeKeyDown(wxTreeEvent& event);
    /// Turns the item's check over, and gives its descendants the same.
    void ToggleCheck(const wxTreeItemId& item);

    wxImageList m_imlCheckBoxes;
};
