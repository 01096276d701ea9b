/*
 * Paints a label into a bitmap and checks colours and text position pixel by pixel, without
 * reading the screen. NewLabel makes a 300 by 80 label, Painted renders it to an image, and Extent
 * and At then look for the text colour or read one pixel. Tests set a white ground and red text so
 * that the two are easy to tell apart.
 */
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "TorvikQuellbrook/controls/CLabel.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
class CLabelTest : public ShellWindowTest
{
protected:
    // The frame and panel are made on the first call and reused by later ones. Each label is
    // placed at the same spot, so a test that makes several destroys one before the next.
    CLabel* NewLabel(const wxString& strText, long nStyle = 0)
    {
        if (!m_pFrame)
        {
            m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "label"));
            m_pFrame->SetClientSize(400, 200);
            m_pParent = new wxPanel(m_pFrame);
            m_pFrame->Show();
        }
        auto* pLabel = new CLabel(m_pParent, wxID_ANY, strText, wxPoint(0, 0), wxSize(300, 80), nStyle);
        pLabel->SetFont(wxFontInfo(wxSize(0, 14)).Family(wxFONTFAMILY_SWISS));
        EXPECT_TRUE(PumpUntilSettled());
        return pLabel;
    }
    /// The label as it paints itself.
    static wxImage Painted(CLabel& label)
    {
        const wxSize size = label.GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner scope ends the memory DC, which releases the bitmap before it is
            // converted.
            wxMemoryDC dc(bitmap);
            label.Paint(dc);
        }
        return bitmap.ConvertToImage();
    }
    /// The rows and columns holding pixels of the colour.
    static wxRect Extent(const wxImage& image, const wxColour& colour)
    {
        // The bounds start inverted, so the first match sets all four. With no match nRight stays
        // -1 and an empty rectangle is returned.
        int nLeft = image.GetWidth(), nTop = image.GetHeight(), nRight = -1, nBottom = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                    image.GetBlue(x, y) == colour.Blue())
                {
                    nLeft = std::min(nLeft, x);
                    nTop = std::min(nTop, y);
                    nRight = std::max(nRight, x);
                    nBottom = std::max(nBottom, y);
                }
        return nRight < 0 ? wxRect() : wxRect(wxPoint(nLeft, nTop), wxPoint(nRight, nBottom));
    }
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    wxFrame* m_pFrame = nullptr;
    wxPanel* m_pParent = nullptr;
};

TEST_F(CLabelTest, ItPaintsOnTheFaceColourUntilGivenOneAndKeepsItWhenTheSystemColoursChange)
{
    CLabel* pLabel = NewLabel("Report may be Inaccurate");
    // Pixel (299, 79) is the bottom right corner of the 300 by 80 label, away from text drawn at
    // the top left, so it shows the ground colour.
    EXPECT_EQ(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE), At(Painted(*pLabel), 299, 79));

    const wxColour red(255, 0, 0);
    CLabel& chained = pLabel->SetBkColor(*wxWHITE).SetTextColor(red);
    EXPECT_EQ(pLabel, &chained);
    wxImage image = Painted(*pLabel);
    EXPECT_EQ(*wxWHITE, At(image, 299, 79));
    EXPECT_FALSE(Extent(image, red).IsEmpty());

    // Handed straight to the label, so the colour change is simulated without touching the
    // desktop's settings.
    wxSysColourChangedEvent changed;
    pLabel->ProcessWindowEvent(changed);
    EXPECT_EQ(*wxWHITE, At(Painted(*pLabel), 299, 79));

    // A new text is painted in the same colours.
    pLabel->SetLabel("WWWW");
    image = Painted(*pLabel);
    EXPECT_EQ(*wxWHITE, At(image, 299, 79));
    EXPECT_FALSE(Extent(image, red).IsEmpty());
}

TEST_F(CLabelTest, AlignmentFollowsTheStyleAndCentreImageCentresOneLineOnly)
{
    const wxColour red(255, 0, 0);
    struct Case
    {
        // One row gives the style, the centre-image flag and the text, then the expected place as
        // "horizontal vertical". The flag alone centres one line both ways; with two lines the
        // text stays at the top but is still centred across.
        long m_nStyle;
        bool m_bCentreImage;
        const char* m_szText;
        const char* m_szWhere;
    } cases[] = {
        {0, false, "WW", "left top"},
        {wxALIGN_RIGHT, false, "WW", "right top"},
        {wxALIGN_CENTRE_HORIZONTAL, false, "WW", "centre top"},
        {0, true, "WW", "centre middle"},
        {0, true, "WW\r\nWW", "centre top"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szWhere);
        CLabel* pLabel = NewLabel(c.m_szText, c.m_nStyle);
        pLabel->m_bCentreImage = c.m_bCentreImage;
        pLabel->SetBkColor(*wxWHITE).SetTextColor(red);
        const wxRect text = Extent(Painted(*pLabel), red);
        ASSERT_FALSE(text.IsEmpty());
        const int nCentreX = text.x + text.width / 2, nCentreY = text.y + text.height / 2;
        const wxString strWhere = c.m_szWhere;
        // The label's columns run from 0 to 299 and its rows from 0 to 79. Left and right
        // therefore mean within 10 pixels of that side, and the centre is (150, 40), give or take
        // 3 for the shape of the glyphs.
        if (strWhere.StartsWith("left"))
            EXPECT_LT(text.x, 10);
        else if (strWhere.StartsWith("right"))
            EXPECT_GT(text.GetRight(), 289);
        else
            EXPECT_NEAR(150, nCentreX, 3);
        if (strWhere.EndsWith("top"))
            EXPECT_LT(text.y, 12);
        else
            EXPECT_NEAR(40, nCentreY, 3);
        pLabel->Destroy();
    }
}
}
