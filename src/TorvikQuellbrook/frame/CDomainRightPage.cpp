#include "TorvikQuellbrook/frame/CDomainRightPage.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>

#include "TorvikQuellbrook/controls/CaptionBand.h"
#include "TorvikQuellbrook/controls/WindowThread.h"

CDomainRightPage::CDomainRightPage(wxWindow* pParent, const DomainOfTab& domain,
                                   const std::vector<DomainPageRow>& table)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      m_domain(domain)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    for (const DomainPageRow& row : table)
        m_pages.push_back(Slot{row});
    Bind(wxEVT_PAINT, &CDomainRightPage::OnPaint, this);
    Bind(wxEVT_SIZE, &CDomainRightPage::OnSize, this);
    ShowPage(PAGE_DASHBOARD);
}

CDomainRightPage::Slot* CDomainRightPage::SlotOf(int nIndex)
{
    const auto it =
        std::find_if(m_pages.begin(), m_pages.end(), [nIndex](const Slot& s) { return s.m_row.m_nPage == nIndex; });
    return it == m_pages.end() ? nullptr : &*it;
}

CHostedPage* CDomainRightPage::GetPage(int nIndex) const
{
    const Slot* pSlot = SlotOf(nIndex);
    return pSlot ? pSlot->m_pPage : nullptr;
}

CHostedPage* CDomainRightPage::MakePage(Slot& slot)
{
    if (!slot.m_bMade)
    {
        slot.m_bMade = true;
        slot.m_pPage = slot.m_row.m_create(this, m_domain, slot.m_row.m_report);
        if (slot.m_pPage)
        {
            slot.m_pPage->GetPageWindow()->Hide();
            PlacePage(slot.m_pPage);
        }
    }
    return slot.m_pPage;
}

void CDomainRightPage::PlacePage(CHostedPage* pPage)
{
    const wxSize size = GetClientSize();
    pPage->GetPageWindow()->SetSize(0, CAPTION_BAND_HEIGHT, size.x, std::max(0, size.y - CAPTION_BAND_HEIGHT));
}

void CDomainRightPage::ShowPage(int nIndex)
{
    if (!CheckWindowThread("CDomainRightPage::ShowPage"))
        return;
    for (const Slot& slot : m_pages)
        if (slot.m_pPage)
            slot.m_pPage->GetPageWindow()->Hide();
    Slot* pSlot = SlotOf(nIndex);
    if (CHostedPage* pPage = pSlot ? MakePage(*pSlot) : nullptr)
    {
        wxWindow* pWindow = pPage->GetPageWindow();
        pPage->PrepareToShow();
        m_strCaption = pSlot->m_row.m_szCaption;
        pWindow->Show();
        // A page of a tab nobody sees (its bind answered after the tab was left) leaves the keys
        // where they are: given to it, they would switch the tabs back to it.
        if (IsShownOnScreen())
        {
            wxWindow* pFocus = pPage->GetFocusControl();
            (pFocus ? pFocus : pWindow)->SetFocus();
        }
    }
    else if (nIndex >= PAGE_DASHBOARD && nIndex <= PAGE_DOMAIN_CONFIGURATION)
        m_strCaption.clear(); // a page still to come: an empty page under an empty band
    m_nCurrentPage = nIndex;
    Refresh();
}

void CDomainRightPage::SetPageDomain(const wxString& strDomain)
{
    if (!CheckWindowThread("CDomainRightPage::SetPageDomain") || m_nCurrentPage != PAGE_DASHBOARD)
        return;
    if (CHostedPage* pDashboard = GetPage(PAGE_DASHBOARD))
        pDashboard->SetDomain(strDomain);
}

void CDomainRightPage::ForwardMouseWheel(wxMouseEvent& event)
{
    if (m_nCurrentPage < PAGE_ALERT_CONFIGURATION || m_nCurrentPage > PAGE_SCHEDULE_REPORTS)
        return;
    if (CHostedPage* pPage = GetPage(m_nCurrentPage))
        pPage->ForwardMouseWheel(event);
}

void CDomainRightPage::Paint(wxDC& dc)
{
    const wxSize size = GetClientSize();
    PaintCaptionBand(dc, size, true);
    // The caption starts at the rectangle's top, word-wrapped; the settings pages' sits higher.
    const int nTop = m_nCurrentPage >= PAGE_ALERT_CONFIGURATION && m_nCurrentPage <= PAGE_DOMAIN_CONFIGURATION ? 4 : 6;
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 15)).Family(wxFONTFAMILY_SWISS).FaceName("Verdana").Bold()));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(m_strCaption, wxRect(25, nTop, std::max(0, size.x - 2 - 25), 138 - nTop), wxALIGN_LEFT | wxALIGN_TOP);
    const Slot* pSlot = SlotOf(m_nCurrentPage);
    if (!pSlot || !pSlot->m_pPage || pSlot->m_row.m_picture.empty())
        return;
    const wxBitmap bitmap = wxArtProvider::GetBitmap(pSlot->m_row.m_picture, wxART_OTHER, pSlot->m_row.m_pictureSize);
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 5, 4, true);
}

void CDomainRightPage::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Paint(dc);
}

void CDomainRightPage::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Shown or hidden, every page made keeps the size of the area below the band.
    for (const Slot& slot : m_pages)
        if (slot.m_pPage)
            PlacePage(slot.m_pPage);
    Refresh();
}
