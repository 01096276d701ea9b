/*
 * Shows three inactivity counts as bars and lets the user choose the units they cover. The panel
 * counts nothing itself: Refresh, or a unit choice confirmed with OK, calls the owner's
 * m_onRefresh, and the owner reads GetUnits and later hands the numbers to ShowCounts. The unit
 * choice is kept here between visits to the picker, which needs the domain set beforehand.
 */
#include "TorvikQuellbrook/reportpages/CGraph2DBar.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/reportpages/CBarChart.h"
#include "TorvikQuellbrook/controls/ReadOnlyLook.h"

namespace
{
constexpr int kUnitsLeft = 176;
/// Narrower than this beside the title, the unit box goes under it.
constexpr int kLeastUnitsWidth = 100;
constexpr int kUnitsLineHeight = 28;
}

CGraph2DBar::CGraph2DBar(wxWindow* pParent, const wxString& strTitle, bool bUsersIcon)
    : CChartPanel(pParent, IDC_GRAPH_REFRESH, strTitle, bUsersIcon ? wxART_INFORMATION : wxART_HARDDISK)
{
    m_pUnits = new wxTextCtrl(this, IDC_GRAPH_UNITS, m_units.m_strText, wxDefaultPosition, wxDefaultSize,
                              wxTE_READONLY);
    LookReadOnly(*m_pUnits);
    m_pUnits->SetToolTip(m_units.m_strText);
    m_pSelectOUs = new wxButton(this, IDC_GRAPH_SELECT_OUS, "Select OUs", wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT);
    m_pSelectOUs->SetToolTip("Select OUs");
    // Three series over one unnamed category give a single group of three bars; ShowCounts has to
    // pass its values in the same shape.
    GetChart()->SetSeries({INACTIVE_CHART_SERIES[0], INACTIVE_CHART_SERIES[1], INACTIVE_CHART_SERIES[2]});
    GetChart()->SetCategories({wxString()});
    Bind(wxEVT_BUTTON, &CGraph2DBar::OnRefresh, this, IDC_GRAPH_REFRESH);
    Bind(wxEVT_BUTTON, &CGraph2DBar::OnSelectOUs, this, IDC_GRAPH_SELECT_OUS);
    Bind(wxEVT_SIZE, &CGraph2DBar::OnSize, this);
}

void CGraph2DBar::ShowCounts(int n30, int n60, int n90)
{
    // One inner list for each series, with one value for the one category: 5, 9 and 14 become
    // {{5}, {9}, {14}}.
    GetChart()->SetValues({{n30}, {n60}, {n90}});
}

void CGraph2DBar::EnableButtons(bool bEnable)
{
    GetRefreshButton()->Enable(bEnable);
    m_pSelectOUs->Enable(bEnable);
}

void CGraph2DBar::OnRefresh(wxCommandEvent&)
{
    // Calling an empty std::function throws, so without an owner's callback the click does
    // nothing.
    if (m_onRefresh)
        m_onRefresh(*this);
}

// Virtual, so a derived class can supply the picker's result without showing it.
int CGraph2DBar::RunUnitPicker(CEnumOUs& picker) { return picker.ShowModal(); }

void CGraph2DBar::OnSelectOUs(wxCommandEvent& event)
{
    CEnumOUs picker(this);
    picker.SetDomain(m_domain.m_strFolder, m_domain.m_strName);
    picker.SeedFrom(m_units);
    const bool bChosen = RunUnitPicker(picker) == wxID_OK;
    // Cancel leaves the panel's choice untouched and asks for no recount.
    if (bChosen)
        picker.ApplyTo(m_units);
    // The edit shows the whole list as its tooltip, however narrow it is.
    m_pUnits->ChangeValue(m_units.m_strText);
    m_pUnits->SetToolTip(m_units.m_strText);
    if (bChosen)
        OnRefresh(event);
}

void CGraph2DBar::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    const int nButtonWidth = std::max(79, m_pSelectOUs->GetBestSize().x);
    // With a button 79 wide, a client width of 400 leaves 120 for the units, which fits beside the
    // title; 379 leaves 99, so they move under it.
    const int nUnitsWidth = client.x - kUnitsLeft - 25 - nButtonWidth;
    if (nUnitsWidth >= kLeastUnitsWidth)
    {
        PlaceShared(client, 19);
        m_pSelectOUs->SetSize(client.x - 21 - nButtonWidth, 6, nButtonWidth, 24);
        m_pUnits->SetSize(kUnitsLeft, 7, nUnitsWidth, 22);
    }
    else
    {
        // Too narrow beside the title: the units and their button get a line of their own under it.
        PlaceShared(client, 19, kUnitsLineHeight);
        m_pSelectOUs->SetSize(client.x - 5 - nButtonWidth, 36, nButtonWidth, 24);
        // The box ends 4 pixels before the button, and is at least 20 wide however narrow the
        // panel gets.
        m_pUnits->SetSize(5, 37, std::max(20, client.x - 5 - 9 - nButtonWidth), 22);
    }
    event.Skip();
}
