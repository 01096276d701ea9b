/*
 * Draws tabs in per-page colours and turns a change of selection into one activation. Colour and
 * folder sit in a map keyed by the page window, so they stay with a tab when its index shifts; the
 * art provider reads the colour back through GetTabBkColor at each paint. Selection changes enter
 * through SetSelection, which forwards to SetActiveTab unless m_bSilentSwitch marks a switch made
 * inside AddTab or RemoveTab.
 */
#include "TorvikQuellbrook/controls/CTorvikTabCtrl.h"

#include <wx/aui/tabart.h>
#include <wx/dc.h>

#include "TorvikQuellbrook/controls/PrivateMessages.h"

namespace
{
// Tabs drawn in the colour the tab window keeps for each page.
class CColouredTabArt : public wxAuiGenericTabArt
{
public:
    explicit CColouredTabArt(const CTorvikTabCtrl* pTabs) : m_pTabs(pTabs) {}

    // The copy points at the same tab control, so a cloned provider paints the same colours.
    wxAuiTabArt* Clone() override { return new CColouredTabArt(*this); }

    void DrawTab(wxDC& dc, wxWindow* pWnd, const wxAuiNotebookPage& page, const wxRect& inRect, int nCloseState,
                 wxRect* pOutTabRect, wxRect* pOutButtonRect, int* pExtent) override
    {
        // Has to run first: it fills pOutTabRect, which places everything painted below.
        wxAuiGenericTabArt::DrawTab(dc, pWnd, page, inRect, nCloseState, pOutTabRect, pOutButtonRect, pExtent);
        const int nIndex = m_pTabs->GetPageIndex(page.window);
        if (nIndex == wxNOT_FOUND || !pOutTabRect)
            return;
        // Over the generic drawing: the page's colour, a frame, its picture and its label.
        wxRect rect = *pOutTabRect;
        rect.Deflate(1, 0);
        rect.y += 2;
        rect.height -= 2;
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.SetBrush(wxBrush(m_pTabs->GetTabBkColor(nIndex)));
        dc.DrawRectangle(rect);
        // With a 16-pixel picture the label starts at 6 + 16 + 4 = 26 pixels from the frame;
        // without one, at 6.
        int x = rect.x + 6;
        const wxBitmap bitmap = page.bitmap.GetBitmapFor(pWnd);
        if (bitmap.IsOk())
        {
            dc.DrawBitmap(bitmap, x, rect.y + (rect.height - bitmap.GetHeight()) / 2, true);
            x += bitmap.GetWidth() + 4;
        }
        wxFont font = pWnd->GetFont();
        if (page.active)
            font.MakeBold();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        const wxSize text = dc.GetTextExtent(page.caption);
        dc.DrawText(page.caption, x, rect.y + (rect.height - text.y) / 2);
    }

private:
    const CTorvikTabCtrl* m_pTabs;
};
}

CTorvikTabCtrl::CTorvikTabCtrl(wxWindow* pParent, wxWindowID nId)
    : wxAuiNotebook(pParent, nId, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP | wxCLIP_CHILDREN)
{
    // The notebook takes ownership of the provider and deletes it.
    SetArtProvider(new CColouredTabArt(this));
}

int CTorvikTabCtrl::SetActiveTab(int nIndex)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= GetPageCount())
        return GetSelection();
    // The first activation passes even while busy, because m_iLastActiveTab is still -1. Later
    // ones are held back by m_bBusy and leave m_iLastActiveTab on the tab activated last, which
    // may differ from the one shown.
    if (!(m_iLastActiveTab != -1 && m_bBusy))
    {
        if (m_iLastActiveTab != -1)
            SetTabBkColor(m_iLastActiveTab, m_clrInactiveTab);
        // Coloured after the old tab, so activating the same tab again ends with the active
        // colour.
        SetTabBkColor(nIndex, m_clrActiveTab);
        m_iLastActiveTab = nIndex;
        if (wxWindow* pPage = GetPage(static_cast<size_t>(nIndex)))
            PostPrivateMessage(pPage, WM_DOMAIN_TAB_ACTIVATED, static_cast<wxUIntPtr>(nIndex));
    }
    // Named with its class: the virtual SetSelection would lead straight back here.
    return wxAuiNotebook::SetSelection(static_cast<size_t>(nIndex));
}

