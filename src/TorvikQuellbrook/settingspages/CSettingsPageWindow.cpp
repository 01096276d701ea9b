/*
 * Fits a sizer's content to the width of a scrolling page before letting it scroll. Derived pages
 * register texts and fields; Layout then runs FitToWidth, which wraps the texts first and narrows
 * the fields only by what is still lacking. When that changed anything, the scroll range is
 * computed again. Scrolling sets the sizer down at an offset instead of moving the child windows.
 * All of this applies only after CreatePage and once a sizer is set; otherwise the base class
 * behaviour stands.
 */
#include "TorvikQuellbrook/settingspages/CSettingsPageWindow.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/controls/PageScrolling.h"

bool CSettingsPageWindow::CreatePage(wxWindow* pParent, bool bVertical, wxWindowID nId)
{
    m_bPage = true;
    m_bVertical = bVertical;
    if (!wxScrolledWindow::Create(pParent, nId, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxHSCROLL | (bVertical ? wxVSCROLL : 0)))
        return false;
    SetBackgroundColour(*wxWHITE);
    KeepScrollBarsShown(*this);
    RefitWhenBarsComeOrGo(*this, [this] { Layout(); });
    SetScrollRate(10, bVertical ? 10 : 0);
    // A rate of 0 already stops vertical scrolling; this also keeps the bar from showing.
    if (!bVertical)
        ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_NEVER);
    return true;
}

wxSize CSettingsPageWindow::GetBestVirtualSize() const
{
    wxSize size = wxScrolledWindow::GetBestVirtualSize();
    if (m_bPage && GetSizer())
    {
        const wxSize client = GetClientSize();
        const wxSize needed = GetSizer()->GetMinSize();
        // A client width of 600 with 720 needed gives 720 and a scroll bar; with 500 needed it
        // stays 600.
        size.x = std::max(client.x, needed.x);
        size.y = m_bVertical ? std::max(client.y, needed.y) : client.y;
    }
    return size;
}

void CSettingsPageWindow::WrapToPage(wxStaticText* pText, int nMargin, int nLeast)
{
    // The label is kept because Wrap writes line breaks into it; the width of -1 makes the next
    // layout wrap again.
    m_wrapped.push_back(Wrapped{pText, pText->GetLabel(), nMargin, nLeast, false});
    m_nWrappedWidth = -1;
}

void CSettingsPageWindow::WrapWhenNarrow(wxStaticText* pText, int nWidth)
{
    // Here m_nLeast holds the fixed wrapping width and the margin is unused.
    m_wrapped.push_back(Wrapped{pText, pText->GetLabel(), 0, nWidth, true});
    m_nWrappedWidth = -1;
}

void CSettingsPageWindow::RewrapToPage()
{
    m_nWrappedWidth = -1;
    Layout();
}

void CSettingsPageWindow::ShrinkToPage(wxWindow* pField, int nLeast)
{
    m_shrunk.push_back(Shrunk{pField, pField->GetEffectiveMinSize(), nLeast});
}

bool CSettingsPageWindow::Layout()
{
    if (m_bPage && GetSizer() && !m_bFitting)
    {
        // Best sizes settle only once GTK has shown the controls: fitted at every layout.
        m_bFitting = true;
        if (FitToWidth())
            FitInside();
        m_bFitting = false;
    }
    return wxScrolledWindow::Layout();
}

bool CSettingsPageWindow::FitToWidth()
{
    const int nWidth = GetClientSize().x;
    if (nWidth <= 0)
        return false;
    bool bChanged = false;
    if (nWidth != m_nWrappedWidth)
    {
        m_nWrappedWidth = nWidth;
        for (const Wrapped& wrapped : m_wrapped)
        {
            // Goes back to the unbroken text, or breaks made for an earlier width would remain.
            wrapped.m_pText->SetLabel(wrapped.m_strText);
            if (!wrapped.m_bWhenNarrow)
                wrapped.m_pText->Wrap(std::max(wrapped.m_nLeast, nWidth - wrapped.m_nMargin));
        }
        // Measured with these texts whole, so either all of them are wrapped or none.
        if (GetSizer()->CalcMin().x > nWidth)
            for (const Wrapped& wrapped : m_wrapped)
                if (wrapped.m_bWhenNarrow)
                    wrapped.m_pText->Wrap(wrapped.m_nLeast);
        bChanged = true;
    }
    std::vector<wxSize> before;
    // Fields return to their made size before measuring, so a widened page gives them their width
    // back.
    for (const Shrunk& shrunk : m_shrunk)
    {
        before.push_back(shrunk.m_pField->GetMinSize());
        shrunk.m_pField->SetMinSize(shrunk.m_made);
    }
    // Short by 80, a field made 300 wide with a least of 150 goes to 220; short by 200, it stops
    // at 150. One made only 120 wide stays at 120.
    if (const int nShort = GetSizer()->CalcMin().x - nWidth; nShort > 0)
        for (const Shrunk& shrunk : m_shrunk)
            shrunk.m_pField->SetMinSize(
                wxSize(std::max(std::min(shrunk.m_nLeast, shrunk.m_made.x), shrunk.m_made.x - nShort), shrunk.m_made.y));
    // Compared with the sizes before the reset, so ending at the same width counts as no change.
    for (size_t i = 0; i < m_shrunk.size(); ++i)
        bChanged |= m_shrunk[i].m_pField->GetMinSize() != before[i];
    // Wide enough again, the content goes back to its start before the bar goes.
    if (GetSizer()->CalcMin().x <= nWidth && GetViewStart().x != 0)
    {
        // -1 leaves the vertical position alone.
        Scroll(0, -1);
        bChanged = true;
    }
    return bChanged;
}

void CSettingsPageWindow::ScrollWindow(int dx, int dy, const wxRect* pRect)
{
    if (!m_bPage || !GetSizer())
    {
        wxScrolledWindow::ScrollWindow(dx, dy, pRect);
        return;
    }
    // Laid out at once where the bars now stand: GTK's scroll helper takes the new position as its
    // own only once this returns, but the bars hold it already, and a control the page scrolled to
    // is then where it is shown.
    int nPpuX = 0, nPpuY = 0;
    GetScrollPixelsPerUnit(&nPpuX, &nPpuY);
    // Bar positions are in scroll units: position 4 at 10 pixels a unit puts the content at -40.
    GetSizer()->SetDimension(wxPoint(-GetScrollPos(wxHORIZONTAL) * nPpuX, -GetScrollPos(wxVERTICAL) * nPpuY),
                             GetVirtualSize());
    Refresh();
}
