#include "TorvikQuellbrook/frame/CDomainRightPage.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>

#include "TorvikQuellbrook/controls/CaptionBand.h"
#include "TorvikQuellbrook/controls/WindowThread.h"

namespace
{
// The picture of each page in the band, as the art provider has it, and its size.
struct PagePicture
{
    wxArtID m_id;
    wxSize m_size;
};
PagePicture PictureOf(int nIndex)
{
    switch (nIndex)
    {
    case PAGE_DASHBOARD:
        return {wxART_REPORT_VIEW, wxSize(18, 18)};
    case PAGE_INACTIVE_ACCOUNTS:
    case PAGE_NEVER_LOGGED_ON:
    case PAGE_REAL_LAST_LOGON:
    case PAGE_SOFTWARE_ACTIVITY:
    case PAGE_ENABLED_DISABLED_USERS:
        return {wxART_FIND, wxSize(17, 16)};
    case PAGE_ALERT_CONFIGURATION:
        return {wxART_WARNING, wxSize(17, 14)};
    case PAGE_EMAIL_CONFIGURATION:
        return {wxART_GO_FORWARD, wxSize(18, 17)};
    case PAGE_SCHEDULE_REPORTS:
        return {wxART_TIP, wxSize(16, 16)};
    case PAGE_DOMAIN_CONFIGURATION:
        return {wxART_HARDDISK, wxSize(15, 14)};
    }
    return {wxString(), wxDefaultSize};
}
}

CDomainRightPage::CDomainRightPage(wxWindow* pParent, const DomainOfTab& domain,
                                   const std::vector<HostedPageEntry>& table)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      m_domain(domain)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    for (const HostedPageEntry& entry : table)
        m_pages.push_back(Slot{entry.m_nIndex, entry.m_szCaption, entry.m_create});
    Bind(wxEVT_PAINT, &CDomainRightPage::OnPaint, this);
    Bind(wxEVT_SIZE, &CDomainRightPage::OnSize, this);
    ShowPage(PAGE_DASHBOARD);
}

CHostedPage* CDomainRightPage::GetPage(int nIndex) const
{
    for (const Slot& slot : m_pages)
        if (slot.m_nIndex == nIndex)
            return slot.m_pPage;
    return nullptr;
}

CHostedPage* CDomainRightPage::MakePage(Slot& slot)
{
    if (!slot.m_bMade)
    {
        slot.m_bMade = true;
        slot.m_pPage = slot.m_create(this, m_domain);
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
    const auto it = std::find_if(m_pages.begin(), m_pages.end(), [nIndex](const Slot& s) { return s.m_nIndex == nIndex; });
    if (CHostedPage* pPage = it != m_pages.end() ? MakePage(*it) : nullptr)
    {
        wxWindow* pWindow = pPage->GetPageWindow();
        pPage->PrepareToShow();
        m_strCaption = it->m_strCaption;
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
    if (!GetPage(m_nCurrentPage))
        return;
    const PagePicture picture = PictureOf(m_nCurrentPage);
    const wxBitmap bitmap = wxArtProvider::GetBitmap(picture.m_id, wxART_OTHER, picture.m_size);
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