int CTorvikTabCtrl::SetSelection(size_t nPage)
{
    if (m_bSilentSwitch)
        return wxAuiNotebook::SetSelection(nPage);
    return SetActiveTab(static_cast<int>(nPage));
}

bool CTorvikTabCtrl::AddTab(wxWindow* pPage, const wxString& strLabel, int nImage)
{
    // The notebook may select a page by itself while adding, such as the first one.
    m_bSilentSwitch = true;
    const bool bAdded = AddPage(pPage, strLabel, false, nImage);
    m_bSilentSwitch = false;
    return bAdded;
}

bool CTorvikTabCtrl::RemoveTab(int nIndex)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= GetPageCount())
        return false;
    // Taken before the removal, since afterwards nIndex names another tab or none.
    const wxWindow* pPage = GetPage(static_cast<size_t>(nIndex));
    m_bSilentSwitch = true;
    const bool bRemoved = RemovePage(static_cast<size_t>(nIndex));
    m_bSilentSwitch = false;
    if (!bRemoved)
        return false;
    // Erased only once the removal succeeded; a leftover entry would pass its colour to a later
    // window at the same address.
    m_tabs.erase(pPage);
    // Later tabs moved one place down; the last activation follows its tab.
    const bool bActiveRemoved = m_iLastActiveTab == nIndex;
    // With tab 3 activated last, removing tab 1 makes it 2, while removing tab 5 leaves it at 3.
    if (m_iLastActiveTab > nIndex)
        --m_iLastActiveTab;
    const int nSelection = GetSelection();
    if (bActiveRemoved && nSelection != wxNOT_FOUND)
    {
        if (m_bBusy)
            m_iLastActiveTab = nSelection; // the busy gate holds: switched to, not activated
        else
        {
            // The old index now belongs to a neighbour or to nothing; cleared, it keeps
            // SetActiveTab from painting that tab as inactive.
            m_iLastActiveTab = -1;
            SetActiveTab(nSelection);
        }
    }
    else if (bActiveRemoved)
        m_iLastActiveTab = -1;
    Layout();
    return true;
}

void CTorvikTabCtrl::SetTabBkColor(int nIndex, const wxColour& colour)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= GetPageCount())
        return;
    // The first use for a page creates its entry, white and without a folder.
    m_tabs[GetPage(static_cast<size_t>(nIndex))].m_colour = colour;
    Refresh();
}

wxColour CTorvikTabCtrl::GetTabBkColor(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= GetPageCount())
        return wxNullColour;
    // A page without an entry reads as white, whereas an index out of range gives wxNullColour.
    const auto it = m_tabs.find(GetPage(static_cast<size_t>(nIndex)));
    return it == m_tabs.end() ? *wxWHITE : it->second.m_colour;
}

void CTorvikTabCtrl::SetTabFolder(int nIndex, const wxString& strFolder)
{
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < GetPageCount())
        m_tabs[GetPage(static_cast<size_t>(nIndex))].m_strFolder = strFolder;
}

wxString CTorvikTabCtrl::GetTabFolder(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= GetPageCount())
        return wxString();
    const auto it = m_tabs.find(GetPage(static_cast<size_t>(nIndex)));
    return it == m_tabs.end() ? wxString() : it->second.m_strFolder;
}

void CTorvikTabCtrl::FocusActiveTab()
{
    // Asks the notebook, because m_iLastActiveTab can lag behind while busy.
    const int nIndex = GetSelection();
    if (nIndex != wxNOT_FOUND)
        if (wxWindow* pPage = GetPage(static_cast<size_t>(nIndex)))
            pPage->SetFocus();
}

wxString CTorvikTabCtrl::GetActiveDomainName() const
{
    const int nIndex = GetSelection();
    if (nIndex == wxNOT_FOUND)
        return wxString();
    return GetPageText(static_cast<size_t>(nIndex)).Strip(wxString::both);
}
