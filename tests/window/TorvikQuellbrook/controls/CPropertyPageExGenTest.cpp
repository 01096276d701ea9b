/*
 * Checks the header of a wizard page in two ways: the title and subtitle windows made by
 * CreateHeaderLabels, and the band and picture painted by DrawHeader. The fixture puts one page in
 * a sheet 400 pixels wide. Painted draws the header over red, so a pixel that is still red was not
 * touched by it.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/wizard.h>

#include "TorvikQuellbrook/controls/CPropertyPageExGen.h"
#include "ControlWindowFixture.h"

namespace
{
/// A wizard sheet 400 pixels wide with one page of the base class.
class PropertyPageExGenTest : public ControlWindowTest
{
protected:
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pSheet = Track(new wxWizard(m_pFrame, wxID_ANY, "Schedule"));
        m_pSheet->SetClientSize(400, 300);
        m_pPage = new CPropertyPageExGen(m_pSheet);
        m_pPage->SetSize(400, 300);
    }

    /// The header as painted over a red page.
    wxImage Painted() const
    {
        wxBitmap bitmap(400, 120);
        {
            // The DC must be gone before the bitmap is converted, hence the inner scope.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            m_pPage->DrawHeader(dc);
        }
        return bitmap.ConvertToImage();
    }

    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxWizard* m_pSheet = nullptr;
    CPropertyPageExGen* m_pPage = nullptr;
};
}

TEST_F(PropertyPageExGenTest, HeaderLabelsSpanTheSheetLessFivePixelsEachSide)
{
    EXPECT_EQ(m_pPage->m_nHeaderHeight, 60);
    EXPECT_EQ(m_pPage->m_nTitlePointSize, 120);
    EXPECT_EQ(m_pPage->m_strTitleFace, "Verdana Bold");
    m_pPage->m_strTitle = "Schedule Report";
    m_pPage->m_strSubtitle = "Please select the report(s) you want to schedule.";
    m_pPage->CreateHeaderLabels();

    // The labels are found by their window ids, 20 for the title and 21 for the subtitle.
    wxWindow* pTitle = m_pPage->FindWindow(20);
    wxWindow* pSubtitle = m_pPage->FindWindow(21);
    ASSERT_TRUE(pTitle);
    ASSERT_TRUE(pSubtitle);
    EXPECT_EQ(pTitle->GetLabel(), "Schedule Report");
    EXPECT_EQ(pSubtitle->GetLabel(), "Please select the report(s) you want to schedule.");
    // The sheet is 400 wide, and 5 pixels off each side leave 400 - 2 * 5 = 390.
    EXPECT_EQ(pTitle->GetRect(), wxRect(5, 8, 390, 25));
    EXPECT_EQ(pSubtitle->GetPosition().x, 5);
    EXPECT_EQ(pSubtitle->GetSize().GetWidth(), 390);
    // Both inside the band and not over each other.
    EXPECT_GE(pSubtitle->GetRect().GetTop(), pTitle->GetRect().GetBottom());
    EXPECT_LT(pSubtitle->GetRect().GetBottom(), 60);
    EXPECT_EQ(pTitle->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    // m_nTitlePointSize counts tenths of a point, so its 120 gives a 12 point font.
    EXPECT_EQ(pTitle->GetFont().GetPointSize(), 12);
    EXPECT_EQ(pTitle->GetForegroundColour(), *wxBLACK);
    EXPECT_EQ(pTitle->GetBackgroundColour(), *wxWHITE);
}

TEST_F(PropertyPageExGenTest, BandIsWhiteWithABlackLastRowAtTheHeaderHeight)
{
    const struct
    {
        // Heights must stay below 120, the height of the bitmap, because the row just under the
        // band is read too. For 60, row 58 is white, row 59 black and row 60 still red.
        int height;
    } cases[] = {{60}, {80}, {1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        m_pPage->m_nHeaderHeight = c.height;
        const wxImage image = Painted();
        for (int x : {0, 200, 399})
        {
            // A band one pixel high is its black row alone, so it has no white row above to check.
            if (c.height > 1)
            {
                EXPECT_EQ(At(image, x, c.height - 2), *wxWHITE);
            }
            EXPECT_EQ(At(image, x, c.height - 1), *wxBLACK);
            EXPECT_EQ(At(image, x, c.height), *wxRED);
        }
        // The top row is white unless the band is a single row, when it is the black one.
        EXPECT_EQ(At(image, 10, 0), c.height > 1 ? *wxWHITE : *wxBLACK);
    }
}

TEST_F(PropertyPageExGenTest, PictureIsDrawnLeftOfTheAnchorOnlyWhenOneIsSet)
{
    // Counts changed pixels in the 16 by 16 square from (100, 80), which ends 4 pixels left of the
    // button placed at x = 120 below. It lies under the default 60 pixel band, so the band cannot
    // add to the count.
    auto countNotRed = [](const wxImage& image) {
        int n = 0;
        for (int y = 80; y < 96; ++y)
            for (int x = 100; x < 116; ++x)
                n += At(image, x, y) != *wxRED;
        return n;
    };
    EXPECT_EQ(countNotRed(Painted()), 0);
    m_pPage->m_pPictureAnchor = new wxButton(m_pPage, wxID_ANY, "Next", wxPoint(120, 80), wxSize(60, 24));
    EXPECT_GT(countNotRed(Painted()), 0);
}
