#pragma once
#include <vector>

#include <wx/grid.h>
#include <wx/panel.h>

#include "core/reports/CReportTable.h"

class CGenericBCGPEdit;

/// The grid of the report pages: it shows the rows of its CReportTable through a virtual model
/// (no window and no stored text per cell), with a search box above each column that filters the
/// rows, and sorts by a column when its header is clicked. Pages fill the table (or hand it rows a
/// worker made) and call AdjustLayout; the report writers read the table, which holds what is shown.
class CBCGPReportCtrlEx1 : public wxPanel
{
public:
    CBCGPReportCtrlEx1() = default;
    CBCGPReportCtrlEx1(wxWindow* pParent, wxWindowID nId, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long nStyle = wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
    CBCGPReportCtrlEx1(const CBCGPReportCtrlEx1&) = delete;
    CBCGPReportCtrlEx1& operator=(const CBCGPReportCtrlEx1&) = delete;
    ~CBCGPReportCtrlEx1() override;

    bool Create(wxWindow* pParent, wxWindowID nId, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long nStyle = wxBORDER_SIMPLE | wxTAB_TRAVERSAL);

    void InsertColumn(int nIndex, const wxString& strTitle, int nWidth);
    void DeleteAllColumns();
    /// Builds the search bar afresh (one empty box per column, no filtering) or takes it away.
    void EnableSearchBar(bool bEnable, const wxString& strPrompt);
    /// The search box of a column; none when the bar is off.
    CGenericBCGPEdit* GetSearchBox(int nColumn) const;

    void SortByColumn(int nColumn, bool bAscending);
    void RemoveSortColumn();
    /// Removes every row.
    void RemoveAll();
    /// A header click: sorts the column the other way than it is shown (ascending at first).
    void OnColumnHeaderClick(int nColumn);
    /// Shows what the table holds now: after rows were added or the table changed otherwise.
    void AdjustLayout();

    CReportTable& GetReportTable() { return m_table; }
    const CReportTable& GetReportTable() const { return m_table; }
    wxGrid* GetGrid() const { return m_pGrid; }

protected:
    /// Makes the search box of one column; called once per column when the bar is built.
    virtual CGenericBCGPEdit* CreateSearchBarEdit(int nColumn, const wxString& strPrompt);

private:
    class Model;
    class Grid;

    /// The least width that shows the column's title whole beside the sort mark.
    int HeaderWidth(int nColumn) const;
    void BuildSearchBar();
    void PlaceSearchBoxes();
    void ShowSortMark();
    void OnSearchText(wxCommandEvent& event);

    CReportTable m_table;
    Model* m_pModel = nullptr; // owned by the grid
    wxGrid* m_pGrid = nullptr;
    wxPanel* m_pSearchBar = nullptr;
    std::vector<CGenericBCGPEdit*> m_searchBoxes;
    bool m_bSearchBar = false;
    wxString m_strPrompt;
};
