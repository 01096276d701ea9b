/*
 * Sorts report rows by a clicked column and shows the text of the cell under the mouse as a tool
 * tip. Create hooks the header click on the list itself, and the mouse and key events on the child
 * window that draws the rows. A header click takes its direction from the arrow now shown, then
 * has the rows rebuilt from copied texts. Mouse events ask for the cell's text, while a flag set
 * by a key and cleared by a mouse move keeps the tip away in between.
 */
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"

#include <vector>

#include "core/reports/CSortableStringArray.h"

namespace
{
// A longer text is not handed to the tool tip.
constexpr size_t kToolTipCapacity = 2048;
}

wxWindow* CGenericListCtrl::RowsWindow() const
{
    // The rows are a child window of their own, which gets the mouse and the keys; the header,
    // the only other child, is a strip above it.
    wxWindow* pRows = nullptr;
    for (wxWindow* pChild : GetChildren())
        if (!pRows || pChild->GetSize().GetHeight() > pRows->GetSize().GetHeight())
            pRows = pChild;
    return pRows ? pRows : const_cast<CGenericListCtrl*>(this);
}

CGenericListCtrl::CGenericListCtrl(wxWindow* pParent, wxWindowID nId, const wxPoint& pos, const wxSize& size,
                                   long nStyle)
{
    Create(pParent, nId, pos, size, nStyle);
}

bool CGenericListCtrl::Create(wxWindow* pParent, wxWindowID nId, const wxPoint& pos, const wxSize& size,
                              long nStyle)
{
    if (!wxListCtrl::Create(pParent, nId, pos, size, nStyle))
        return false;
    Bind(wxEVT_LIST_COL_CLICK, &CGenericListCtrl::OnHeaderClick, this);
    // Mouse events do not travel up to a parent window, so these handlers are bound on the rows'
    // window, with the list as their receiver.
    wxWindow* pRows = RowsWindow();
    pRows->Bind(wxEVT_MOTION, &CGenericListCtrl::OnRowsMouse, this);
    pRows->Bind(wxEVT_LEFT_DOWN, &CGenericListCtrl::OnRowsMouse, this);
    pRows->Bind(wxEVT_LEFT_UP, &CGenericListCtrl::OnRowsMouse, this);
    pRows->Bind(wxEVT_KEY_DOWN, &CGenericListCtrl::OnRowsKeyDown, this);
    return true;
}

void CGenericListCtrl::SortByColumn(int nColumn, bool bAscending)
{
    const int nColumns = GetColumnCount();
    const long nRows = GetItemCount();
    if (nColumn < 0 || nColumn >= nColumns || nRows == 0)
        return;

    // All texts are copied out before DeleteAllItems drops them.
    std::vector<std::vector<wxString>> rows(nRows, std::vector<wxString>(nColumns));
    std::vector<wxString> keys(nRows);
    for (long r = 0; r < nRows; ++r)
    {
        for (int c = 0; c < nColumns; ++c)
            rows[r][c] = GetItemText(r, c);
        keys[r] = rows[r][nColumn];
    }
    const std::vector<size_t> order = CaseBlindOrder(keys, bAscending);

    Freeze();
    DeleteAllItems();
    // order holds old row numbers by new place: keys "b", "a", "C" ascending give 1, 0, 2, so old
    // row 1 is inserted first.
    for (size_t nNew = 0; nNew < order.size(); ++nNew)
    {
        const std::vector<wxString>& row = rows[order[nNew]];
        const long nItem = InsertItem(static_cast<long>(nNew), row[0], 0);
        for (int c = 1; c < nColumns; ++c)
            SetItem(nItem, c, row[c]);
    }
    Thaw();
}

void CGenericListCtrl::OnColumnClick(int nColumn)
{
    if (m_nExcludedSortColumn == kSortOff || m_nExcludedSortColumn == nColumn)
        return;
    // The arrow in the header is the only memory of the last sort. Column 2 shown ascending turns
    // descending, and any other column starts ascending.
    const bool bAscending = !(GetSortIndicator() == nColumn && IsAscendingSortIndicator());
    SortByColumn(nColumn, bAscending);
    ShowSortIndicator(nColumn, bAscending);
}

wxString CGenericListCtrl::ToolTipTextAt(const wxPoint& point) const
{
    if (m_bKeyPressed)
        return wxString();
    int nFlags = 0;
    const long nItem = HitTest(point, nFlags);
    if (nItem == wxNOT_FOUND || !(nFlags & wxLIST_HITTEST_ONITEM))
        return wxString();
    // The list's hit test gives no column; the columns lie side by side from the scrolled origin.
    int nColumn = 0;
    if (InReportView())
    {
        // With widths 80, 50 and 100, an x of 95 leaves 15 after the first column and stops in
        // column 1; 230 runs past all three and gives no text.
        int x = CalcUnscrolledPosition(point).x;
        for (nColumn = 0; nColumn < GetColumnCount() && x >= GetColumnWidth(nColumn); ++nColumn)
            x -= GetColumnWidth(nColumn);
        if (nColumn == GetColumnCount())
            return wxString();
    }
    const wxString strText = GetItemText(nItem, nColumn);
    return strText.length() < kToolTipCapacity ? strText : wxString();
}

void CGenericListCtrl::OnHeaderClick(wxListEvent& event) { OnColumnClick(event.GetColumn()); }

void CGenericListCtrl::OnRowsMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint point = event.GetPosition();
    // A press or release at an unchanged position does not count as a move, so the tip stays away
    // after a key.
    if (point != m_ptLastCursor)
    {
        m_ptLastCursor = point;
        m_bKeyPressed = false;
    }
    wxWindow* pRows = RowsWindow();
    const wxString strTip = ToolTipTextAt(point);
    if (strTip.empty())
        pRows->UnsetToolTip();
    else if (pRows->GetToolTipText() != strTip)
        pRows->SetToolTip(strTip);
}

void CGenericListCtrl::OnRowsKeyDown(wxKeyEvent& event)
{
    event.Skip();
    m_bKeyPressed = true;
    RowsWindow()->UnsetToolTip();
}
