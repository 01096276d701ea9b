#pragma once
#include <vector>

#include <wx/panel.h>

#include "TorvikQuellbrook/frame/DomainPageTable.h"

/// The right half of a domain view: owns the content pages of the tab's domain, shows one at a time
/// under a caption band with the picture and caption of its row, and refreshes a page each time it is
/// shown. A page is made the first time it is shown, so that a tab costs only the page it shows.
/// A new view starts on the dashboard.
class CDomainRightPage : public wxPanel
{
public:
    CDomainRightPage(wxWindow* pParent, const DomainOfTab& domain,
                     const std::vector<DomainPageRow>& table = DomainPageTable());
    CDomainRightPage(const CDomainRightPage&) = delete;
    CDomainRightPage& operator=(const CDomainRightPage&) = delete;

    /// Hides every page, prepares and shows the page of the index, focuses its control, and keeps
    /// the index as the current page (also when no page belongs to it).
    void ShowPage(int nIndex);
    /// Hands the domain to the dashboard while it is the page shown.
    void SetPageDomain(const wxString& strDomain);
    /// Passes the wheel to the page shown when it is one of the settings pages that scroll.
    void ForwardMouseWheel(wxMouseEvent& event);

    int GetCurrentPage() const { return m_nCurrentPage; }
    wxString GetCaption() const { return m_strCaption; }
    /// The page of an index once it has been shown; null before, and when the table has none.
    CHostedPage* GetPage(int nIndex) const;
    const DomainOfTab& GetDomain() const { return m_domain; }

    /// Paints the band, caption, frames and page picture as the window shows them.
    void Paint(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    DomainOfTab m_domain;
    struct Slot
    {
        DomainPageRow m_row;
        bool m_bMade = false;
        CHostedPage* m_pPage = nullptr; ///< null until made, or when its line makes none
    };
    /// The slot of a page's index; null when the table has none.
    Slot* SlotOf(int nIndex);
    const Slot* SlotOf(int nIndex) const { return const_cast<CDomainRightPage*>(this)->SlotOf(nIndex); }
    /// The page of the slot, made hidden below the band when it is first asked for.
    CHostedPage* MakePage(Slot& slot);
    /// Gives the page the area below the band.
    void PlacePage(CHostedPage* pPage);

    std::vector<Slot> m_pages;
    wxString m_strCaption;
    int m_nCurrentPage = -1;
};
