#pragma once
#include <wx/listctrl.h>

/// The report-style list of the pickers and settings dialogs: a click on a column header re-orders
/// every row by that column's text (case-blind, equal texts keeping their order) and shows the
/// direction in the header; a cell's text is its tool tip.
class CGenericListCtrl : public wxListCtrl
{
public:
    /// Sorting for every column.
    static constexpr int kSortAllColumns = -1;
    /// Sorting off for the whole list.
    static constexpr int kSortOff = 255;

    CGenericListCtrl() = default;
    CGenericListCtrl(wxWindow* pParent, wxWindowID nId, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long nStyle = wxLC_REPORT);
    CGenericListCtrl(const CGenericListCtrl&) = delete;
    CGenericListCtrl& operator=(const CGenericListCtrl&) = delete;

    bool Create(wxWindow* pParent, wxWindowID nId, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long nStyle = wxLC_REPORT);

    /// Re-orders all rows by a column's text. Only texts survive: item data, images, check marks
    /// and the selection are not carried over.
    void SortByColumn(int nColumn, bool bAscending);
    /// What a header click on a column does: sorts it the other way than it is shown (ascending
    /// when it was not sorted) and moves the header arrow to it; nothing when the column is
    /// excluded or sorting is off.
    void OnColumnClick(int nColumn);
    /// The tool-tip text at a point of the rows' window: the cell's text, empty off a cell, after a
    /// key press until the mouse moves, or when the text has 2048 characters or more.
    wxString ToolTipTextAt(const wxPoint& point) const;

    /// A column index whose clicks do not sort, kSortAllColumns, or kSortOff; the owner sets it
    /// after creating the columns.
    int m_nExcludedSortColumn = kSortAllColumns;

    /// The window that draws the rows; tool-tip points are in its coordinates.
    wxWindow* RowsWindow() const;

private:
    void OnHeaderClick(wxListEvent& event);
    void OnRowsMouse(wxMouseEvent& event);
    void OnRowsKeyDown(wxKeyEvent& event);

    wxPoint m_ptLastCursor = wxDefaultPosition;
    bool m_bKeyPressed = false;
};
