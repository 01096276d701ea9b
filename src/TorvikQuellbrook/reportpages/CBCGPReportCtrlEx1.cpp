#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "TorvikQuellbrook/controls/CGenericBCGPEdit.h"
#include "TorvikQuellbrook/controls/PageScrolling.h"

namespace
{
constexpr int kSearchBarHeight = 28;
// Pixels between a search box's edge and its picture.
constexpr int kSearchBoxMargin = 3;
// What a header needs beside its title: its edges and the sort mark.
constexpr int kHeaderEdges = 2 * 8;
constexpr int kSortMarkRoom = 16;
}

/// The grid's view of the table. The grid learns of new or removed rows and columns only through
/// Sync, so it never asks for a row the table no longer shows.
class CBCGPReportCtrlEx1::Model : public wxGridTableBase
{
public:
    explicit Model(const CReportTable& table) : m_table(table) {}

    int GetNumberRows() override { return m_nRows; }
    int GetNumberCols() override { return m_nCols; }
    wxString GetValue(int nRow, int nCol) override { return m_table.GetCellText(nRow, nCol); }
    void SetValue(int, int, const wxString&) override {} // a report is only read
    bool IsEmptyCell(int nRow, int nCol) override { return GetValue(nRow, nCol).empty(); }
    wxString GetColLabelValue(int nCol) override { return m_table.GetColumnTitle(nCol); }

    void Sync()
    {
        Resize(m_nRows, m_table.GetRowCount(), wxGRIDTABLE_NOTIFY_ROWS_APPENDED, wxGRIDTABLE_NOTIFY_ROWS_DELETED);
        Resize(m_nCols, m_table.GetColumnCount(), wxGRIDTABLE_NOTIFY_COLS_APPENDED, wxGRIDTABLE_NOTIFY_COLS_DELETED);
    }

private:
    void Resize(int& nKnown, int nNow, int nAppended, int nDeleted)
    {
        if (nNow == nKnown)
            return;
        const int nWas = nKnown;
        nKnown = nNow;
        if (!GetView())
            return;
        if (nNow > nWas)
        {
            wxGridTableMessage message(this, nAppended, nNow - nWas);
            GetView()->ProcessTableMessage(message);
        }
        else
        {
            wxGridTableMessage message(this, nDeleted, nNow, nWas - nNow);
            GetView()->ProcessTableMessage(message);
        }
    }

    const CReportTable& m_table;
    int m_nRows = 0;
    int m_nCols = 0;
};

/// The grid window. Every move of its view, whatever made it (the wheel, the scroll bar, the keys, a
/// cell brought into view), ends in ScrollWindow, where the search bar is told; the scroll events
/// alone miss some of them (a wheel turn of one line arrives as a line event).
class CBCGPReportCtrlEx1::Grid : public wxGrid
{
public:
    explicit Grid(CBCGPReportCtrlEx1* pOwner) : wxGrid(pOwner, wxID_ANY), m_pOwner(pOwner) {}

    void ScrollWindow(int dx, int dy, const wxRect* pRect) override
    {
        wxGrid::ScrollWindow(dx, dy, pRect);
        if (dx != 0)
            m_pOwner->PlaceSearchBoxes();
    }

private:
    CBCGPReportCtrlEx1* m_pOwner;
};

CBCGPReportCtrlEx1::CBCGPReportCtrlEx1(wxWindow* pParent, wxWindowID nId, const wxPoint& pos, const wxSize& size,
                                       long nStyle)
{
    Create(pParent, nId, pos, size, nStyle);
}

CBCGPReportCtrlEx1::~CBCGPReportCtrlEx1()
{
    // The grid may still paint while its children go; it must not reach a table already gone.
    if (m_pGrid)
        m_pGrid->SetTable(nullptr);
    delete m_pModel;
}

bool CBCGPReportCtrlEx1::Create(wxWindow* pParent, wxWindowID nId, const wxPoint& pos, const wxSize& size,
                                long nStyle)
{
    if (!wxPanel::Create(pParent, nId, pos, size, nStyle))
        return false;
    m_pSearchBar = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, kSearchBarHeight));
    m_pSearchBar->Hide();
    m_pGrid = new Grid(this);
    m_pModel = new Model(m_table);
    m_pGrid->SetTable(m_pModel, false, wxGrid::wxGridSelectRows);
    // A list that is read as whole rows, never edited.
    m_pGrid->EnableEditing(false);
    m_pGrid->SetRowLabelSize(0);
    m_pGrid->EnableDragRowSize(false);
    m_pGrid->EnableGridLines(true);
    m_pGrid->SetCellHighlightPenWidth(0);
    // Cut columns and rows are seen only by a bar that stays in sight.
    KeepScrollBarsShown(*m_pGrid);

    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pSearchBar, 0, wxEXPAND);
    pSizer->Add(m_pGrid, 1, wxEXPAND);
    SetSizer(pSizer);

    m_pGrid->Bind(wxEVT_GRID_COL_SORT, [this](wxGridEvent& event) {
        event.Veto(); // the mark follows the table's sort, set below
        OnColumnHeaderClick(event.GetCol());
    });
    m_pGrid->Bind(wxEVT_GRID_COL_SIZE, [this](wxGridSizeEvent& event) {
        event.Skip();
        const int nCol = event.GetRowOrCol();
        m_table.SetColumnWidth(nCol, m_pGrid->GetColSize(nCol));
        PlaceSearchBoxes();
    });
    m_pGrid->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceSearchBoxes();
    });
    m_pSearchBar->Bind(wxEVT_TEXT, &CBCGPReportCtrlEx1::OnSearchText, this);
    return true;
}

