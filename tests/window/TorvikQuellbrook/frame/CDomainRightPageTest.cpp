/*
 * Drives the page host of a domain tab with fake pages instead of real ones. The fixture gives the
 * host a small table whose maker creates a CFakePage; each fake adds itself to a shared static
 * list and records the host's calls, and the tests read both the host and that list. They cover
 * when a page is made, prepared, shown and hidden, where it lies, what is passed on to it, and how
 * the band above it is painted.
 */
#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "ShellWindowFixture.h"

namespace
{
// A page that records what the host asks of it.
class CFakePage : public wxPanel, public CHostedPage
{
public:
    CFakePage(wxWindow* pHost, const DomainOfTab& domain) : wxPanel(pHost), m_domain(domain)
    {
        m_pButton = new wxButton(this, wxID_ANY, "Generate");
        s_pages.push_back(this);
    }
    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override
    {
        ++m_nPrepared;
        // Overwritten at each call, so it speaks for the last one: after two ShowPage(1) calls it
        // shows that a page already visible is hidden again before it is prepared.
        m_bHiddenWhenPrepared = !IsShown();
    }
    wxWindow* GetFocusControl() override { return m_pButton; }
    void SetDomain(const wxString& strDomain) override { m_domains.push_back(strDomain); }
    void ForwardMouseWheel(wxMouseEvent&) override { ++m_nWheels; }

    DomainOfTab m_domain;
    wxButton* m_pButton;
    int m_nPrepared = 0;
    bool m_bHiddenWhenPrepared = false;
    std::vector<wxString> m_domains;
    int m_nWheels = 0;
    // In order of making, and without ownership: wxWidgets destroys each page with its parent
    // window.
    static std::vector<CFakePage*> s_pages;
};
std::vector<CFakePage*> CFakePage::s_pages;

CHostedPage* MakeFake(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts&)
{
    return new CFakePage(pHost, domain);
}

class CDomainRightPageTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be looked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The list is static and would otherwise still hold the pages of an earlier test.
        CFakePage::s_pages.clear();
        // Page numbers need not follow one another: the gap at 3 lets a test show a page that has
        // no row.
        m_table = {{0, "Dashboard", &MakeFake, wxART_REPORT_VIEW, wxSize(18, 18)},
                   {1, "Inactive Accounts", &MakeFake},
                   {7, "Email Configuration", &MakeFake}};
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "host"));
        m_pHost = new CDomainRightPage(m_pFrame, DomainOfTab{"ALPHA", "/info/ALPHA"}, m_table);
        m_pFrame->SetClientSize(700, 500);
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(m_pFrame));
    }
    CFakePage* Page(int nIndex) const { return dynamic_cast<CFakePage*>(m_pHost->GetPage(nIndex)); }

    std::vector<DomainPageRow> m_table;
    wxFrame* m_pFrame = nullptr;
    CDomainRightPage* m_pHost = nullptr;
};

TEST_F(CDomainRightPageTest, EachPageIsMadeForTheTabsDomainWhenFirstShownAndRefreshedEachTimeItIsShown)
{
    // A new host shows the dashboard, the only page it has made.
    ASSERT_EQ(1u, CFakePage::s_pages.size());
    EXPECT_EQ(CFakePage::s_pages[0], Page(0));
    EXPECT_EQ(nullptr, m_pHost->GetPage(1));
    EXPECT_EQ(nullptr, m_pHost->GetPage(7));
    EXPECT_EQ(0, m_pHost->GetCurrentPage());
    EXPECT_EQ("Dashboard", m_pHost->GetCaption());
    EXPECT_TRUE(Page(0)->IsShown());

    m_pHost->ShowPage(1);
    m_pHost->ShowPage(1);
    // Made once, hidden until it was prepared, below the band.
    ASSERT_EQ(2u, CFakePage::s_pages.size());
    EXPECT_EQ(CFakePage::s_pages[1], Page(1));
    // The band takes 24 of the 500 pixels of height, which leaves 476.
    EXPECT_EQ(wxRect(0, 24, 700, 476), Page(1)->GetRect());
    EXPECT_EQ(2, Page(1)->m_nPrepared);
    EXPECT_TRUE(Page(1)->m_bHiddenWhenPrepared);
    EXPECT_TRUE(Page(1)->IsShown());
    EXPECT_FALSE(Page(0)->IsShown());
    EXPECT_EQ("Inactive Accounts", m_pHost->GetCaption());
    EXPECT_EQ(Page(1)->m_pButton, wxWindow::FindFocus());

    // A page still to come shows nothing; an index outside the table keeps the caption.
    m_pHost->ShowPage(3);
    EXPECT_EQ(3, m_pHost->GetCurrentPage());
    EXPECT_EQ("", m_pHost->GetCaption());
    for (CFakePage* pPage : CFakePage::s_pages)
        EXPECT_FALSE(pPage->IsShown());
    EXPECT_EQ(2u, CFakePage::s_pages.size());
    m_pHost->ShowPage(7);
    m_pHost->ShowPage(42);
    EXPECT_EQ(42, m_pHost->GetCurrentPage());
    EXPECT_EQ("Email Configuration", m_pHost->GetCaption());
    EXPECT_FALSE(Page(7)->IsShown());
    ASSERT_EQ(3u, CFakePage::s_pages.size());
    for (CFakePage* pPage : CFakePage::s_pages)
    {
        EXPECT_EQ("ALPHA", pPage->m_domain.m_strName);
        EXPECT_EQ("/info/ALPHA", pPage->m_domain.m_strFolder);
    }
}

TEST_F(CDomainRightPageTest, ALineThatMakesNoPageShowsAnEmptyPageAndIsNotAskedAgain)
{
    // Static, so that the lambda can count without a capture; set to 0 below because the value
    // outlives one run of the test.
    static int s_nAsked = 0;
    s_nAsked = 0;
    m_table = {{0, "Dashboard", &MakeFake}, {2, "Never Logged On Accounts", [](wxWindow*, const DomainOfTab&, const ReportPageFacts&) {
                                                ++s_nAsked;
                                                return static_cast<CHostedPage*>(nullptr);
                                            }}};
    auto* pHost = new CDomainRightPage(m_pFrame, DomainOfTab{"ALPHA", "/info/ALPHA"}, m_table);
    pHost->ShowPage(2);
    pHost->ShowPage(2);
    // The null answer is remembered, so the second ShowPage(2) does not call the maker again.
    EXPECT_EQ(1, s_nAsked);
    EXPECT_EQ(2, pHost->GetCurrentPage());
    EXPECT_EQ("", pHost->GetCaption());
    EXPECT_EQ(nullptr, pHost->GetPage(2));
    EXPECT_FALSE(pHost->GetPage(0)->GetPageWindow()->IsShown());
}

TEST_F(CDomainRightPageTest, TheDomainReachesOnlyTheDashboardShownAndTheWheelOnlyTheScrollingPages)
{
    m_pHost->SetPageDomain("ALPHA     ");
    m_pHost->ShowPage(1);
    m_pHost->SetPageDomain("BETA");
    // The trailing spaces arrive unchanged, and BETA is missing because page 1 was showing when it
    // was set.
    EXPECT_EQ(std::vector<wxString>{"ALPHA     "}, Page(0)->m_domains);
    EXPECT_TRUE(Page(1)->m_domains.empty());

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    m_pHost->ForwardMouseWheel(wheel);
    m_pHost->ShowPage(7);
    m_pHost->ForwardMouseWheel(wheel);
    EXPECT_EQ(0, Page(1)->m_nWheels);
    EXPECT_EQ(1, Page(7)->m_nWheels);
}

TEST_F(CDomainRightPageTest, ResizingMovesEveryPageBelowTheBandShownOrHidden)
{
    m_pHost->ShowPage(1);
    m_pFrame->SetClientSize(640, 420);
    // The new size arrives through events, hence the pump; 420 less the band's 24 gives 396.
    EXPECT_TRUE(PumpUntil([] {
        return std::all_of(CFakePage::s_pages.begin(), CFakePage::s_pages.end(),
                           [](CFakePage* pPage) { return pPage->GetRect() == wxRect(0, 24, 640, 396); });
    }));
    // all_of is also true of an empty list, so the number of pages is checked as well.
    ASSERT_EQ(2u, CFakePage::s_pages.size());
    for (CFakePage* pPage : CFakePage::s_pages)
        EXPECT_EQ(wxRect(0, 24, 640, 396), pPage->GetRect());
    // A page made after the resize takes the area as it is now.
    m_pHost->ShowPage(7);
    EXPECT_EQ(wxRect(0, 24, 640, 396), Page(7)->GetRect());
}

TEST_F(CDomainRightPageTest, TheBandIsAWhiteToGreyBlueGradientWithTheCaptionInBlack)
{
    const wxSize size = m_pHost->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The device context must be gone before the bitmap is read, as it holds the bitmap
        // selected.
        wxMemoryDC dc(bitmap);
        m_pHost->Paint(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    auto rgb = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    // Near white at the top, near RGB(151, 149, 178) at the band's foot; white below it.
    const wxColour top = rgb(400, 1), foot = rgb(400, 22), page = rgb(400, 100);
    // Column 400 lies to the right of the caption, and rows 1 and 22 lie near the two ends of the
    // band's 24.
    EXPECT_GT(top.Red(), 240);
    EXPECT_NEAR(151, foot.Red(), 12);
    EXPECT_NEAR(149, foot.Green(), 12);
    EXPECT_NEAR(178, foot.Blue(), 12);
    EXPECT_EQ(*wxWHITE, page);
    // The caption "Dashboard" is drawn in black from x 25 on; the page picture sits at (5, 4).
    int nBlack = 0;
    for (int y = 6; y < 22; ++y)
        for (int x = 25; x < 140; ++x)
            nBlack += rgb(x, y) == *wxBLACK;
    EXPECT_GT(nBlack, 20);
    bool bPicture = false;
    // The 18 by 18 picture covers x 5 to 22 and y 4 to 21. The gradient's red runs from above 240
    // down to about 151, so a value under 100 must come from the picture.
    for (int y = 4; y < 22; ++y)
        for (int x = 5; x < 23; ++x)
            bPicture |= rgb(x, y).Red() < 100;
    EXPECT_TRUE(bPicture);
}
}