void CBCGPReportCtrlEx1::InsertColumn(int nIndex, const wxString& strTitle, int nWidth)
{
    const int nAt = std::clamp(nIndex, 0, m_table.GetColumnCount());
    m_table.InsertColumn(nAt, strTitle, nWidth);
    m_pModel->Sync();
    for (int c = 0; c < m_table.GetColumnCount(); ++c)
    {
        const int nLeast = HeaderWidth(c);
        m_pGrid->SetColMinimalWidth(c, nLeast);
        m_pGrid->SetColSize(c, std::max(m_table.GetColumnWidth(c), nLeast));
    }
    if (m_bSearchBar)
        BuildSearchBar();
    m_pGrid->ForceRefresh();
}

void CBCGPReportCtrlEx1::DeleteAllColumns()
{
    m_table.DeleteAllColumns();
    m_pModel->Sync();
    if (m_bSearchBar)
        BuildSearchBar();
    ShowSortMark();
    m_pGrid->ForceRefresh();
}

void CBCGPReportCtrlEx1::EnableSearchBar(bool bEnable, const wxString& strPrompt)
{
    m_bSearchBar = bEnable;
    m_strPrompt = strPrompt;
    m_table.ClearFilters();
    BuildSearchBar();
    m_pSearchBar->Show(bEnable);
    Layout();
    AdjustLayout();
}

CGenericBCGPEdit* CBCGPReportCtrlEx1::GetSearchBox(int nColumn) const
{
    return nColumn >= 0 && static_cast<size_t>(nColumn) < m_searchBoxes.size() ? m_searchBoxes[nColumn] : nullptr;
}

void CBCGPReportCtrlEx1::SortByColumn(int nColumn, bool bAscending)
{
    m_table.SortByColumn(nColumn, bAscending);
    ShowSortMark();
    AdjustLayout();
}

void CBCGPReportCtrlEx1::RemoveSortColumn()
{
    m_table.RemoveSortColumn();
    ShowSortMark();
    AdjustLayout();
}

void CBCGPReportCtrlEx1::RemoveAll()
{
    m_table.RemoveAll();
    AdjustLayout();
}

void CBCGPReportCtrlEx1::OnColumnHeaderClick(int nColumn)
{
    if (nColumn < 0 || nColumn >= m_table.GetColumnCount())
        return;
    const bool bAscending = !(m_table.GetSortColumn() == nColumn && m_table.IsSortAscending());
    SortByColumn(nColumn, bAscending);
}

void CBCGPReportCtrlEx1::AdjustLayout()
{
    m_pModel->Sync();
    m_pGrid->ForceRefresh();
    PlaceSearchBoxes();
}

int CBCGPReportCtrlEx1::HeaderWidth(int nColumn) const
{
    wxClientDC dc(m_pGrid->GetGridColLabelWindow());
    dc.SetFont(m_pGrid->GetLabelFont());
    return dc.GetTextExtent(m_table.GetColumnTitle(nColumn)).x + kHeaderEdges + kSortMarkRoom;
}

CGenericBCGPEdit* CBCGPReportCtrlEx1::CreateSearchBarEdit(int nColumn, const wxString& strPrompt)
{
    auto* pBox = new CGenericBCGPEdit(m_pSearchBar, nColumn, strPrompt);
    pBox->SetFont(GetFont());
    pBox->SetLeftMargin(kSearchBoxMargin);
    return pBox;
}

void CBCGPReportCtrlEx1::BuildSearchBar()
{
    for (CGenericBCGPEdit* pBox : m_searchBoxes)
        pBox->Destroy();
    m_searchBoxes.clear();
    if (!m_bSearchBar)
        return;
    for (int c = 0; c < m_table.GetColumnCount(); ++c)
    {
        CGenericBCGPEdit* pBox = CreateSearchBarEdit(c, m_strPrompt);
        pBox->GetTextCtrl()->ChangeValue(m_table.GetFilter(c));
        m_searchBoxes.push_back(pBox);
    }
    PlaceSearchBoxes();
}

void CBCGPReportCtrlEx1::PlaceSearchBoxes()
{
    if (m_searchBoxes.empty())
        return;
    // From where the view stands now, never from the moves that led there. The scroll bar's position,
    // not the view start: a scroll the program makes (a cell brought into view) updates the view
    // start only after the window has moved.
    int nUnitX = 0;
    m_pGrid->GetScrollPixelsPerUnit(&nUnitX, nullptr);
    int x = m_pGrid->GetRowLabelSize() - m_pGrid->GetScrollPos(wxHORIZONTAL) * nUnitX;
    for (size_t c = 0; c < m_searchBoxes.size(); ++c)
    {
        const int nWidth = m_pGrid->GetColSize(static_cast<int>(c));
        m_searchBoxes[c]->SetSize(x, 1, std::max(nWidth - 1, 0), kSearchBarHeight - 2);
        x += nWidth;
    }
}

void CBCGPReportCtrlEx1::ShowSortMark()
{
    if (m_table.GetSortColumn() < 0)
        m_pGrid->UnsetSortingColumn();
    else
        m_pGrid->SetSortingColumn(m_table.GetSortColumn(), m_table.IsSortAscending());
}

void CBCGPReportCtrlEx1::OnSearchText(wxCommandEvent& event)
{
    auto* pBox = dynamic_cast<CGenericBCGPEdit*>(event.GetEventObject());
    if (!pBox)
        return;
    m_table.SetFilter(pBox->GetColumn(), pBox->GetValue());
    AdjustLayout();
}
